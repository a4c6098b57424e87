/*
 * Lets the user pick a range of lines from a quotes file and puts them, each behind a prefix, into
 * the document at the cursor. quote_lines runs the steps in order: quote_read turns the file into
 * text with one colour code per character, the numbered listing and two questions give a range,
 * quote_range puts it in order, quote_build wraps the lines, and quote_insert adds them all or
 * none. Line numbers count from 1 throughout, as the listing shows them. The document is changed
 * only in that last step.
 */
#include "aids/quoter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "config/string_numbers.h"
#include "config/strings.h"
#include "platform/file.h"
#include "term/colour.h"
#include "term/screen.h"
#include "util/files.h"
#include "util/text.h"
#include "util/unnumbered_texts.h"

namespace {

constexpr int kQuoteLineBytes = 2047;
constexpr uint8_t kNormalAttr = 0x07;

// The answer's leading decimal number, 0 when it has none; blanks before it
// are skipped and a huge number stops growing instead of overflowing.
int leading_number(const char* answer) {
    while (*answer == ' ' || *answer == '\t') ++answer;
    bool negative = false;
    if (*answer == '-' || *answer == '+') negative = *answer++ == '-';
    long value = 0;
    while (*answer >= '0' && *answer <= '9') {
        // Digits stop counting once value reaches 100000000, so it never passes 999999999 and fits
        // an int.
        if (value < 100000000) value = value * 10 + (*answer - '0');
        ++answer;
    }
    return static_cast<int>(negative ? -value : value);
}

// The quote line with its colour codes written back as byte 3 and the code
// wherever the colour changes, for the listing.
std::string encode_for_listing(const QuoteLine& line) {
    std::string out;
    // Starts at 0 because the number in front of each listed line ends in colour 0. Text abc with
    // colours 011 gives a, byte 3, 1, bc.
    char current = '0';
    for (size_t i = 0; i < line.text.size(); ++i) {
        char code = i < line.colour.size() ? line.colour[i] : '0';
        if (code != current) {
            out.push_back('\x03');
            out.push_back(code);
            current = code;
        }
        out.push_back(line.text[i]);
    }
    return out;
}

void fill_normal(PromptContext& ctx) {
    ctx.page_mode = false;
    if (ctx.screen) screen_fill(*ctx.screen, kNormalAttr);
}

}  // namespace

std::string quote_file_path(const std::string& exchange_dir) {
    std::string path = join_path(exchange_dir.c_str(), "QUOTES.TXT");
    // Without such a file in the directory the bare name is returned unchecked; whether it exists
    // shows when quote_read opens it.
    if (!exchange_dir.empty() && file_exists(path.c_str())) return path;
    return "QUOTES.TXT";
}

bool quote_read(const char* path, bool ctrl_a, const CharSet& colours, std::vector<QuoteLine>& lines) {
    File file = File::open_read(path);
    if (!file) return false;
    std::vector<char> raw(kQuoteLineBytes + 1);
    std::vector<char> text(kQuoteLineBytes + 1);
    std::vector<char> codes(kQuoteLineBytes + 1);
    // Kept outside the loop so that what the decoder stores here carries from one line to the
    // next.
    uint8_t ctrl_a_state = kCtrlAStart;
    int length;
    while ((length = read_text_line(file.get(), raw.data(), static_cast<int>(raw.size()))) >= 0) {
        bool soft_end = false;
        int n = decode_colour_text(std::string_view(raw.data(), static_cast<size_t>(length)), text.data(), codes.data(),
                                   kQuoteLineBytes, ctrl_a, colours, ctrl_a_state, soft_end);
        n = std::clamp(n, 0, kQuoteLineBytes);
        lines.push_back(QuoteLine{std::string(text.data(), static_cast<size_t>(n)),
                                  std::string(codes.data(), static_cast<size_t>(n))});
    }
    return true;
}

bool quote_range(int start, int end, int count, int& first, int& last) {
    if (start <= 0 || count <= 0) return false;
    // Start 5 and end 2 give 2 to 5; with 10 lines, 50 to 50 gives 10 to 10.
    int e = std::min(end, count);
    first = std::clamp(std::min(start, e), 1, count);
    last = std::clamp(std::max(start, e), 1, count);
    return true;
}

