/*
 * Runs the quoting dialogue: it filters the lines already read, offers a numbered listing, asks
 * for a range and writes the chosen lines behind the prefix to the output file. Listing and output
 * index the same filtered list, so a number seen in the listing names the same line when quoting.
 * Lines are stripped of control bytes before they are cut, because cutting counts visible
 * characters. A cancelled number or a no to the last question returns false before the output file
 * is opened.
 */
#include "aids/quoter_dos.h"

#include <algorithm>

#include "term/prompts.h"
#include "term/screen.h"
#include "util/files.h"
#include "util/text.h"

namespace {

constexpr int kNumberAnswerMax = 10;
constexpr int kListWidth = 78;
constexpr int kQuoteWidth = 79;
constexpr char kCtrlC = 3;
constexpr char kCtrlD = 4;
constexpr char kEsc = 27;

// "First line to list: [1] " and the like; an empty answer takes the
// default, a number outside first..last is moved to its nearer end.
int ask_number(PromptContext& ctx, const char* which, const char* purpose, int first, int last, int default_value,
               bool& cancelled) {
    char prompt[160];
    format_text(prompt, sizeof prompt, CC "2%s%s: " CC "3[" CC "1%d" CC "3] " CC "1", which, purpose, default_value);
    char answer[kNumberAnswerMax + 1] = "";
    const int typed = ask_line(ctx, prompt, answer, static_cast<int>(sizeof answer), false);
    // A negative result means the caller broke off; the value returned is then just the default,
    // so callers test cancelled before using it.
    cancelled = typed < 0;
    const int value = typed <= 0 ? default_value : parse_int(answer);
    // Needs first <= last. With 5..20 allowed, an answer of 2 gives 5 and 99 gives 20.
    return std::clamp(value, first, last);
}

int digits(int n) { return static_cast<int>(std::to_string(n).size()); }

// The text cut to n visible characters, its colour codes kept whole.
std::string cut_visible(const std::string& text, int n) {
    std::string cut;
    int visible = 0;
    // The loop ends at the nth visible character, so a colour code right after it is dropped. With
    // n = 2, "ab" followed by a code and "c" gives just "ab".
    for (size_t i = 0; i < text.size() && visible < n; ++i) {
        cut += text[i];
        // Byte 3 and the character after it are copied as a pair and not counted; a byte 3 at the
        // very end has no partner and counts as one character.
        if (text[i] == kCtrlC && i + 1 < text.size()) {
            cut += text[++i];
        } else {
            ++visible;
        }
    }
    return cut;
}

} // namespace

std::vector<std::string> dos_quote_offered(const std::vector<std::string>& file_lines) {
    std::vector<std::string> offered;
    // Starting at index 2 passes over the first two lines; a file of two lines or fewer offers
    // nothing.
    for (size_t i = 2; i < file_lines.size(); ++i) {
        const std::string& line = file_lines[i];
        if (line.empty() || (line[0] != kCtrlD && line.find(kEsc) == std::string::npos)) offered.push_back(line);
    }
    return offered;
}

std::string dos_quote_strip(const std::string& line) {
    std::string out;
    for (const char c : line) {
        // As a signed char, a byte above 127 would be negative and fail the >= 32 test, losing
        // accented and line-drawing characters.
        const auto b = static_cast<unsigned char>(c);
        if (b == 8) {
            // "ab", backspace, "c" comes out as "ac"; a backspace with nothing before it is
            // dropped.
            if (!out.empty()) out.pop_back();
        } else if (b >= 32 || c == kCtrlC) {
            out += c;
        }
    }
    return out;
}

bool dos_quote_dialogue(PromptContext& ctx, const DosQuoteRequest& request,
                        const std::vector<std::string>& file_lines) {
    const std::vector<std::string> offered = dos_quote_offered(file_lines);
    const int count = static_cast<int>(offered.size());
    page_clear(ctx);
    char line[160];
    format_text(line, sizeof line, CC "2There are " CC "1%d" CC "2 lines available for quoting.", count);
    page_line(ctx, line);
    page_line(ctx, "");
    if (count == 0) {
        page_end(ctx, true);
        return false;
    }
    bool cancelled = false;
    int first = 1;
    if (ask_yes_no(ctx, CC "5Would you like to see them with line numbers? ", 0) != 0) {
        first = ask_number(ctx, "First line ", "to list", 1, count, 1, cancelled);
        if (cancelled) return false;
        const int last = ask_number(ctx, "Last line ", "to list", first, count, count, cancelled);
        if (cancelled) return false;
        const int width = digits(count);
        for (int n = first; n <= last; ++n) {
            std::string text = dos_quote_strip(offered[static_cast<size_t>(n - 1)]);
            char number[16];
            format_text(number, sizeof number, "%*d:", width, n);
            // Number, colon and text together fill at most 79 columns: with 120 lines the width is
            // 3, so 3 + 1 + 75.
            const std::string shown = cut_visible(text, kListWidth - width);
            if (page_line(ctx, (std::string(CC "0") + number + shown + CC "0").c_str()) == 0) break;
        }
    }
    // The first line listed becomes the default here, so a caller who listed from 40 can press
    // Enter to quote from 40.
    first = ask_number(ctx, "First line ", "to quote", 1, count, first, cancelled);
    if (cancelled) return false;
    int last = ask_number(ctx, "Last line ", "to quote", first, count, count, cancelled);
    if (cancelled) return false;
    if (last - first + 1 > request.allowance) {
        format_text(line, sizeof line, "You may only quote %d lines.", request.allowance);
        page_line(ctx, line);
        page_line(ctx, "Last line adjusted accordingly.");
        last = first + request.allowance - 1;
    }
    format_text(line, sizeof line, CC "5Quote lines " CC "1%d" CC "3-" CC "1%d" CC "5? ", first, last);
    if (ask_yes_no(ctx, line, 1) == 0) return false;

    const std::string prefix = request.prefix.empty() ? std::string(CC "0>") : request.prefix;
    // A prefix wider than the line leaves no room rather than a negative one, and the prefix then
    // goes out alone.
    const int room = std::max(kQuoteWidth - visible_length(prefix.c_str()), 0);
    std::string out;
    for (int n = first; n <= last; ++n) {
        const std::string text = dos_quote_strip(offered[static_cast<size_t>(n - 1)]);
        const std::string cut = cut_visible(text, room);
        out += prefix + cut + "\r\n";
    }
    ReplacingFile file;
    // True needs all three steps to succeed; a failed open or write skips the commit.
    return file.open(request.out_path.c_str()) && file.write(out.data(), out.size()) && file.commit();
}
