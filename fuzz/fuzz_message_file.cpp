// Any bytes as a message file: loading must neither crash nor leak, no line
// passes 160 characters, and saving what was loaded and loading that again
// gives the same characters.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/message_file.h"
#include "fuzz/scratch_file.h"

namespace {

std::string characters(const Document& doc) {
    std::string all;
    for (int i = 0; i < doc.line_count(); ++i) {
        const Line& line = doc.line(i);
        if (line.length < 0 || line.length > kMaxLineLength) std::abort();
        all.append(line.text.data(), static_cast<size_t>(line.length));
    }
    return all;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    Settings settings;
    settings_reset(settings);
    settings.COLORFMT = data[0] & 1;
    settings.SOFTCR = (data[0] >> 1) & 1;
    const int width = 20 + (data[0] >> 2); // 20 .. 83

    const char* input = scratch_file::write(data + 1, size - 1, 0);
    const char* output = scratch_file::scratch_path(1);

    Document doc;
    doc.line_width = width;
    int inserted = message_file_load(input, doc, 0, settings);
    if (inserted < 0 || doc.line_count() != inserted + 1) std::abort();
    for (int i = 0; i < doc.line_count(); ++i) {
        if (doc.line(i).length > width && doc.line(i).length > 0) std::abort();
    }

    char status[600];
    SaveOptions options;
    if (!message_file_save(output, doc, settings, options, status, sizeof status)) std::abort();

    // Without soft-end marks, what a save writes loads back as the same run
    // of characters, as long as no character could read back as a mark or
    // a code (a byte 3 character, say, can come in through Ctrl-A codes
    // between it and a code character).  Soft ends do not say whether their
    // wrap dropped a blank, so with them the blanks may move.
    if (settings.SOFTCR && !settings.COLORFMT) return 0;
    Document again;
    again.line_width = width;
    message_file_load(output, again, 0, settings);
    std::string before = characters(doc), after = characters(again);
    if (before.find('\x03') == std::string::npos && before.find('\x1a') == std::string::npos &&
        before.find('\x01') == std::string::npos && before.find('\r') == std::string::npos && before != after)
        std::abort();
    return 0;
}