void quote_build(const std::vector<QuoteLine>& text, int first, int last, const Line& prefix, int line_width,
                 int max_new, int max_length, std::vector<Line>& out) {
    const int prefix_length = std::clamp(line_length(prefix), 0, max_length);
    int w = line_width - prefix_length;
    if (w <= 10) w = 10;
    // The floor of 10 may ask for more than the line can hold, so the room left beside the prefix
    // has the last word, and at least 1 keeps the wrapping loop moving.
    w = std::max(std::min(w, max_length - prefix_length), 1);
    int made = 0;
    first = std::max(first, 1);
    last = std::min(last, static_cast<int>(text.size()));
    for (int n = first; n <= last && made < max_new; ++n) {
        const QuoteLine& source = text[static_cast<size_t>(n - 1)];
        const int end = static_cast<int>(source.text.size());
        int p = 0;
        // The body runs once even for an empty source line, which gives a line with the prefix
        // alone.
        do {
            int piece = end - p;
            if (piece > w) {
                piece = w;
                // The search begins at the character just after the width, so a word ending
                // exactly there stays whole, and stops before p, so a piece is never empty. With w
                // 10, hello brave world becomes hello, brave and world; a word longer than w is
                // cut at w.
                for (int k = p + w; k > p; --k) {
                    if (source.text[static_cast<size_t>(k)] == ' ') {
                        piece = k - p;
                        break;
                    }
                }
            }
            Line line = new_line();
            for (int i = 0; i < prefix_length; ++i) {
                line.text[static_cast<size_t>(i)] = prefix.text[static_cast<size_t>(i)];
                line.colour[static_cast<size_t>(i)] = prefix.colour[static_cast<size_t>(i)];
            }
            for (int i = 0; i < piece; ++i) {
                size_t from = static_cast<size_t>(p + i);
                line.text[static_cast<size_t>(prefix_length + i)] = source.text[from];
                line.colour[static_cast<size_t>(prefix_length + i)] =
                    from < source.colour.size() ? source.colour[from] : '0';
            }
            line.length = static_cast<int16_t>(prefix_length + piece);
            // This writes one place past the text, so a line needs room for its length plus one.
            line.text[static_cast<size_t>(line.length)] = 0;
            line.colour[static_cast<size_t>(line.length)] = 0;
            line.hard_end = 1;
            out.push_back(line);
            ++made;
            p += piece;
            while (p < end && source.text[static_cast<size_t>(p)] == ' ') ++p;
        } while (p < end && made < max_new);
    }
}

bool quote_insert(Document& doc, const std::vector<Line>& lines, int max_lines) {
    if (lines.empty()) return true;
    // With 95 lines and a limit of 100, 5 new ones fit and 6 are refused before anything changes.
    if (static_cast<long>(doc.line_count()) + static_cast<long>(lines.size()) > max_lines) return false;
    doc.insert_lines_at_cursor(lines.data(), static_cast<int>(lines.size()));
    return true;
}

void quote_lines(PromptContext& ctx, const QuoteRequest& request) {
    if (request.doc == nullptr || request.settings == nullptr) return;
    const Settings& settings = *request.settings;
    std::vector<QuoteLine> text;
    const std::string path = quote_file_path(request.exchange_dir);
    if (!quote_read(path.c_str(), settings.COLORFMT != 0, settings.COLORS, text) || text.empty()) {
        set_status_message(ctx, numbered_string(ctx.strings, kStringNoQuoteText));
        return;
    }
    const int count = static_cast<int>(text.size());

    page_clear(ctx);
    for (int n = 1; n <= count; ++n) {
        char number[32];
        format_text(number, sizeof number, CC "1%3d" CC "0: ", n);
        std::string shown = number + encode_for_listing(text[static_cast<size_t>(n - 1)]);
        // Stopping the listing does not cancel: the questions still follow.
        if (page_line(ctx, shown.c_str()) == 0) break;
    }

    ctx.page_mode = true;
    char prompt[128];
    char answer[16] = "";
    format_text(prompt, sizeof prompt, kFormatQuoteFrom, count);
    int length = ask_line(ctx, prompt, answer, sizeof answer, false);
    if (length < 0 || answer[0] == 'Q' || answer[0] == 'q') {
        fill_normal(ctx);
        return;
    }
    int start = 1;
    int end = count;
    // An empty first answer takes the whole text without a second question; an empty second one
    // takes the single line start.
    if (length > 0) {
        start = leading_number(answer);
        char through[16] = "";
        format_text(prompt, sizeof prompt, kFormatQuoteThrough, start, count);
        int through_length = ask_line(ctx, prompt, through, sizeof through, false);
        if (through_length < 0) {
            fill_normal(ctx);
            return;
        }
        end = through_length == 0 ? start : leading_number(through);
    }
    // Comes before the range is judged, so a refused start also leaves page mode off.
    fill_normal(ctx);

    int first = 0;
    int last = 0;
    if (!quote_range(start, end, count, first, last)) return;

    Line prefix = new_line();
    uint8_t state = kCtrlAStart;
    decode_colour_line(settings.PREFIX, prefix, false, settings.COLORS, state);
    std::vector<Line> quoted;
    const Document& doc = *request.doc;
    quote_build(text, first, last, prefix, doc.line_width, 3 * (last - first) + 7, doc.line_limit(), quoted);
    if (!quote_insert(*request.doc, quoted, request.max_lines)) {
        if (request.beep) request.beep(request.beep_context);
        set_status_message(ctx, kTextNoLinesLeft);
    }
}
