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

// How a help file is read.  The editor takes every START section and every
// LOCAL section up to the first "SOT" line; the DOS build takes the first
// START section and the next LOCAL section after it, cuts topic names to 20
// characters, also knows headings that end in ";" (with LOCAL on) and ends
// a topic's text at "EOF".
struct HelpRules {
    bool show_local = false;        // LOCAL sections are offered
    bool one_section_each = false;  // the first START and the next LOCAL only; "SOT" ends nothing
    size_t name_max = std::string::npos;
    bool semicolon_headings = false;
    bool eof_ends_text = false;
};

// The topic names in file order, as the rules say.
std::vector<std::string> help_topics(const std::vector<std::string>& lines, const HelpRules& rules);
// The editor's: the START sections, and the LOCAL sections when show_local
// is on, up to the first "SOT" line.
std::vector<std::string> help_topics(const std::vector<std::string>& lines, bool show_local);

// Where the menu puts its topics on a screen of this size.
struct HelpLayout {
    int rows = 1;    // topics to a column
    int columns = 1; // 1..3
    int width = 1;   // cells per column
};
HelpLayout help_layout(int topics, int screen_width, int screen_height);

// The topic's text lines: after the heading (the name in upper case and a
// colon, at most 99 characters; or a ";" where the rules allow it) and the
// next "SOT", up to "EOT".  False when there is no heading before "EOF".
bool help_topic_text(const std::vector<std::string>& lines, const std::string& topic, const HelpRules& rules,
                     std::vector<std::string>& text);
bool help_topic_text(const std::vector<std::string>& lines, const std::string& topic,
                     std::vector<std::string>& text);

// Shows a topic's text lines on the paged screen: ".P" pauses,
// ".COLORTABLE" lists the colour table's rows, and every other line goes
// through `shown_line`, which gives the text to write; when it returns
// false the text it gave is written and the topic ends there.  False when
// the caller stopped the text.
using HelpLineShown = bool (*)(const std::string& line, std::string& shown, const void* context);
bool help_show_text(PromptContext& ctx, const std::vector<std::string>& text,
                    const std::vector<std::string>& colour_rows, HelpLineShown shown_line, const void* context);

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
