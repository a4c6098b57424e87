// The local console on a real pseudo-terminal: keys typed there arrive as DOS
// key bytes, what the console draws is what a terminal emulator shows, and
// the terminal comes back exactly as it was found.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "config/settings.h"
#include "link/console.h"
#include "link/console_keys.h"
#include "link/console_render.h"
#include "link/cp437.h"
#include "support/pty_child.h"
#include "support/temp_dir.h"
#include "support/vterm_terminal.h"

namespace {

// The zero byte is built with an explicit count, because a "\0" literal would convert to an empty
// string. The up arrow, pair(72), is the two bytes 0 and 72.
std::string pair(int scan) { return std::string(1, '\0') + static_cast<char>(scan); }

// One key as the terminal sends it, the DOS bytes it must become, and the modifier state the
// parser must show afterwards. Where a case types several keys, the modifiers are those of the
// last one.
struct KeyCase {
    const char* name;
    std::string typed;
    std::string expected;
    int modifiers;
};

// Terminal sequences and what a PC keyboard gives for the same key.
const std::vector<KeyCase>& key_cases() {
    // The modifier number in a sequence is one more than a bit sum of shift 1, alt 2, ctrl 4 and
    // meta 8, so the 7 in "1;7D" is alt and ctrl together. Some literals are split, as in "\x1b"
    // "a", because a hex escape takes in every hex digit that follows it.
    static const std::vector<KeyCase> cases = {
        {"letter", "a", "a", 0},
        {"enter", "\r", "\r", 0},
        {"backspace (DEL)", "\x7f", "\x08", 0},
        {"ctrl-c is a key", "\x03", "\x03", kModCtrl},
        {"ctrl-s is a key", "\x13", "\x13", kModCtrl},
        {"up", "\x1b[A", pair(72), 0},
        {"up, application mode", "\x1bOA", pair(72), 0},
        {"shift-up", "\x1b[1;2A", pair(72), kModLeftShift},
        {"ctrl-up", "\x1b[1;5A", pair(141), kModCtrl},
        {"alt-up", "\x1b[1;3A", pair(152), kModAlt},
        {"ctrl-right", "\x1b[1;5C", pair(116), kModCtrl},
        {"ctrl-left", "\x1b[1;5D", pair(115), kModCtrl},
        {"alt beats ctrl", "\x1b[1;7D", pair(155), kModAlt | kModCtrl},
        {"ctrl beats shift", "\x1b[1;6B", pair(145), kModCtrl | kModLeftShift},
        {"meta counts as alt", "\x1b[1;9B", pair(160), kModAlt},
        {"home", "\x1b[H", pair(71), 0},
        {"home, tilde form", "\x1b[1~", pair(71), 0},
        {"home, rxvt", "\x1b[7~", pair(71), 0},
        {"ctrl-home", "\x1b[1;5H", pair(119), kModCtrl},
        {"end", "\x1b[F", pair(79), 0},
        {"end, SS3", "\x1bOF", pair(79), 0},
        {"ctrl-end", "\x1b[4;5~", pair(117), kModCtrl},
        {"alt-end", "\x1b[1;3F", pair(159), kModAlt},
        {"page up", "\x1b[5~", pair(73), 0},
        {"ctrl-page up", "\x1b[5;5~", pair(132), kModCtrl},
        {"alt-page down", "\x1b[6;3~", pair(161), kModAlt},
        {"insert", "\x1b[2~", pair(82), 0},
        {"shift-insert", "\x1b[2;2~", pair(5), kModLeftShift},
        {"ctrl-insert", "\x1b[2;5~", pair(4), kModCtrl},
        {"delete", "\x1b[3~", pair(83), 0},
        {"shift-delete", "\x1b[3;2~", pair(7), kModLeftShift},
        {"ctrl-delete", "\x1b[3;5~", pair(6), kModCtrl},
        {"alt-delete", "\x1b[3;3~", pair(163), kModAlt},
        {"f1", "\x1bOP", pair(59), 0},
        {"f1, Linux console", "\x1b[[A", pair(59), 0},
        {"f5, Linux console", "\x1b[[E", pair(63), 0},
        {"f1, tilde form", "\x1b[11~", pair(59), 0},
        {"shift-f1", "\x1b[1;2P", pair(84), kModLeftShift},
        {"ctrl-f4", "\x1b[1;5S", pair(97), kModCtrl},
        {"alt-f3, SS3 modifier", "\x1bO3R", pair(106), kModAlt},
        {"f5", "\x1b[15~", pair(63), 0},
        {"f6", "\x1b[17~", pair(64), 0},
        {"f10", "\x1b[21~", pair(68), 0},
        {"shift-f10", "\x1b[21;2~", pair(93), kModLeftShift},
        {"ctrl-f10", "\x1b[21;5~", pair(103), kModCtrl},
        {"alt-f10", "\x1b[21;3~", pair(113), kModAlt},
        {"f11", "\x1b[23~", pair(133), 0},
        {"f12", "\x1b[24~", pair(134), 0},
        {"shift-f11", "\x1b[23;2~", pair(135), kModLeftShift},
        {"ctrl-f12", "\x1b[24;5~", pair(138), kModCtrl},
        {"alt-f12", "\x1b[24;3~", pair(140), kModAlt},
        {"shift-tab", "\x1b[Z", pair(15), kModLeftShift},
        {"rxvt shift-up", "\x1b[a", pair(72), kModLeftShift},
        {"rxvt ctrl-right", "\x1bOc", pair(116), kModCtrl},
        {"rxvt ctrl-delete", "\x1b[3^", pair(6), kModCtrl},
        {"rxvt shift-insert", "\x1b[2$", pair(5), kModLeftShift},
        {"alt-a", "\x1b" "a", pair(30), kModAlt},
        {"alt-F (either case)", "\x1b" "F", pair(33), kModAlt},
        {"alt-z", "\x1bz", pair(44), kModAlt},
        {"alt-1", "\x1b" "1", pair(120), kModAlt},
        {"alt-9", "\x1b" "9", pair(128), kModAlt},
        {"alt-0", "\x1b" "0", pair(129), kModAlt},
        {"alt-minus", "\x1b-", pair(130), kModAlt},
        {"alt-equals", "\x1b=", pair(131), kModAlt},
        {"alt with another key gives the key", "\x1b;", ";", kModAlt},
        {"two keys in one read", "\x1b[A\x1b[B", pair(72) + pair(80), 0},
        {"unknown sequence is dropped", "\x1b[99~x", "x", 0},
        {"focus report is dropped", "\x1b[I" "b", "b", 0},
        {"mouse report while the mouse is off", "\x1b[<0;5;3Mc", "c", 0},
    };
    return cases;
}

// Feeds the text whole or byte by byte and returns the key bytes produced. It does not flush, so
// an unfinished sequence stays held in the parser for the caller to examine.
std::string parse_all(ConsoleKeyParser& parser, const std::string& typed, bool one_byte_at_a_time,
                      ConsoleClick* click_out = nullptr) {
    unsigned char buffer[256];
    // The last member counts the bytes filled so far. The same object goes to every feed, so the
    // split run gathers its keys in one buffer just as the whole run does.
    KeyBytes out{buffer, sizeof buffer, 0};
    ConsoleClick click;
    if (one_byte_at_a_time) {
        for (char c : typed) {
            auto b = static_cast<unsigned char>(c);
            parser.feed(&b, 1, out, click);
        }
    } else {
        parser.feed(reinterpret_cast<const unsigned char*>(typed.data()), static_cast<int>(typed.size()), out, click);
    }
    if (click_out) *click_out = click;
    // The length comes from fill, since the zero that opens each key pair would end a C string.
    return std::string(reinterpret_cast<char*>(buffer), static_cast<size_t>(out.fill));
}

TEST(ConsoleKeyParser, TableOfSequencesWholeAndSplit) {
    for (const KeyCase& c : key_cases()) {
        for (bool split : {false, true}) {
            // Each pass takes a new parser, so neither held bytes nor modifiers of one case can
            // reach the next. The split pass shows that a sequence survives being spread over
            // several feeds.
            ConsoleKeyParser parser;
            EXPECT_EQ(parse_all(parser, c.typed, split), c.expected) << c.name << (split ? " (split)" : "");
            // Each sequence in the table can be recognised as finished from its own bytes. Those
            // that need a flush have their own test below.
            EXPECT_FALSE(parser.holding()) << c.name;
            EXPECT_EQ(parser.modifiers(), c.modifiers) << c.name;
        }
    }
}

// An Escape byte may be a key or the start of a sequence, and the parser cannot tell until more
// arrives or the wait ends. It holds such bytes, and flush settles what they were.
TEST(ConsoleKeyParser, HeldBytesOnTheirOwn) {
    struct Case {
        std::string typed;
        std::string expected;
    };
    const Case cases[] = {
        {"\x1b", "\x1b"},        // the Escape key
        {"\x1b[", "["},          // Alt-[
        {"\x1bO", pair(24)},     // Alt-O
        {"\x1b[1;5", ""},        // a sequence cut short is no key
        {"\x1b\x1b", "\x1b\x1b"}, // Escape twice
    };
    for (const Case& c : cases) {
        ConsoleKeyParser parser;
        std::string got = parse_all(parser, c.typed, false);
        EXPECT_TRUE(parser.holding());
        unsigned char buffer[8];
        KeyBytes out{buffer, sizeof buffer, 0};
        parser.flush(out);
        // Bytes from the feed and from the flush are joined, so the case of two Escapes passes
        // whether the first one comes out at once or with the second.
        got.append(reinterpret_cast<char*>(buffer), static_cast<size_t>(out.fill));
        EXPECT_EQ(got, c.expected);
        EXPECT_FALSE(parser.holding());
    }
}

TEST(ConsoleKeyParser, OverlongSequenceIsSkippedAndTheNextKeyComesThrough) {
    ConsoleKeyParser parser;
    // The hundred digits are more than a parameter should have. The whole sequence must vanish up
    // to its final "~"; if skipping stopped early, the remaining digits would arrive as typed keys
    // ahead of the "q".
    std::string typed = "\x1b[" + std::string(100, '1') + "~q\x1b[A";
    EXPECT_EQ(parse_all(parser, typed, false), "q" + pair(72));
}

TEST(ConsoleKeyParser, Utf8CharactersBecomeCodePage437) {
    ConsoleKeyParser parser;
    parser.set_utf8(true);
    // é, ü, ░, ½, then a smiling face (a control-range glyph: not typed as
    // Ctrl-A), a Chinese character (no such byte) and a broken sequence.
    EXPECT_EQ(parse_all(parser, "\xc3\xa9\xc3\xbc\xe2\x96\x91\xc2\xbd\xe2\x98\xba\xe4\xb8\xad\xc3z", true),
              "\x82\x81\xb0\xab" "z");
    // Without UTF-8 a high byte is taken as a code page 437 byte already and comes through
    // unchanged.
    ConsoleKeyParser bytes;
    EXPECT_EQ(parse_all(bytes, "\x82\xe4", false), "\x82\xe4");
}

// What has no code page 437 byte is counted, for the console's beep: a
// character beyond it, a broken one, and one cut off by the wait's end.
TEST(ConsoleKeyParser, RefusedCharactersAreCounted) {
    for (bool split : {false, true}) {
        ConsoleKeyParser parser;
        parser.set_utf8(true);
        // The Chinese character and the \xc3 that "z" interrupts are refused, which makes two. The
        // "z" itself is kept, e acute becomes \x82, and the last two bytes wait for a third.
        EXPECT_EQ(parse_all(parser, "\xe4\xb8\xad" "a\xc3z\xc3\xa9\xe2\x98", split), "az\x82");
        EXPECT_EQ(parser.take_refused(), 2);
        EXPECT_TRUE(parser.holding());
        unsigned char buffer[4];
        KeyBytes out{buffer, sizeof buffer, 0};
        // Flushing gives up on the unfinished character: it yields no key byte but adds one to the
        // refused count.
        parser.flush(out);
        EXPECT_EQ(out.fill, 0);
        EXPECT_FALSE(parser.holding());
        EXPECT_EQ(parser.take_refused(), 1);
        // Reading the count also clears it, so one refused character cannot be reported twice.
        EXPECT_EQ(parser.take_refused(), 0);
    }
}

TEST(ConsoleKeyParser, MouseClicksWhenTheMouseIsOn) {
    struct Case {
        std::string typed;
        bool clicked;
        int column;
        int row;
    };
    // A report carries button, column and row, counted from 1, so 5;3 is column 4, row 2 here.
    // Added to the button, 16 means Ctrl, 32 movement and 64 the wheel; a final "M" is a press and
    // "m" a release.
    const Case cases[] = {
        {"\x1b[<0;5;3M", true, 4, 2},    // left press
        {"\x1b[<16;1;1M", true, 0, 0},   // with Ctrl
        {"\x1b[<0;5;3m", false, 0, 0},   // release
        {"\x1b[<2;5;3M", false, 0, 0},   // right button
        {"\x1b[<32;5;3M", false, 0, 0},  // drag
        {"\x1b[<64;5;3M", false, 0, 0},  // wheel
        {"\x1b[<0;0;3M", false, 0, 0},   // outside the window
    };
    for (const Case& c : cases) {
        ConsoleKeyParser parser;
        parser.set_mouse(true);
        ConsoleClick click;
        EXPECT_EQ(parse_all(parser, c.typed, false, &click), "");
        // The leading Escape byte is cut from the message, so that a failure prints the sequence
        // as text and does not send it to the terminal.
        EXPECT_EQ(click.clicked, c.clicked) << c.typed.substr(1);
        if (c.clicked) {
            EXPECT_EQ(click.column, c.column);
            EXPECT_EQ(click.row, c.row);
        }
    }
}

TEST(ConsoleKeyParser, RoomForAPairOrNothing) {
    ConsoleKeyParser parser;
    // Up takes two of the three bytes. Down would need two more with one left, so it must be
    // dropped whole: a lone zero at the end would make a reader take the next byte for a scan
    // code.
    unsigned char buffer[3];
    KeyBytes out{buffer, sizeof buffer, 0};
    ConsoleClick click;
    const std::string typed = "\x1b[A\x1b[B";
    parser.feed(reinterpret_cast<const unsigned char*>(typed.data()), static_cast<int>(typed.size()), out, click);
    EXPECT_EQ(out.fill, 2);
    EXPECT_EQ(buffer[1], 72);
}

// ------------------------------------------------------------ drawing

TEST(ConsoleRenderer, RandomUpdatesShowThePictureOnAnEmulator) {
    // The fixed seed repeats the same pictures and sizes on each run, so a failure can be
    // reproduced.
    std::mt19937 random(7);
    for (bool utf8 : {true, false}) {
        ConsoleRenderer renderer;
        renderer.set_utf8(utf8);
        const int width = 80;
        const int height = 24;
        std::vector<ConsoleCell> cells(static_cast<size_t>(width * height));
        int window_columns = 80;
        // The window and the picture have separate sizes. They start equal at 80 by 24, and the
        // resizes below make the window smaller or larger in either direction.
        int window_rows = 24;
        auto term = std::make_unique<VTermTerminal>(window_columns, window_rows);
        term->enable_altscreen();
        for (int round = 0; round < 60; ++round) {
            // Rounds 19, 39 and 59 resize, to between 30 and 109 columns and 8 and 37 rows.
            if (round % 20 == 19) {
                // A resize: the console invalidates, and the terminal has the new size.
                window_columns = 30 + static_cast<int>(random() % 80);
                window_rows = 8 + static_cast<int>(random() % 30);
                // The renderer sends differences from what it believes is on the terminal. The new
                // emulator starts empty, so without this call the unchanged cells would be left
                // out and stay missing.
                renderer.invalidate();
                term = std::make_unique<VTermTerminal>(window_columns, window_rows);
            }
            int changes = static_cast<int>(random() % 40);
            for (int i = 0; i < changes; ++i) {
                ConsoleCell& cell = cells[random() % cells.size()];
                cell.ch = static_cast<unsigned char>(random() % 256);
                cell.attr = static_cast<uint8_t>(random() % 256);
            }
            // Column and row may fall outside both the picture and the window, to 89 and 29, so
            // that the clamping of the cursor is tried as well.
            int col = static_cast<int>(random() % 90);
            int row = static_cast<int>(random() % 30);
            std::string out;
            renderer.render(cells.data(), width, height, col, row, random() % 2 == 0, window_columns, window_rows, out);
            if (utf8) term->feed_utf8(out);
            else term->feed(out);
            // Only the part that window and picture have in common can be compared; a larger
            // window has columns or rows without cells.
            const int shown_columns = std::min(window_columns, width);
            const int shown_rows = std::min(window_rows, height);
            for (int r = 0; r < shown_rows; ++r)
                for (int c = 0; c < shown_columns; ++c) {
                    const ConsoleCell& want = cells[static_cast<size_t>(r * width + c)];
                    std::optional<uint8_t> attr = term->attribute(c, r);
                    ASSERT_TRUE(attr);
                    if (utf8) {
                        uint32_t got = term->code_point(c, r);
                        // A code point of 0 marks a position nothing was written to. The renderer
                        // may leave a cell out like this only if it is a default blank.
                        if (got == 0) {
                            ASSERT_EQ(want, ConsoleCell{}) << c << "," << r; // never drawn: blank
                            continue;
                        }
                        ASSERT_EQ(got, kCp437Glyphs[want.ch]) << c << "," << r;
                    } else {
                        std::optional<Cell> got = term->cell(c, r);
                        ASSERT_TRUE(got);
                        // Without UTF-8 the byte itself goes out, except that 0 becomes a space,
                        // and the control range, 0x7F and 0x80 to 0x9F become "?". So 0xB0 stays
                        // 0xB0, while 0x9B is shown as "?".
                        unsigned char expected = want.ch == 0 ? ' '
                                                 : (want.ch < 0x20 || (want.ch >= 0x7F && want.ch < 0xA0)) ? '?'
                                                                                                            : want.ch;
                        ASSERT_EQ(got->ch, expected) << c << "," << r;
                        // A position never written to has the terminal's own colours, so its
                        // attribute says nothing about the cell.
                        if (term->code_point(c, r) == 0) continue;
                    }
                    ASSERT_EQ(*attr, want.attr) << c << "," << r;
                }
            // The expected cursor is held inside the visible part: with 50 columns shown, column
            // 70 is expected at 49.
            EXPECT_EQ(term->cursor(), (std::pair<int, int>{std::min(col, shown_columns - 1),
                                                           std::min(row, shown_rows - 1)}));
            // Nothing changed: nothing to send (after the cursor shape
            // settles on the one asked for now).
            std::string settle;
            // The call above asked for a random cursor shape. This one fixes it at false, so the
            // call after it repeats every argument and has to produce nothing.
            renderer.render(cells.data(), width, height, col, row, false, window_columns, window_rows, settle);
            std::string idle;
            EXPECT_EQ(renderer.render(cells.data(), width, height, col, row, false, window_columns, window_rows, idle),
                      0u);
        }
    }
}

// ------------------------------------------------------------ on a real terminal

void use_locale(const char* lang) {
    // LC_ALL and LC_CTYPE take precedence over LANG, so a value inherited for either would make
    // the setting below useless. Call this before the console is opened, as the tests here do.
    unsetenv("LC_ALL");
    unsetenv("LC_CTYPE");
    setenv("LANG", lang, 1);
}

termios terminal_modes() {
    // The modes are read through /dev/tty, the controlling terminal, on a descriptor of its own,
    // so the result does not depend on where standard input points or on what the console holds
    // open.
    termios modes{};
    int fd = open("/dev/tty", O_RDWR | O_NOCTTY);
    tcgetattr(fd, &modes);
    close(fd);
    return modes;
}

// Field by field, so that a report names what differs.
std::string compare_modes(const termios& a, const termios& b) {
    // Returns "same" when nothing differs, otherwise the names of the differing fields, such as
    // "iflag cc6 ". The tests send this string through the report, so it appears in the failure
    // message.
    std::string diff;
    if (a.c_iflag != b.c_iflag) diff += "iflag ";
    if (a.c_oflag != b.c_oflag) diff += "oflag ";
    if (a.c_cflag != b.c_cflag) diff += "cflag ";
    if (a.c_lflag != b.c_lflag) diff += "lflag ";
    if (a.c_line != b.c_line) diff += "line ";
    for (size_t i = 0; i < NCCS; ++i)
        if (a.c_cc[i] != b.c_cc[i]) diff += "cc" + std::to_string(i) + " ";
    if (cfgetispeed(&a) != cfgetispeed(&b)) diff += "ispeed ";
    if (cfgetospeed(&a) != cfgetospeed(&b)) diff += "ospeed ";
    return diff.empty() ? "same" : diff;
}

// The child's side of the key tests: the console open, one record reported
// per read of keys (length, bytes, modifier state) until told to finish.
int report_keys(int report) {
    Console console;
    // Exit code 3 stands for a console that did not open in the child functions here; a test sees
    // it as the result of finish().
    if (console.console_open() != 1) return 3;
    while (!pty_child_told_to_finish()) {
        unsigned char buffer[64];
        ConsoleClick click;
        int n = console.read_keys(buffer, sizeof buffer, click);
        if (n > 0) {
            // A record is the length, the key bytes and the modifiers, so the up arrow gives 2, 0,
            // 72, 0. The buffer holds 64 bytes at most, so the length fits in one byte.
            std::string record(1, static_cast<char>(n));
            record.append(reinterpret_cast<char*>(buffer), static_cast<size_t>(n));
            record.push_back(static_cast<char>(console.modifier_state()));
            pty_child_report(report, record);
        }
        // read_keys is called again and again, with a pause of two milliseconds so that the loop
        // does not keep the processor busy.
        usleep(2000);
    }
    return 0;
}

// The key bytes of the whole records reported so far, and the modifiers of
// the last one.
std::string keys_reported(const std::string& reports, int& modifiers) {
    std::string keys;
    size_t at = 0;
    while (at < reports.size()) {
        size_t n = static_cast<unsigned char>(reports[at]);
        // The last record may have arrived in part. With three bytes of an up arrow's four, 0 + 1
        // + 2 + 1 is more than 3, so the loop stops and the record is read on a later call with
        // more data.
        if (at + 1 + n + 1 > reports.size()) break;
        keys += reports.substr(at + 1, n);
        // Without a whole record the caller's value stays as it was. The callers start with -1,
        // which no reported state can equal.
        modifiers = static_cast<unsigned char>(reports[at + 1 + n]);
        at += n + 2;
    }
    return keys;
}

TEST(ConsoleOnTerminal, KeysArriveAsDosBytePairs) {
    PtyChild child(80, 24, report_keys);
    ASSERT_TRUE(child.started());

    std::vector<KeyCase> cases = key_cases();
    // A lone Escape is missing from the shared table because a bare parser holds it until flushed.
    // Here the console has to end the wait by itself and hand the key over.
    cases.push_back({"lone escape", "\x1b", "\x1b", 0});
    for (const KeyCase& c : cases) {
        // Reports build up in the child object, so those of the case before must go or they would
        // be counted as keys of this one.
        child.clear_reports();
        child.type(c.typed);
        std::string keys;
        int modifiers = -1;
        child.read_reports_until([&](const std::string& reports) {
            keys = keys_reported(reports, modifiers);
            // Waiting goes by the number of key bytes and not of records, since two keys typed
            // together may be read in one record or in two.
            return keys.size() >= c.expected.size();
        });
        EXPECT_EQ(keys, c.expected) << c.name;
        EXPECT_EQ(modifiers, c.modifiers) << c.name;
    }
    EXPECT_EQ(child.finish(), 0);
}

// A character typed at the console that the editor has no byte for is
// refused as a caller's is, with a beep on the console's terminal.
TEST(ConsoleOnTerminal, KeyWithoutACodePage437ByteBeeps) {
    PtyChild child(80, 24, [](int report) {
        use_locale("C.UTF-8");
        return report_keys(report);
    });
    ASSERT_TRUE(child.started());
    child.type("\xc3\xa9\xe4\xb8\xad" "a"); // e acute, a Chinese character, a
    std::string keys;
    int modifiers = -1;
    // Two key bytes are enough: the refused character between them yields none, and the "a" behind
    // it shows that it has been dealt with.
    child.read_reports_until([&](const std::string& reports) { return (keys = keys_reported(reports, modifiers)).size() >= 2; });
    EXPECT_EQ(keys, "\x82" "a");
    EXPECT_EQ(child.finish(), 0);
    const std::string& bytes = child.screen_bytes();
    // Exactly one bell is expected in the whole output. A title sequence ends in the same byte, so
    // this count relies on report_keys setting no title.
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\a'), 1) << testing::PrintToString(bytes);
}

// A picture with box and block characters, accented letters, control-range
// glyphs and colours.
std::vector<ConsoleCell> sample_picture(int width, int height) {
    std::vector<ConsoleCell> cells(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) {
            // The characters run from 0x20 to 0xFF, shifted by 7 from row to row. Nothing here is
            // random, so the child and the test each build the same picture without passing it
            // between them.
            auto ch = static_cast<unsigned char>(0x20 + (r * 7 + c) % 0xE0);
            // Row 3 has characters 0 to 31 in the columns of the same number, then 0xB0 to 0xDF by
            // column modulo 48. Column 43 is therefore 0xDB, and column 73 gives 0xB0 + 25 = 0xC9.
            if (r == 3) ch = static_cast<unsigned char>(c < 32 ? c : 0xB0 + c % 0x30); // controls and boxes
            cells[static_cast<size_t>(r * width + c)] = ConsoleCell{ch, static_cast<uint8_t>((r + c) % 0x80)};
        }
    return cells;
}

// The terminal shows the top-left shown_columns x shown_rows of the picture,
// glyph and colour.
void expect_shows(const VTermTerminal& term, const std::vector<ConsoleCell>& cells, int width, int shown_columns,
                  int shown_rows, const std::string& where) {
    for (int r = 0; r < shown_rows; ++r)
        for (int c = 0; c < shown_columns; ++c) {
            const ConsoleCell& want = cells[static_cast<size_t>(r * width + c)];
            uint32_t got = term.code_point(c, r);
            if (got == 0) got = ' '; // never written: blank
            // A failed ASSERT leaves this helper but not the test that called it, so "where" is
            // needed to tell which picture failed.
            ASSERT_EQ(got, kCp437Glyphs[want.ch]) << where << " at " << c << "," << r;
            std::optional<uint8_t> attr = term.attribute(c, r);
            ASSERT_TRUE(attr) << where << " at " << c << "," << r;
            // A blank that was never written shows the terminal's own colours.
            if (term.code_point(c, r) != 0) {
                ASSERT_EQ(*attr, want.attr) << where << " at " << c << "," << r;
            }
        }
}

TEST(ConsoleOnTerminal, WindowLargerThanScreenShowsItTopLeftInUtf8) {
    PtyChild child(100, 30, [](int report) {
        use_locale("C.UTF-8");
        Console console;
        if (console.console_open() != 1) return 3;
        std::vector<ConsoleCell> cells = sample_picture(80, 24);
        console.console_write_cells(cells.data(), 80, 24, 10, 5, true);
        // The report follows the write, so the test knows the picture has been sent before it
        // looks at the output.
        pty_child_report(report, "1");
        // The test types a key once it has what the first picture sent.
        for (;;) {
            // Until the key arrives the child draws nothing more, which lets the test take the
            // output so far as the first picture and all that follows as the second.
            unsigned char keys[16];
            ConsoleClick click;
            if (console.read_keys(keys, sizeof keys, click) > 0 || pty_child_told_to_finish()) break;
            usleep(2000);
        }
        // The sample has 0x20 + 5 * 7 + 10 = 0x4D, an "M", in this cell, so writing "X" is a real
        // change.
        cells[5 * 80 + 10].ch = 'X';
        console.console_write_cells(cells.data(), 80, 24, 11, 5, true);
        pty_child_report(report, "2");
        while (!pty_child_told_to_finish()) usleep(2000);
        return 0;
    });
    ASSERT_TRUE(child.started());
    child.read_reports_until([](const std::string& r) { return r.size() >= 1; });
    std::string first = child.screen_bytes();
    child.type("k");
    child.read_reports_until([](const std::string& r) { return r.size() >= 2; });
    std::string second = child.screen_bytes().substr(first.size());

    VTermTerminal term(100, 30);
    term.enable_altscreen();
    term.feed_utf8(first);
    std::vector<ConsoleCell> cells = sample_picture(80, 24);
    expect_shows(term, cells, 80, 80, 24, "first picture");
    // Glyphs of the control range and the boxes, by name.
    EXPECT_EQ(term.code_point(1, 3), 0x263Au);         // smiling face
    EXPECT_EQ(term.code_point(0xDB - 0xB0, 3), 0x2588u);      // full block
    // Column 0xC9 - 0xB0 = 25 lies in the control part of row 3; adding 48 gives column 73, where
    // the same remainder comes round again.
    EXPECT_EQ(term.code_point(0xC9 - 0xB0 + 48, 3), 0x2554u); // double corner
    EXPECT_EQ(term.cursor(), (std::pair<int, int>{10, 5}));
    // Beyond the screen the window stays blank.
    for (int c = 80; c < 100; ++c) EXPECT_EQ(term.code_point(c, 0), 0u);
    for (int c = 0; c < 100; ++c) EXPECT_EQ(term.code_point(c, 26), 0u);

    // The second picture changed one cell: only that one is sent.
    term.feed_utf8(second);
    EXPECT_EQ(term.code_point(10, 5), static_cast<uint32_t>('X'));
    EXPECT_EQ(term.cursor(), (std::pair<int, int>{11, 5}));
    // Sending all 1920 cells again would take far more than 40 bytes, so this bound proves that
    // only the difference went out.
    EXPECT_LT(second.size(), 40u) << second.size();
    EXPECT_EQ(child.finish(), 0);
}

TEST(ConsoleOnTerminal, SmallWindowShowsTheTopLeftWithTheCursorInside) {
    PtyChild child(60, 20, [](int report) {
        use_locale("en_US.UTF-8");
        Console console;
        if (console.console_open() != 1) return 3;
        std::vector<ConsoleCell> cells = sample_picture(80, 24);
        // The cursor at 70,22 lies outside the 60 by 20 window, so it is expected in the corner at
        // 59,19 until the window grows.
        console.console_write_cells(cells.data(), 80, 24, 70, 22, false);
        pty_child_report(report, "1");
        // Made larger, the window shows the whole screen at the next look.
        while (!pty_child_told_to_finish()) {
            unsigned char keys[16];
            ConsoleClick click;
            // The keys do not matter here. The call is repeated because it is in this loop that
            // the console gets the chance to notice the new size and repaint.
            console.read_keys(keys, sizeof keys, click);
            usleep(2000);
        }
        return 0;
    });
    ASSERT_TRUE(child.started());
    child.read_reports_until([](const std::string& r) { return r.size() >= 1; });
    VTermTerminal term(60, 20);
    term.enable_altscreen();
    term.feed_utf8(child.screen_bytes());
    std::vector<ConsoleCell> cells = sample_picture(80, 24);
    expect_shows(term, cells, 80, 60, 20, "clipped");
    EXPECT_EQ(term.cursor(), (std::pair<int, int>{59, 19}));

    size_t before = child.screen_bytes().size();
    child.resize(100, 30);
    // The attribute changes from column to column in the sample, so a full repaint needs well over
    // 2000 bytes. Waiting for that many avoids stopping at a few early ones.
    child.read_reports_until([&](const std::string&) { return child.screen_bytes().size() > before + 2000; }, 10000);
    child.finish();
    // The repaint starts with a clear, so a new terminal of the new size
    // shows what the resized one does.
    VTermTerminal resized(100, 30);
    std::string after = child.screen_bytes().substr(before);
    // Up to the console's closing, which leaves for the main screen.
    resized.feed_utf8(after.substr(0, after.rfind("\x1b[?1006l")));
    expect_shows(resized, cells, 80, 80, 24, "after the resize");
    EXPECT_EQ(resized.cursor(), (std::pair<int, int>{70, 22}));
}

TEST(ConsoleOnTerminal, WithoutUtf8TheBytesGoOutButNoControls) {
    PtyChild child(80, 24, [](int report) {
        use_locale("C");
        Console console;
        if (console.console_open() != 1) return 3;
        std::vector<ConsoleCell> cells(80 * 24);
        // Besides plain characters the row has an Escape, a bell, 0x7F, a zero and two bytes from
        // 0x80 to 0x9F, which must not reach the terminal as they are.
        const unsigned char row[] = {'A', 0x82, 0xB0, 0x1B, 0x9B, 0x07, 0x7F, 0xDB, 0x00, 'Z'};
        for (size_t i = 0; i < sizeof row; ++i) cells[i].ch = row[i];
        console.console_write_cells(cells.data(), 80, 24, 0, 1, false);
        // The title contains a whole escape sequence of its own. Dropping \x82, the Escape, the
        // bell and \x9b leaves "Re: caf]52;c;x end", which is plain text to the terminal.
        console.console_set_title("Re: caf\x82\x1b]52;c;x\x07 \x9b" "end");
        pty_child_report(report, console.utf8() ? "u" : "b");
        while (!pty_child_told_to_finish()) usleep(2000);
        return 0;
    });
    ASSERT_TRUE(child.started());
    child.read_reports_until([](const std::string& r) { return r.size() >= 1; });
    EXPECT_EQ(child.reports(), "b");
    std::string bytes = child.screen_bytes();
    VTermTerminal term(80, 24);
    term.enable_altscreen();
    term.feed(bytes);
    // Bytes 0x80-0x9F would be C1 controls to such a terminal.
    const unsigned char shown[] = {'A', '?', 0xB0, '?', '?', '?', '?', 0xDB, ' ', 'Z'};
    for (int c = 0; c < 10; ++c) {
        auto cell = term.cell(c, 0);
        ASSERT_TRUE(cell) << c;
        EXPECT_EQ(cell->ch, shown[c]) << c;
    }
    // The title keeps its printable bytes only.
    EXPECT_NE(bytes.find("\x1b]2;Re: caf]52;c;x end\x07"), std::string::npos);
    // The search covers the entire output, cells and title alike, since \x9b opens a control
    // sequence on a terminal that honours C1 bytes.
    EXPECT_EQ(bytes.find('\x9b'), std::string::npos);
    EXPECT_EQ(child.finish(), 0);
}

TEST(ConsoleOnTerminal, CloseGivesTheTerminalBackAsItWas) {
    PtyChild child(80, 24, [](int report) {
        use_locale("C.UTF-8");
        // What the board left on the screen.
        int tty = open("/dev/tty", O_RDWR | O_NOCTTY);
        const char board[] = "BOARD SCREEN\r\n";
        if (write(tty, board, sizeof board - 1) < 0) return 4;
        close(tty);
        // The modes are taken before the console opens, as the standard that the state after
        // closing is compared with.
        termios before = terminal_modes();
        Console console;
        if (console.console_open() != 1) return 3;
        termios raw = terminal_modes();
        // ICANON, ECHO and ISIG must all be off: input then comes byte by byte, is not echoed, and
        // Ctrl-C is a key instead of a signal.
        std::string result = (raw.c_lflag & (ICANON | ECHO | ISIG)) == 0 ? "raw " : "cooked ";
        // Mouse, picture, cursor and title are all used before the close, so that it has each of
        // them to undo.
        console.console_set_mouse(true);
        std::vector<ConsoleCell> cells(80 * 24, ConsoleCell{'E', 0x1F});
        console.console_write_cells(cells.data(), 80, 24, 3, 3, true);
        console.console_set_title("Editing");
        console.console_close();
        result += compare_modes(before, terminal_modes());
        console.console_close(); // a second close does nothing
        pty_child_report(report, result);
        return 0;
    });
    ASSERT_TRUE(child.started());
    EXPECT_EQ(child.finish(), 0);
    EXPECT_EQ(child.reports(), "raw same");
    const std::string& bytes = child.screen_bytes();
    VTermTerminal term(80, 24);
    // With the alternate screen enabled the emulator keeps two screens. Otherwise the editor's
    // picture would overwrite the board's text and the checks below would fail.
    term.enable_altscreen();
    term.feed_utf8(bytes);
    std::string row;
    for (int c = 0; c < 12; ++c) row.push_back(static_cast<char>(term.code_point(c, 0)));
    EXPECT_EQ(row, "BOARD SCREEN");
    EXPECT_EQ(term.code_point(0, 3), 0u); // nothing of the editor on the main screen
    // The board's line ended in a carriage return and line feed, so the cursor stood at column 0
    // of row 1 when the console opened, and has to return there.
    EXPECT_EQ(term.cursor(), (std::pair<int, int>{0, 1}));
    // Mouse reports off, the cursor shown in the terminal's own shape, the
    // title taken back.
    size_t last_mouse_on = bytes.rfind("\x1b[?1000h");
    size_t last_mouse_off = bytes.rfind("\x1b[?1000l");
    ASSERT_NE(last_mouse_on, std::string::npos);
    EXPECT_GT(last_mouse_off, last_mouse_on);
    // For each pair the last sequence that restores must come after the last one that changed
    // something: cursor shape 0 after 2, title restored after saved, cursor shown after hidden.
    EXPECT_GT(bytes.rfind("\x1b[0 q"), bytes.rfind("\x1b[2 q"));
    EXPECT_GT(bytes.rfind("\x1b[23;0t"), bytes.rfind("\x1b[22;0t"));
    EXPECT_GT(bytes.rfind("\x1b[?25h"), bytes.rfind("\x1b[?25l"));
}

TEST(ConsoleOnTerminal, PriorScreenAndBack) {
    PtyChild child(80, 24, [](int report) {
        use_locale("C.UTF-8");
        int tty = open("/dev/tty", O_RDWR | O_NOCTTY);
        const char board[] = "BOARD SCREEN";
        if (write(tty, board, sizeof board - 1) < 0) return 4;
        close(tty);
        Console console;
        if (console.console_open() != 1) return 3;
        std::vector<ConsoleCell> cells(80 * 24, ConsoleCell{'E', 0x1F});
        console.console_write_cells(cells.data(), 80, 24, 5, 6, true);
        pty_child_report(report, "own;");
        console.console_show_prior();
        pty_child_report(report, "prior;");
        while (!pty_child_told_to_finish()) {
            unsigned char keys[8];
            ConsoleClick click;
            // Keys must still be read while the earlier screen is shown, since a key is what
            // brings the child on to its own screen.
            if (console.read_keys(keys, sizeof keys, click) > 0) break;
            usleep(2000);
        }
        console.console_show_own();
        pty_child_report(report, "back;");
        while (!pty_child_told_to_finish()) usleep(2000);
        return 0;
    });
    ASSERT_TRUE(child.started());
    VTermTerminal term(80, 24);
    term.enable_altscreen();
    auto row_text = [&](int row, int length) {
        std::string text;
        for (int c = 0; c < length; ++c) text.push_back(static_cast<char>(term.code_point(c, row)));
        return text;
    };
    child.read_reports_until([](const std::string& r) { return r.find("prior;") != std::string::npos; });
    term.feed_utf8(child.screen_bytes());
    // The emulator has already had these bytes. Only what follows is fed later, so its state
    // carries on as a real terminal's would.
    size_t fed = child.screen_bytes().size();
    EXPECT_EQ(row_text(0, 12), "BOARD SCREEN");
    child.type("k");
    child.read_reports_until([](const std::string& r) { return r.find("back;") != std::string::npos; });
    term.feed_utf8(child.screen_bytes().substr(fed));
    EXPECT_EQ(row_text(0, 12), "EEEEEEEEEEEE");
    EXPECT_EQ(row_text(23, 80), std::string(80, 'E'));
    // The child does not write its cells again, so the picture and the cursor at 5,6 must come
    // from what the console remembered.
    EXPECT_EQ(term.cursor(), (std::pair<int, int>{5, 6}));
    EXPECT_EQ(child.finish(), 0);
}

TEST(ConsoleOnTerminal, RestoreNowIsQuickAndHappensOnce) {
    PtyChild child(80, 24, [](int report) {
        termios before = terminal_modes();
        Console console;
        if (console.console_open() != 1) return 3;
        console.restore_now();
        std::string result = compare_modes(before, terminal_modes());
        // The hook and the close come after a restore that has already been done. Neither may send
        // the sequence that leaves the alternate screen again, which the search for a second one
        // checks.
        Console::restore_hook(&console);
        console.console_close();
        pty_child_report(report, result);
        return 0;
    });
    ASSERT_TRUE(child.started());
    EXPECT_EQ(child.finish(), 0);
    EXPECT_EQ(child.reports(), "same");
    const std::string& bytes = child.screen_bytes();
    size_t first = bytes.find("\x1b[?1049l");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(bytes.find("\x1b[?1049l", first + 1), std::string::npos);
}

// A signal handler receives nothing but the signal number, so the console to restore has to be
// reached through a global.
Console* g_signalled_console = nullptr;
// volatile sig_atomic_t is a type a handler may write and the interrupted code may then read.
volatile sig_atomic_t g_signalled = 0;

void restore_on_signal(int) {
    Console::restore_hook(g_signalled_console);
    // The flag is set after the hook returns, so a loop that waits for it cannot go on before the
    // terminal is restored.
    g_signalled = 1;
}

TEST(ConsoleOnTerminal, RestoreFromASignalHandler) {
    PtyChild child(80, 24, [](int report) {
        termios before = terminal_modes();
        Console console;
        if (console.console_open() != 1) return 3;
        console.console_set_mouse(true);
        std::vector<ConsoleCell> cells(80 * 24, ConsoleCell{'E', 0x1F});
        console.console_write_cells(cells.data(), 80, 24, 0, 0, true);
        // This has to be set before the handler is installed; a signal arriving in between would
        // otherwise pass a null pointer to the hook.
        g_signalled_console = &console;
        struct sigaction action {};
        action.sa_handler = restore_on_signal;
        sigemptyset(&action.sa_mask);
        sigaction(SIGTERM, &action, nullptr);
        raise(SIGTERM);
        while (!g_signalled) usleep(1000);
        std::string result = compare_modes(before, terminal_modes());
        console.console_close(); // the way out after the handler: nothing more
        pty_child_report(report, result);
        return 0;
    });
    ASSERT_TRUE(child.started());
    EXPECT_EQ(child.finish(), 0);
    EXPECT_EQ(child.reports(), "same");
    const std::string& bytes = child.screen_bytes();
    size_t leave = bytes.find("\x1b[?1049l");
    ASSERT_NE(leave, std::string::npos);
    // The handler has left the alternate screen, and the close that follows must not do so a
    // second time.
    EXPECT_EQ(bytes.find("\x1b[?1049l", leave + 1), std::string::npos);
    EXPECT_GT(bytes.rfind("\x1b[?1000l"), bytes.rfind("\x1b[?1000h"));
}

TEST(ConsoleOnTerminal, CommandRunsInTheOriginalModesOnTheMainScreen) {
    TempDir dir;
    PtyChild child(80, 24, [&](int report) {
        use_locale("C.UTF-8");
        // With COMSPEC unset, a command interpreter named in the tester's environment cannot take
        // part in the result.
        unsetenv("COMSPEC");
        // stty reads the modes of its standard input, hence the redirection from /dev/tty. The -g
        // form is one line of text that can be compared directly with what the command notes
        // later.
        std::string before_command = "stty -g < /dev/tty > '" + dir.file("before") + "'";
        if (std::system(before_command.c_str()) != 0) return 4;
        termios before = terminal_modes();
        Console console;
        if (console.console_open() != 1) return 3;
        std::vector<ConsoleCell> cells(80 * 24, ConsoleCell{'E', 0x1F});
        console.console_write_cells(cells.data(), 80, 24, 0, 0, true);
        // The command writes on the terminal and notes the modes it found.
        std::string command = "echo IN SHELL; stty -g > '" + dir.file("inside") + "'; exit 7";
        // The command ends with exit 7, so the status shows that its own exit code comes back. A 0
        // could also come from a value nobody set.
        int status = console.console_run_command(command.c_str());
        termios after = terminal_modes();
        std::string result = std::to_string(status) + " ";
        // After the command the console must be back in its own modes, and after the close in the
        // original ones, so both moments are recorded.
        result += (after.c_lflag & (ICANON | ECHO | ISIG)) == 0 ? "raw " : "cooked ";
        console.console_close();
        result += compare_modes(before, terminal_modes());
        pty_child_report(report, result);
        return 0;
    });
    ASSERT_TRUE(child.started());
    EXPECT_EQ(child.finish(), 0);
    EXPECT_EQ(child.reports(), "7 raw same");
    // Two empty files would also be equal, so the first is checked for content before they are
    // compared.
    EXPECT_FALSE(dir.read("before").empty());
    EXPECT_EQ(dir.read("inside"), dir.read("before"));
    VTermTerminal term(80, 24);
    term.enable_altscreen();
    term.feed_utf8(child.screen_bytes());
    std::string row;
    for (int c = 0; c < 8; ++c) row.push_back(static_cast<char>(term.code_point(c, 0)));
    EXPECT_EQ(row, "IN SHELL"); // written on the main screen, which stays
    EXPECT_NE(term.code_point(0, 2), static_cast<uint32_t>('E'));
}

TEST(ConsoleOnTerminal, HungUpTerminalIsNoLongerWaitedOn) {
    PtyChild child(80, 24, [](int report) {
        // A hang-up sends SIGHUP, which ends a process by default. Ignoring it keeps the child
        // alive to see the console find out through its reads.
        signal(SIGHUP, SIG_IGN);
        Console console;
        if (console.console_open() != 1) return 3;
        pty_child_report(report, "open;");
        // A negative input_fd is the sign that the console has given up its terminal. The loop
        // ends after 2000 turns of two milliseconds, some four seconds, so a console that never
        // notices reports "still;" and does not hang the test.
        for (int i = 0; i < 2000 && console.input_fd() >= 0; ++i) {
            unsigned char keys[16];
            ConsoleClick click;
            console.read_keys(keys, sizeof keys, click);
            usleep(2000);
        }
        pty_child_report(report, console.input_fd() < 0 ? "failed;" : "still;");
        return 0;
    });
    ASSERT_TRUE(child.started());
    // The terminal is hung up after the child has reported the console open; earlier, the opening
    // itself could fail and give exit code 3.
    child.read_reports_until([](const std::string& r) { return r.find("open;") != std::string::npos; });
    child.hang_up();
    EXPECT_EQ(child.finish(), 0);
    EXPECT_EQ(child.reports(), "open;failed;");
}

TEST(ConsoleOnTerminal, NoTerminalNoConsole) {
    // A process in a session of its own without a terminal: nothing opens,
    // and every operation is harmless.
    pid_t pid = fork();
    if (pid == 0) {
        // A new session starts without a controlling terminal, so /dev/tty cannot be opened. The
        // call needs a process that leads no group, which a freshly forked child is.
        setsid();
        Console console;
        int opened = console.console_open();
        ConsoleCell cell;
        console.console_write_cells(&cell, 1, 1, 0, 0, true);
        unsigned char keys[4];
        ConsoleClick click;
        int read = console.read_keys(keys, sizeof keys, click);
        console.restore_now();
        console.console_close();
        // _exit skips exit handlers and leaves unwritten output alone, both copied from the test
        // process by the fork. The result is 0 only if the open and the read returned 0 and there
        // is no descriptor to wait on.
        _exit(opened == 0 && read == 0 && console.input_fd() == -1 ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal has no exit code, so a crash in one of the calls is caught here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
