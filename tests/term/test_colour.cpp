#include <gtest/gtest.h>

#include <string>

#include "term/colour.h"

namespace {

CharSet allow(char from, char to) {
    CharSet set;
    for (int c = from; c <= to; ++c) set.add(static_cast<unsigned char>(c));
    return set;
}

const CharSet kDigits = allow('0', '9');

std::string text_of(const Line& line) { return std::string(line.text.data(), static_cast<size_t>(line.length)); }
std::string codes_of(const Line& line) { return std::string(line.colour.data(), static_cast<size_t>(line.length)); }

Line decode(const std::string& bytes, bool ctrl_a, const CharSet& colours = kDigits) {
    Line line;
    uint8_t state = kCtrlAStart;
    decode_colour_line(bytes, line, ctrl_a, colours, state);
    return line;
}

std::string encode(const Line& line, bool ctrl_a, int size = kEncodedLineMax) {
    std::string buffer(static_cast<size_t>(size), '\xff');
    int n = encode_colour_line(line, buffer.data(), size, ctrl_a);
    EXPECT_EQ(buffer[static_cast<size_t>(n)], '\0');
    return buffer.substr(0, static_cast<size_t>(n));
}

Line make_line(const std::string& text, const std::string& codes) {
    Line line = new_line();
    for (size_t i = 0; i < text.size(); ++i) {
        line.text[i] = text[i];
        line.colour[i] = codes[i];
    }
    line.length = static_cast<int16_t>(text.size());
    return line;
}

TEST(ColourPalette, CodesAndRawAttributes) {
    struct Case {
        unsigned char code;
        uint8_t attribute;
    } cases[] = {
        {'0', 0x07}, {'1', 0x0B}, {'2', 0x0E}, {'3', 0x05}, {'4', 0x1F}, {'5', 0x02}, {'6', 0x8C},
        {'7', 0x09}, {'8', 0x0A}, {'9', 0x0D}, {'A', 0x0A}, {'F', 0x0F}, {'c', 0x0C},
        {0x1E, 0x1E}, // any other byte is its own attribute
        {0x11, 0x07}, // ...unless foreground equals background
        {0x99, 0x99}, // blink and bright foreground make no match
        {0x91, 0x07}, {0x00, 0x07},
    };
    for (const Case& c : cases) EXPECT_EQ(code_to_attribute(c.code), c.attribute) << int(c.code);
}

TEST(ColourDecode, CtrlCCodesRoundTrip) {
    const std::string bytes = "\x03" "3Hi\x03" "0 there";
    Line line = decode(bytes, false);
    EXPECT_EQ(text_of(line), "Hi there");
    EXPECT_EQ(codes_of(line), "33000000");
    EXPECT_EQ(line.hard_end, 1);
    EXPECT_EQ(encode(line, false), bytes);

    // A code with no character after it has nothing to colour and is lost.
    EXPECT_EQ(encode(decode("\x03" "3Hi\x03" "0", false), false), "\x03" "3Hi");
}

TEST(ColourDecode, DisallowedCodeIsText) {
    Line line = decode("\x03" "7X", false, allow('0', '5'));
    EXPECT_EQ(text_of(line), "\x03" "7X");
    EXPECT_EQ(codes_of(line), "000");
    // ...and goes back out exactly as it came.
    EXPECT_EQ(encode(line, false), "\x03" "7X");
}

TEST(ColourDecode, CtrlANearestAllowedCode) {
    struct Case {
        const char* bytes;
        CharSet colours;
        uint8_t state;
        char code;
    } cases[] = {
        {"\x01H\x01Yx", kDigits, 0x0E, '2'},           // exact match
        {"\x01h\x01yx", kDigits, 0x0E, '2'},           // letters in either case
        {"\x01Rx", kDigits, 0x04, '6'},                // only the low three bits match code 6
        {"\x01Rx", allow('0', '5'), 0x04, '0'},        // nothing matches: code 0
        {"\x01H\x01W\x01" "4x", kDigits, 0x1F, '4'},   // background digit 4 is PC blue
        {"\x01Y\x01I\x01Nx", kDigits, 0x07, '0'},      // N resets everything
        {"\x01Y\x01Qx", kDigits, 0x06, '2'},           // unknown letters change nothing
    };
    for (const Case& c : cases) {
        Line line;
        uint8_t state = kCtrlAStart;
        decode_colour_line(c.bytes, line, true, c.colours, state);
        EXPECT_EQ(text_of(line), "x") << c.bytes;
        EXPECT_EQ(state, c.state) << c.bytes;
        EXPECT_EQ(codes_of(line), std::string(1, c.code)) << c.bytes;
    }
}

TEST(ColourDecode, CtrlAStateCarriesToNextLine) {
    uint8_t state = kCtrlAStart;
    Line first, second;
    decode_colour_line("\x01H\x01Ya", first, true, kDigits, state);
    decode_colour_line("b", second, true, kDigits, state);
    EXPECT_EQ(codes_of(first), "2");
    EXPECT_EQ(codes_of(second), "2");

    // Text in the normal state is "0" text, even where "0" is not a code a
    // caller may choose and some allowed code would match the state loosely.
    const CharSet no_zero = allow('1', '5');
    state = kCtrlAStart;
    decode_colour_line("plain", first, true, no_zero, state);
    EXPECT_EQ(codes_of(first), "00000");
}

TEST(ColourDecode, LineEndMarks) {
    struct Case {
        std::string bytes;
        bool ctrl_a;
        std::string text;
        int hard_end;
    } cases[] = {
        {"soft\x01", false, "soft", 0},              // soft line end in the Ctrl-C form
        {"soft\x01", true, "soft\x01", 1},           // a lone Ctrl-A in the Ctrl-A form is text
        {"a\x01\x01" "b", true, "a\x01" "b", 1},     // Ctrl-A Ctrl-A is a literal Ctrl-A
        {"end\x1a", false, "end", 1},                // final Ctrl-Z dropped
        {"mid\x1a" "dle", false, "mid\x1a" "dle", 1},     // inner Ctrl-Z kept
        {"end\x1a\x01", false, "end", 0},            // both marks
        {"\x03", false, "\x03", 1},                  // a code cut off by the line end
        {std::string("nul\0in", 6), false, std::string("nul\0in", 6), 1},
    };
    for (const Case& c : cases) {
        Line line = decode(c.bytes, c.ctrl_a);
        EXPECT_EQ(text_of(line), c.text) << c.bytes;
        EXPECT_EQ(line.hard_end, c.hard_end) << c.bytes;
    }
}

TEST(ColourDecode, StopsAtLineCapacity) {
    std::string bytes(200, 'x');
    Line line;
    uint8_t state = kCtrlAStart;
    EXPECT_EQ(decode_colour_line(bytes, line, false, kDigits, state), kMaxLineLength);
    EXPECT_EQ(line.length, kMaxLineLength);

    // Whole input used: the dropped soft-end mark counts as read.
    bytes = std::string(20, 'x') + "\x01";
    EXPECT_EQ(decode_colour_line(bytes, line, false, kDigits, state), 21);
    EXPECT_EQ(line.hard_end, 0);
}

TEST(ColourEncode, CtrlAForm) {
    EXPECT_EQ(encode(make_line("text", "4444"), true), "\x01N\x01H\x01W\x01" "4text\x01N");
    EXPECT_EQ(encode(make_line("ab", "00"), true), "ab");
    EXPECT_EQ(encode(make_line("ab", "60"), true), "\x01N\x01I\x01H\x01Ra\x01Nb");
    EXPECT_EQ(encode(new_line(), true), "");
    // A 0x01 character goes out doubled, so that it reads back as itself.
    Line literal = decode("a\x01\x01" "b", true);
    EXPECT_EQ(text_of(literal), "a\x01" "b");
    EXPECT_EQ(encode(literal, true), "a\x01\x01" "b");
}

TEST(ColourEncode, CtrlAFormRoundTripsEveryDigitCode) {
    const std::string codes = "0123456789";
    Line line = make_line("abcdefghij", codes);
    Line back = decode(encode(line, true), true);
    EXPECT_EQ(text_of(back), "abcdefghij");
    EXPECT_EQ(codes_of(back), codes);
}

TEST(ColourEncode, StopsShortOfBufferEnd) {
    Line line = make_line(std::string(40, 'x'), std::string(40, '0'));
    EXPECT_EQ(encode(line, false, 20), std::string(4, 'x'));
    EXPECT_EQ(encode(line, false, 16), "");
    char untouched = 'q';
    EXPECT_EQ(encode_colour_line(line, &untouched, 0, false), 0);
    EXPECT_EQ(untouched, 'q');

    // Every character coloured differently: no cut or overrun in a full buffer.
    std::string many(kMaxLineLength, 'y');
    std::string codes;
    for (int i = 0; i < kMaxLineLength; ++i) codes += (i % 2) ? '6' : '4';
    std::string out = encode(make_line(many, codes), true);
    EXPECT_EQ(text_of(decode(out, true)), many);
    EXPECT_EQ(codes_of(decode(out, true)), codes);
}

} // namespace
