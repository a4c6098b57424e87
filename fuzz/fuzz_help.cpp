// SCRIVLET.HLP from a sysop: any bytes must read, give topics and their
// texts without a crash or a hang, and keep the reader's limits, in either
// program's viewer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "aids/help.h"
#include "aids/help_dos.h"
#include "fuzz/scratch_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> lines;
    if (!help_read(scratch_file::write(data, size), lines)) __builtin_trap();
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].size() > kHelpLineMax) __builtin_trap();
        // Nothing is kept after the end mark.
        if (lines[i] == "EOF" && i + 1 != lines.size()) __builtin_trap();
    }
    for (bool local : {false, true}) {
        const std::vector<std::string> topics = help_topics(lines, local);
        if (topics.size() > lines.size()) __builtin_trap();
        const HelpLayout layout = help_layout(static_cast<int>(topics.size()), 80, 25);
        if (layout.columns < 1 || layout.columns > 3 || layout.rows < 1) __builtin_trap();
        for (const std::string& topic : topics) {
            std::vector<std::string> text;
            if (!help_topic_text(lines, topic, text)) continue;
            if (text.size() > lines.size()) __builtin_trap();
            for (const std::string& line : text) {
                const std::string shown = help_expand(line, "2.5/Win32 r1");
                if (shown.size() > line.size() + 12) __builtin_trap();
            }
        }
    }
    // The DOS program's viewer reads the same lines its own way.
    for (bool local : {false, true}) {
        const std::vector<std::string> topics = dos_help_topics(lines, local);
        if (topics.size() > lines.size()) __builtin_trap();
        for (const std::string& topic : topics) {
            if (topic.size() > kDosTopicNameMax) __builtin_trap();
            std::vector<std::string> text;
            if (!dos_help_topic_text(lines, topic, local, text)) continue;
            if (text.size() > lines.size()) __builtin_trap();
            for (const std::string& line : text) {
                std::string shown;
                // Fields only ever shrink ("%VERSION%" becomes "2.5A").
                if (dos_help_line(line, shown) && shown.size() > line.size()) __builtin_trap();
            }
        }
    }
    return 0;
}
