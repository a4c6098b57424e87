// The DOS program's quoter: a line-by-line dialogue on the cleared screen
// over the text being answered (QUOTES.TXT), which writes the chosen lines
// behind the quote prefix to QUOTES.OUT for the editor to insert.
#pragma once

#include <string>
#include <vector>

struct PromptContext;

// The lines offered for quoting: every line after the first two that is
// empty, or that neither starts with byte 4 nor holds an ESC byte.
std::vector<std::string> dos_quote_offered(const std::vector<std::string>& file_lines);

// A line as it is listed and quoted: control characters other than byte 3
// removed (a backspace also takes the character before it).
std::string dos_quote_strip(const std::string& line);

struct DosQuoteRequest {
    std::string quotes_path;      // QUOTES.TXT
    std::string out_path;         // QUOTES.OUT
    std::string prefix;           // the PREFIX setting
    int allowance = 0;            // the most lines that may be quoted
};

// The dialogue; true when QUOTES.OUT was written.  The offered lines come
// from request.quotes_path, already read into `file_lines`.
bool dos_quote_dialogue(PromptContext& ctx, const DosQuoteRequest& request,
                        const std::vector<std::string>& file_lines);
