// The help viewer: a menu of topic names in columns, read from a plain-text
// help file the sysop can edit, and the chosen topic's text, paged.
#pragma once

#include <string>
#include <vector>

#include "config/settings.h"
#include "term/prompts.h"

constexpr int kHelpLineMax = 599;

// The help file's lines (each cut to 599 characters), up to and including a
// line that is exactly "EOF".  False when the file can't be opened.
bool help_read(const char* path, std::vector<std::string>& lines);

// The topic names in file order: the START sections, and the LOCAL
// sections when show_local is on, up to the first "SOT" line.
std::vector<std::string> help_topics(const std::vector<std::string>& lines, bool show_local);

// Where the menu puts its topics on a screen of this size.
struct HelpLayout {
    int rows = 1;    // topics to a column
    int columns = 1; // 1..3
    int width = 1;   // cells per column
};
HelpLayout help_layout(int topics, int screen_width, int screen_height);

// The topic's text lines: after the heading (the name in upper case and a
// colon) and the next "SOT", up to "EOT".  False when there is no heading.
bool help_topic_text(const std::vector<std::string>& lines, const std::string& topic,
                     std::vector<std::string>& text);

// "%VERSION%" (the first in the line) replaced by the version text.
std::string help_expand(const std::string& line, const char* version);

// The colour table's listing lines: every colour code the set allows, eight
// to a line.
std::vector<std::string> help_colour_table(const CharSet& colours);
// The same with the entries another viewer writes for each allowed byte b
// (1 to 255), per_line to a line.
std::vector<std::string> colour_table_rows(const CharSet& colours, int per_line, std::string (*entry)(int b));

struct HelpRequest {
    std::string path;             // the help file
    const char* version = "";     // what %VERSION% becomes
    bool show_local = false;      // LOCAL sections are offered
};

// HELP: the whole viewer on the caller's screen.
void show_help(PromptContext& ctx, const HelpRequest& request);
