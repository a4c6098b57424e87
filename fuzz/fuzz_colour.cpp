// Any bytes as a line of stored text in either colour notation: decoding and
// encoding must neither crash nor overrun, lines stay within their 160
// characters, and what the encoder writes decodes to the same characters.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "term/colour.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    // Leading bytes choose the notation, the allowed codes and the buffer.
    const bool ctrl_a = data[0] & 1;
    CharSet colours;
    for (int c = '0'; c <= '9'; ++c) {
        if (data[1] & (1 << ((c - '0') % 8))) colours.add(static_cast<unsigned char>(c));
    }
    if (data[0] & 2) colours.add(static_cast<unsigned char>(data[2]));
    const int buffer_size = (data[0] >> 2) * 64; // 0 .. 4032
    std::string_view bytes(reinterpret_cast<const char*>(data + 3), size - 3);

    uint8_t state = kCtrlAStart;
    Line line;
    int used = decode_colour_line(bytes, line, ctrl_a, colours, state);
    if (used < 0 || static_cast<size_t>(used) > bytes.size()) std::abort();
    if (line.length < 0 || line.length > kMaxLineLength) std::abort();
    if (line.hard_end > 1) std::abort();

    // Decode the rest the way the message file loader does, with the state
    // carried over.
    std::string text(bytes.size(), '\0'), codes(bytes.size(), '\0');
    bool soft = false;
    int consumed = 0;
    int stored = decode_colour_text(bytes, text.data(), codes.data(), static_cast<int>(bytes.size()), ctrl_a, colours,
                                    state, soft, &consumed);
    if (stored < 0 || static_cast<size_t>(stored) > bytes.size()) std::abort();
    if (static_cast<size_t>(consumed) != bytes.size()) std::abort();

    std::string out(static_cast<size_t>(buffer_size) + 1, '\x7f');
    int written = encode_colour_line(line, out.data(), buffer_size, ctrl_a);
    if (buffer_size == 0) {
        if (written != 0 || out[0] != '\x7f') std::abort();
        return 0;
    }
    if (written < 0 || written >= buffer_size || out[static_cast<size_t>(written)] != '\0') std::abort();
    if (out[static_cast<size_t>(buffer_size)] != '\x7f') std::abort();

    // A full-size buffer never cuts a line, and decoding the result gives the
    // characters back.  Not comparable: a byte 3 character, which the next
    // character can turn into a code, and the end marks (a final Ctrl-Z, or a
    // final 0x01 in the byte 3 form, reads back as a mark).
    std::string_view chars(line.text.data(), static_cast<size_t>(line.length));
    if (buffer_size >= kEncodedLineMax && line.length > 0 && chars.find('\x03') == std::string_view::npos) {
        char last = chars.back();
        if (last != '\x1a' && (ctrl_a || last != '\x01')) {
            Line back;
            uint8_t fresh = kCtrlAStart;
            decode_colour_line(std::string_view(out.data(), static_cast<size_t>(written)), back, ctrl_a, colours,
                               fresh);
            if (back.length != line.length) std::abort();
            if (std::string_view(back.text.data(), static_cast<size_t>(back.length)) !=
                std::string_view(line.text.data(), static_cast<size_t>(line.length)))
                std::abort();
        }
    }
    return 0;
}
