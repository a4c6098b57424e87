#include "install/tagline_convert.h"

#include <cstdio>

#include "dos/tagline_store.h"
#include "install/install_paths.h"
#include "platform/file.h"

int convert_taglines(const char* directory, ConvertProgress progress, void* context) {
    std::string dir = directory ? directory : "";
    File old = File::open_read(join_dir(dir, kOldTaglineName).c_str());
    if (!old) return -1;
    if (tag_store_create(dir.c_str()) != 0) return -1;
    TagRecordBytes record{};
    // Record 0 has never belonged to anyone.
    if (std::fread(record.data(), 1, record.size(), old.get()) != record.size()) return std::ferror(old.get()) ? -1 : 0;
    int added = 0;
    for (int n = 1;; ++n) {
        size_t got = std::fread(record.data(), 1, record.size(), old.get());
        // A record cut short at the end is no record.
        if (got != record.size()) return std::ferror(old.get()) ? -1 : added;
        std::string name = tag_record_name(record);
        bool named = name != kOldTaglineEmptyName;
        if (progress) progress(n, named, context);
        if (!named) continue;
        // User numbers are 16-bit in the store.
        if (n > kTagMaxRecords) return -1;
        int result = tag_store_add(dir.c_str(), n, name, record);
        if (result < 0) return -1;
        added += result;
    }
}
