// The quoter: the text being answered (QUOTES.TXT, left by the board) is
// listed with line numbers, the caller picks a range, and the lines go in
// above the cursor line behind the quote prefix, wrapped to the line width.
#pragma once

#include <string>
#include <vector>

#include "config/settings.h"
#include "core/line_store.h"
#include "term/prompts.h"

// One line of the quote file: its characters and one colour code for each.
// Kept apart from Line so that a source line longer than an editor line is
// quoted whole, wrapped over several lines, instead of losing its tail.
struct QuoteLine {
    std::string text;
    std::string colour;
};

// The quote file's name in the exchange directory, or the bare name (the
// current directory) when it is not there.
std::string quote_file_path(const std::string& exchange_dir);

// Reads every line of the file (at most 2047 bytes of each), decoding colour
// codes (the Ctrl-A form when ctrl_a is on).  False when it can't be opened.
bool quote_read(const char* path, bool ctrl_a, const CharSet& colours, std::vector<QuoteLine>& lines);

// The range a caller's two numbers stand for, first..last (1-based, first
// <= last), brought inside 1..count; the numbers may come in either order.
// False (nothing to quote) when start is 0 or less or there are no lines.
bool quote_range(int start, int end, int count, int& first, int& last);

// The prefix followed by pieces of each source line first..last (1-based,
// inside the text), wrapped at blanks to line_width; an empty source line
// gives the prefix alone.  At most max_new lines are made.  Appends to out.
void quote_build(const std::vector<QuoteLine>& text, int first, int last, const Line& prefix, int line_width,
                 int max_new, int max_length, std::vector<Line>& out);

// Inserts the lines at the cursor unless they would take the document past
// max_lines; false (and nothing changed) when they would not fit.
bool quote_insert(Document& doc, const std::vector<Line>& lines, int max_lines);

// What the dialogue needs besides the prompts.
struct QuoteRequest {
    Document* doc = nullptr;
    const Settings* settings = nullptr;
    std::string exchange_dir;
    int max_lines = 9999;
    void (*beep)(void*) = nullptr;
    void* beep_context = nullptr;
};

// INVOKE QUOTER: the whole dialogue on the caller's screen.
void quote_lines(PromptContext& ctx, const QuoteRequest& request);
