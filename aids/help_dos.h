// The DOS program's help viewer: a grid of topic names taken from the help
// file's START section (and its LOCAL section where the board allows it),
// and the chosen topic's text, the file searched again for each.
#pragma once

#include <string>
#include <vector>

#include "config/settings.h"

struct PromptContext;

constexpr int kDosTopicNameMax = 20;

// The topic names: the lines from the first "START" to its "END", then,
// with local on, from the next "LOCAL" to its "END"; each cut to 20
// characters.
std::vector<std::string> dos_help_topics(const std::vector<std::string>& lines, bool local);

// What a line of a topic's text shows: "%VERSION%" (any case) becomes
// "2.5A"; a single trailing Ctrl-A and then a single trailing blank go.
// False for a line with any other word between two "%" signs.
bool dos_help_line(const std::string& line, std::string& shown);

// The topic's text lines: after its heading (the name in upper case and
// ":", or ";" with local on) and the next "SOT", up to "EOT".  False when
// the file ends ("EOF") before the heading.
bool dos_help_topic_text(const std::vector<std::string>& lines, const std::string& topic, bool local,
                         std::vector<std::string>& text);

struct DosHelpRequest {
    std::string path;   // SCRIVLET.HLP
    bool local = false; // the LOCAL setting
    CharSet colours;    // the COLORS setting, for the colour table
};

// HELP and "/HELP": the whole viewer.
void dos_show_help(PromptContext& ctx, const DosHelpRequest& request);
