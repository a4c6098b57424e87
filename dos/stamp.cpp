/*
 * Packs local times into two integers with the larger units in the higher bits, so comparing the
 * numbers compares the times.
 */
#include "dos/stamp.h"

#include <algorithm>

#include "platform/file_time.h"

DosStamp dos_stamp(const LocalTime& when) {
    const int year = std::clamp(when.year, 1980, 2107) - 1980;
    DosStamp stamp;
    // For example, 15 March 2024 gives 44 << 9 | 3 << 5 | 15 = 22639.
    stamp.date = static_cast<uint16_t>(year << 9 | (when.month & 15) << 5 | (when.day & 31));
    stamp.time = static_cast<uint16_t>((when.hour & 31) << 11 | (when.minute & 63) << 5 | ((when.second / 2) & 31));
    return stamp;
}

DosStamp file_stamp(const char* path) {
    LocalTime when{};
    if (!file_modified_local(path, when)) return DosStamp{};
    return dos_stamp(when);
}

bool is_stale(const char* compiled_path, const char* source_path) {
    const DosStamp compiled = file_stamp(compiled_path);
    const DosStamp source = file_stamp(source_path);
    if (source.date != compiled.date) return source.date > compiled.date;
    // Equal stamps are not stale: seconds 4 and 5 are both stored as 2.
    return source.time > compiled.time;
}
