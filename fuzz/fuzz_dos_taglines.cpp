// Any bytes as the caller's stored tagline and mode and the board's tagline
// files (a BBS*.TAG file, the divider and the NOTAG and NOPERSON lists):
// the DOS tagline writer must neither crash nor loop, must end what it
// writes with a whole CR LF line, and must leave the record's mode and
// rotation byte in their ranges.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <string_view>
#include <string>

#include "aids/taglines_dos_writer.h"
#include "fuzz/byte_random.h"
#include "fuzz/scratch_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return 0;
    // Three bytes split the rest into the tagline, the tagline file and
    // the lists; the fourth is the mode, the fifth the rotation and switches.
    const uint8_t mode = data[3];
    const uint8_t flags = data[4];
    size_t rest = size - 5;
    size_t parts[4];
    for (int i = 0; i < 3; ++i) {
        parts[i] = data[i] % (rest + 1);
        rest -= parts[i];
    }
    parts[3] = rest;
    const uint8_t* body = data + 5;
    const std::string tagline(reinterpret_cast<const char*>(body), parts[0]);
    body += parts[0];
    scratch_file::put("BBSFUZZ.TAG", body, parts[1]);
    body += parts[1];
    scratch_file::put("DIVIDER.TXT", body, parts[2]);
    body += parts[2];
    scratch_file::put("NOTAG.LST", body, parts[3]);

    Settings settings{};
    settings_reset(settings);
    settings.BBS = flags & 3;
    std::strcpy(settings.DIVIDER, "DIVIDER.TXT");
    std::strcpy(settings.NOTAG, "NOTAG.LST");
    std::strcpy(settings.NOPERSON, "NOTAG.LST");
    TagRecord record;
    for (int i = 0; i < 3; ++i) copy_text(record.taglines[i], std::string_view(tagline).substr(std::min(tagline.size(), static_cast<size_t>(i))), kTaglineTextMax + 1);
    record.mode = mode;
    record.rotation = static_cast<uint8_t>(flags >> 2);
    const uint8_t rotation_before = record.rotation;
    DosTaglineChoice choice;
    choice.settings = &settings;
    choice.program_dir = scratch_file::dir();
    choice.destination = tagline.c_str();
    ByteRandom random(flags);
    const std::string out = dos_tagline_tail(choice, record, random);
    if (!out.empty() && out.substr(out.size() - 2) != "\r\n") std::abort();
    for (size_t i = 0; i < out.size(); ++i) {
        // Every line feed ends a CR LF pair.
        if (out[i] == '\n' && (i == 0 || out[i - 1] != '\r')) std::abort();
    }
    if (mode <= 6 && record.mode > 6) std::abort();
    // A damaged rotation byte stays as it was when no tagline is chosen;
    // one the rotation moved names a tagline.
    if (mode == 4 && record.rotation != rotation_before && (record.rotation < 1 || record.rotation > 3)) std::abort();
    return 0;
}
