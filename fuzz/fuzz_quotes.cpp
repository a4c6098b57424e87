// QUOTES.TXT from a board, with colour codes in either notation: any bytes
// must read and quote without a crash, every quoted line within the line
// width and behind the prefix; the DOS program's quoter offers only lines
// without the board's control bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "aids/quoter.h"
#include "aids/quoter_dos.h"
#include "fuzz/scratch_file.h"
#include "tests/support/doc_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    std::vector<std::string> raw(1);
    for (size_t i = 2; i < size; ++i) {
        if (data[i] == '\n') {
            raw.emplace_back();
        } else {
            raw.back() += static_cast<char>(data[i]);
        }
    }
    for (const std::string& line : dos_quote_offered(raw)) {
        if (!line.empty() && (line[0] == '\x04' || line.find('\x1b') != std::string::npos)) __builtin_trap();
        const std::string stripped = dos_quote_strip(line);
        if (stripped.size() > line.size()) __builtin_trap();
        for (const char c : stripped)
            if (static_cast<unsigned char>(c) < 32 && c != '\x03') __builtin_trap();
    }
    // The first two bytes choose the notation, the prefix's length and the width.
    const bool ctrl_a = (data[0] & 1) != 0;
    const int prefix_length = (data[0] >> 1) % 64;
    const int width = 1 + data[1] % 160;
    Settings settings{};
    settings_reset(settings);
    std::vector<QuoteLine> text;
    if (!quote_read(scratch_file::write(data + 2, size - 2), ctrl_a, settings.COLORS, text)) __builtin_trap();
    for (const QuoteLine& line : text) {
        if (line.text.size() != line.colour.size() || line.text.size() > 2047) __builtin_trap();
    }
    const Line prefix = make_line(std::string(static_cast<size_t>(prefix_length), '>'));
    std::vector<Line> out;
    const int count = static_cast<int>(text.size());
    int first = 0, last = 0;
    if (!quote_range(1, count, count, first, last)) return 0;
    const int allowance = 3 * (last - first) + 7;
    quote_build(text, first, last, prefix, width, allowance, kMaxLineLength, out);
    if (static_cast<int>(out.size()) > allowance) __builtin_trap();
    const int room = std::max(width - prefix_length, 10);
    for (const Line& line : out) {
        if (line.length < prefix_length || line.length > prefix_length + room) __builtin_trap();
        if (line.length > kMaxLineLength) __builtin_trap();
        for (int i = 0; i < prefix_length; ++i)
            if (line.text[static_cast<size_t>(i)] != '>') __builtin_trap();
    }
    Document doc;
    const int before = doc.line_count();
    const bool fitted = quote_insert(doc, out, 50);
    if (fitted != (before + static_cast<int>(out.size()) <= 50)) __builtin_trap();
    if (!fitted && doc.line_count() != before) __builtin_trap();
    return 0;
}
