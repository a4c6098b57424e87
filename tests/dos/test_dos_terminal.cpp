// The DOS build's terminal layer on this system: the local screen's ANSI
// driver checked against a real terminal emulator, the colour layer's exact
// bytes to the caller, its device filters over a real socket, the line-copy
// screen update, and the COM port places.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "config/settings.h"
#include "core/editing.h"
#include "core/line_store.h"
#include "dos/com_port.h"
#include "input_ring.h"
#include "dos/local_screen.h"
#include "dos/output_chain.h"
#include "dos/screen_copy.h"
#include "link/link.h"
#include "term/editor_screen.h"
#include "term/prompts.h"
#include "term/screen.h"
#include "support/doc_lines.h"
#include "support/temp_dir.h"
#include "support/vterm_terminal.h"

namespace {

// Every cell of the local screen as the emulator shows the same stream.
void expect_same_picture(const std::string& stream) {
    DosLocalScreen local(25);
    local.feed(stream);
    VTermTerminal terminal(80, 25);
    terminal.feed(stream);
    for (int row = 0; row < 25; ++row) {
        for (int col = 0; col < 80; ++col) {
            const auto shown = terminal.cell(col, row);
            ASSERT_TRUE(shown.has_value()) << "cell " << col << "," << row << " of " << stream;
            EXPECT_EQ(shown->ch, local.cell(col, row).ch) << "cell " << col << "," << row << " of " << stream;
            EXPECT_EQ(shown->attr, local.cell(col, row).attr) << "cell " << col << "," << row << " of " << stream;
        }
    }
    EXPECT_EQ(terminal.cursor(), std::make_pair(local.cursor_column(), local.cursor_row())) << stream;
}

TEST(DosLocalScreen, ShowsStreamsAsAnAnsiTerminalDoes) {
    const std::vector<std::string> streams = {
        "Hello\r\nWorld",
        "\x1b[5;10HX\x1b[2;3fY",
        "\x1b[10;10H\x1b[3AA\x1b[2BB\x1b[4CC\x1b[2DD",
        "abc\x1b[0m\x1b[1;36;40mbright cyan\x1b[0m\x1b[33;44;5mblink",
        "\x1b[0m\x1b[37;41mred\x1b[2J\x1b[1;1Hcleared in red",
        "0123456789\x1b[1;4H\x1b[Kx",
        "tab\there\r\n\tx\b\by",
        "\x1b[24;1Hline 24\r\nline 25\r\nscrolled",
        "\x1b[1;80HW\x1b[2;1Hwide",
        "\x1b[99;99Hcorner",
        // The editing sequences of the enhanced drivers.
        "abcdefghij\x1b[1;3H\x1b[2@XY",
        "abcdefghij\x1b[1;3H\x1b[3P",
        "abcdefghij\x1b[1;3H\x1b[@\x1b[P\x1b[P",
        "abcdefghij\x1b[1;3H\x1b[4X",
        "\x1b[1;75Habcdef\x1b[1;77H\x1b[9@\x1b[1;2H\x1b[99P",
        "\x1b[0m\x1b[37;44mblue\x1b[1;2H\x1b[2@\x1b[2X",
        "a\r\nb\r\nc\r\nd\x1b[2;1H\x1b[2L",
        "a\r\nb\r\nc\r\nd\x1b[2;1H\x1b[M",
        "a\r\nb\r\nc\x1b[25;1Hlast\x1b[1;1H\x1b[30M\x1b[2;1H\x1b[L",
    };
    for (const std::string& stream : streams) expect_same_picture(stream);
}

TEST(DosLocalScreen, SequencesSplitAcrossWritesAndFaultyOnes) {
    DosLocalScreen whole(25);
    whole.feed("\x1b[12;40Hmid");
    DosLocalScreen split(25);
    for (char c : std::string("\x1b[12;40Hmid")) split.feed(std::string(1, c));
    EXPECT_EQ(whole.cells(), split.cells());
    EXPECT_EQ(split.cursor_row(), 11);
    EXPECT_EQ(split.cursor_column(), 42);

    // A broken sequence, huge parameters and mode settings leave the screen
    // usable and the text readable.
    DosLocalScreen screen(25);
    screen.feed("\x1b[99999999999;4Ha\x1b[=7hb\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18mc\x1bXd");
    EXPECT_EQ(screen.row_text(24), "   abcXd");
    // Saving and restoring the cursor, which the emulator reads otherwise.
    DosLocalScreen saved(25);
    saved.feed("\x1b[3;5H\x1b[s\x1b[10;20Hmoved\x1b[uback");
    EXPECT_EQ(saved.row_text(2), "    back");
    EXPECT_EQ(saved.row_text(9), std::string(19, ' ') + "moved");
    // Reverse, which the emulator does not say in PC colours.
    DosLocalScreen reversed(25);
    reversed.feed("\x1b[0;34;47m\x1b[7mr\x1b[0mp");
    EXPECT_EQ(reversed.cell(0, 0).attr, 0x17);
    EXPECT_EQ(reversed.cell(1, 0).attr, 0x07);
    DosLocalScreen bells(25);
    bells.feed("\a\a\a");
    EXPECT_EQ(bells.bells(), 3);
    EXPECT_EQ(bells.row_text(0), "");
}

// A colour layer over a chain to the local screen alone, recording what the
// stream carries.
struct StreamRig {
    explicit StreamRig(bool pass_through) : layer(chain, 25, false, pass_through) {}
    DosLocalScreen screen{25};
    DosOutputChain chain{DosDevice::none, screen, nullptr};
    DosColourLayer layer;
};

// A colour layer whose stream goes to a caller on a real socket: take()
// reads what the caller received.
struct CallerRig {
    explicit CallerRig(DosDevice device = DosDevice::port) : chain(device, screen, &link) {
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        fcntl(fds[1], F_SETFL, O_NONBLOCK);
        link.open_socket(fds[0], false);
    }
    ~CallerRig() {
        link.close();
        close(fds[0]);
        if (fds[1] >= 0) close(fds[1]);
    }
    std::string take() {
        chain.flush();
        std::string got;
        char buffer[8192];
        long n;
        while ((n = read(fds[1], buffer, sizeof buffer)) > 0) got.append(buffer, static_cast<size_t>(n));
        return got;
    }
    int fds[2] = {-1, -1};
    Link link;
    DosLocalScreen screen{25};
    DosOutputChain chain;
    DosColourLayer layer{chain, 25, false, false};
};

std::string stream_of(void (*operation)(DosColourLayer&), bool pass_through) {
    CallerRig rig;
    DosColourLayer layer(rig.chain, 25, false, pass_through);
    operation(layer);
    return rig.take();
}

TEST(DosColourLayer, CallerBytesForEachOperation) {
    struct Case {
        const char* what;
        void (*operation)(DosColourLayer&);
        bool pass_through;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"colour 1 is bright cyan", [](DosColourLayer& l) { l.set_colour('1'); }, false, "\x1b[0m\x1b[1;36;40m"},
        {"colour 4 is bright white on blue", [](DosColourLayer& l) { l.set_colour('4'); }, false,
         "\x1b[0m\x1b[1;37;44m"},
        {"colour 6 blinks bright red", [](DosColourLayer& l) { l.set_colour('6'); }, false, "\x1b[0m\x1b[1;31;40;5m"},
        {"colours 8 and 9 are grey", [](DosColourLayer& l) { l.set_colour('8'), l.set_colour('9'); }, false,
         "\x1b[0m\x1b[37;40m\x1b[0m\x1b[37;40m"},
        {"pass-through sends the board's code", [](DosColourLayer& l) { l.write("a\x03" "2b"); }, true,
         "a\x03" "2b"},
        {"pass-through keeps cursor moves ANSI", [](DosColourLayer& l) { l.move_to(10, 5); }, true, "\x1b[5;10H"},
        {"codes in the stream become sequences", [](DosColourLayer& l) { l.write("a\x03" "5b"); }, false,
         "a\x1b[0m\x1b[32;40mb"},
        {"clear screen homes first", [](DosColourLayer& l) { l.write("\x0c"); }, false, "\x1b[1;1H\x1b[2J"},
        {"clear to end of line", [](DosColourLayer& l) { l.clear_to_end_of_line(); }, false, "\x1b[K"},
        {"cursor left", [](DosColourLayer& l) { l.cursor_left(3); }, false, "\x1b[3D"},
        {"reverse and back to the colour", [](DosColourLayer& l) { l.set_colour('2'), l.reverse(true), l.reverse(false); },
         false, "\x1b[0m\x1b[1;33;40m\x1b[7m\x1b[0m\x1b[0m\x1b[1;33;40m"},
        {"characters pushed in", [](DosColourLayer& l) { l.insert_chars(1), l.insert_chars(3); }, false,
         "\x1b[@\x1b[3@"},
        {"characters taken out and blanked", [](DosColourLayer& l) { l.delete_chars(2), l.erase_chars(12); }, false,
         "\x1b[2P\x1b[12X"},
        {"lines pushed in and taken out", [](DosColourLayer& l) { l.insert_lines(1), l.delete_lines(4); }, false,
         "\x1b[L\x1b[4M"},
        {"a centred line of 20 starts after 30 blanks",
         [](DosColourLayer& l) { l.write("\x02" "\x03" "1twenty characters...\r\n"); }, false,
         std::string(30, ' ') + "\x1b[0m\x1b[1;36;40mtwenty characters...\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(stream_of(c.operation, c.pass_through), c.bytes) << c.what;
}

TEST(DosColourLayer, TracksTheCursorAsTheStreamLeavesIt) {
    StreamRig rig(false);
    rig.layer.write("abc");
    EXPECT_EQ(rig.layer.column(), 4);
    rig.layer.write("\b\r\n");
    EXPECT_EQ(rig.layer.column(), 1);
    EXPECT_EQ(rig.layer.row(), 2);
    rig.layer.write(std::string(81, 'x'));
    EXPECT_EQ(rig.layer.column(), 2);
    EXPECT_EQ(rig.layer.row(), 3);
    rig.layer.cursor_left(10);
    EXPECT_EQ(rig.layer.column(), 1);
    // The local screen shows the same: the stream's standard output copy.
    EXPECT_EQ(rig.screen.row_text(1), std::string(80, 'x'));
    EXPECT_EQ(rig.screen.row_text(2), "x");
}

TEST(DosColourLayer, MovesTheCheapestWayFromWhereTheCursorIs) {
    struct Case {
        int from_col, from_row, col, row;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {10, 5, 10, 5, ""},
        {10, 5, 1, 5, "\x1b[9D"},
        {10, 5, 1, 6, "\r\n"},
        {10, 5, 11, 5, "\x1b[C"},
        {10, 5, 13, 5, "\x1b[3C"},
        {10, 5, 70, 5, "\x1b[60C"},
        {10, 5, 8, 5, "\x1b[2D"},
        {10, 5, 10, 2, "\x1b[3A"},
        {10, 5, 10, 20, "\x1b[15B"},
        {10, 5, 40, 12, "\x1b[12;40H"},
        {10, 5, 1, 7, "\x1b[7;1H"},
        {80, 1, 1, 25, "\x1b[25;1H"},
    };
    for (const Case& c : cases) {
        CallerRig rig;
        rig.layer.move_to(c.from_col, c.from_row);
        EXPECT_EQ(rig.take(), "\x1b[" + std::to_string(c.from_row) + ";" + std::to_string(c.from_col) + "H");
        EXPECT_EQ(rig.layer.move_cost(c.col, c.row), static_cast<int>(c.bytes.size()));
        rig.layer.move_to(c.col, c.row);
        EXPECT_EQ(rig.take(), c.bytes) << c.from_col << "," << c.from_row << " to " << c.col << "," << c.row;
    }
    // Past the last column terminals differ in where the cursor is: the
    // move is sent in full.
    CallerRig rig;
    rig.layer.move_to(79, 3);
    rig.layer.write("ab");
    rig.take();
    rig.layer.move_to(1, 4);
    EXPECT_EQ(rig.take(), "\x1b[4;1H");
}

TEST(DosColourLayer, CostingSendsNothingAndChangesNothing) {
    CallerRig rig;
    rig.layer.move_to(5, 5);
    rig.layer.set_colour('2');
    rig.take();
    const size_t cost = rig.layer.cost_of([&] {
        rig.layer.set_colour('4');
        rig.layer.move_to(1, 1);
        // A costing inside a costing counts for neither.
        EXPECT_EQ(rig.layer.cost_of([&] { rig.layer.write("inner"); }), 5u);
        rig.layer.write("abc");
        rig.layer.delete_lines(2);
    });
    EXPECT_EQ(cost, std::string("\x1b[0m\x1b[1;37;44m" "\x1b[1;1H" "abc" "\x1b[2M").size());
    EXPECT_EQ(rig.take(), "");
    EXPECT_EQ(rig.layer.colour(), '2');
    EXPECT_EQ(rig.layer.column(), 5);
    EXPECT_EQ(rig.layer.row(), 5);
    EXPECT_TRUE(rig.layer.cursor_known());
    // In local mode nothing costs the caller a byte.
    CallerRig local(DosDevice::direct_video);
    DosColourLayer layer(local.chain, 25, true, false);
    EXPECT_EQ(layer.cost_of([&] { layer.write("abc"); }), 0u);
}

TEST(DosOutputChain, DirectVideoSendsTheCallerNothing) {
    CallerRig rig(DosDevice::direct_video);
    DosColourLayer layer(rig.chain, 25, true, false);
    layer.clear_screen();
    layer.move_to(3, 2);
    layer.set_colour('4');
    layer.write("shown\tTAB\r\nnext");
    layer.clear_to_end_of_line();
    EXPECT_EQ(rig.take(), "");
    EXPECT_EQ(rig.chain.sent(), 0u);
    // The cells are written as they are, in the colour's attribute.
    const DosLocalScreen& screen = rig.screen;
    EXPECT_EQ(screen.row_text(1), "  shown        TAB");
    EXPECT_EQ(screen.cell(2, 1).attr, 0x1F);
    EXPECT_EQ(screen.row_text(2), "next");
    EXPECT_EQ(screen.cursor_row(), 2);
    EXPECT_EQ(screen.cursor_column(), 4);
}

TEST(DosOutputChain, LostCarrierEndsTheRunAndSendsNoMore) {
    CallerRig rig;
    int ended = 0;
    rig.chain.on_carrier_lost([](void* count) { ++*static_cast<int*>(count); }, &ended);
    rig.chain.write("before");
    ASSERT_EQ(rig.take(), "before");
    close(rig.fds[1]);
    rig.fds[1] = -1;
    // The first write after the hang-up finds the line gone; the next
    // looks no further.
    for (int i = 0; i < 3 && ended == 0; ++i) {
        rig.chain.write("after");
        rig.chain.flush();
    }
    rig.chain.write("more");
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(rig.chain.carrier_lost());
    EXPECT_EQ(rig.screen.row_text(0).substr(0, 6), "before");
    EXPECT_EQ(rig.screen.row_text(0).find("more"), std::string::npos);
}

// The editor's picture of a document on an 80 x 25 screen, as the DOS
// program composes it (no header rows, the three-line margin), and what the
// caller receives when the screen copy brings the stream up to it.
struct WindowRig {
    explicit WindowRig(bool scroll = false) {
        screen_alloc(screen, 80, 25);
        view.header_mode = 1;
        view.scroll = scroll;
        view.margin = 3;
    }
    std::string update() {
        draw_editor_screen(screen, doc, view);
        CallerRig caller;
        // The rig's copy outlives the caller's stream; colours start at 0.
        copy.update(screen.desired.data(), screen.width, screen.height, screen.cursor_col, screen.cursor_row,
                    caller.layer);
        return caller.take();
    }
    Screen screen;
    EditorView view;
    Document doc;
    DosScreenCopy copy;
};

TEST(DosScreenCopy, OneTypedKeyRewritesFromItsColumn) {
    WindowRig rig;
    fill(rig.doc, {make_line("first line"), make_line("Hello")});
    rig.doc.set_cursor(1, 5);
    const std::string first = rig.update();
    // The first picture starts on a cleared screen in colour 0.
    EXPECT_EQ(first.rfind("\x1b[0m\x1b[37;40m\x1b[1;1H\x1b[2J", 0), 0u);
    rig.doc.line(1) = make_line("Hellxo");
    rig.doc.set_cursor(1, 5);
    // The cursor goes back one column with the shortest sequence there is.
    EXPECT_EQ(rig.update(), "\x1b[2;5Hxo\x1b[D");
    // A shorter line is cleared to its end in colour 0.
    rig.doc.line(1) = make_line("He");
    rig.doc.set_cursor(1, 2);
    // The cursor already stands where it goes: no move is sent for it.
    EXPECT_EQ(rig.update(), "\x1b[2;3H\x1b[K");
    // A coloured character sets its colour where the colour changes: the
    // DOS colours, so code 8 is grey again.
    rig.doc.line(1) = make_line("He8");
    rig.doc.line(1).colour[1] = '1';
    rig.doc.line(1).colour[2] = '8';
    rig.doc.set_cursor(1, 3);
    EXPECT_EQ(rig.update(), "\x1b[2;2H\x1b[0m\x1b[1;36;40me\x1b[0m\x1b[37;40m8");
}

TEST(DosScreenCopy, FollowsTheCursorWithAThreeLineMargin) {
    std::vector<Line> lines;
    for (int i = 0; i < 60; ++i) lines.push_back(make_line("line " + std::to_string(i + 1)));
    struct Case {
        bool scroll;
        int top;
        int cursor;
        int want_top;
    };
    // The window is the screen's 24 rows above the status row.
    const std::vector<Case> cases = {
        {false, 0, 24, 21},  // one past the bottom: cursor line fourth from the top
        {false, 0, 40, 37},  // a jump down
        {false, 30, 29, 9},  // one past the top: cursor line fourth from the bottom
        {false, 5, 1, 0},    // held at line 1
        {true, 0, 24, 1},    // SCROLL: one line
        {true, 30, 29, 29},
        {true, 0, 50, 47},   // SCROLL: a jump still keeps the margin
        {false, 3, 20, 3},   // inside: nothing moves
    };
    for (const Case& c : cases) {
        WindowRig rig(c.scroll);
        fill(rig.doc, lines);
        rig.doc.top_line = c.top;
        rig.doc.set_cursor(c.cursor, 0);
        rig.update();
        EXPECT_EQ(rig.doc.top_line, c.want_top) << c.top << " -> " << c.cursor << " scroll " << c.scroll;
    }
}

TEST(DosScreenCopy, CallerSeesTheWindowAfterEveryMove) {
    // Whatever the moves, the caller's terminal shows the document window:
    // the copy never drifts from the caller's screen.
    std::vector<Line> lines;
    for (int i = 0; i < 60; ++i) lines.push_back(make_line("line " + std::to_string(i + 1)));
    lines[7] = make_line("a marked\x01control", 1, 0, '4');
    for (const bool scroll : {false, true}) {
        WindowRig rig(scroll);
        fill(rig.doc, lines);
        rig.doc.block_start = 5;
        rig.doc.block_end = 6;
        VTermTerminal caller(80, 25);
        for (const int cursor : {0, 23, 24, 25, 50, 49, 48, 5, 59, 3}) {
            rig.doc.set_cursor(cursor, 0);
            caller.feed(rig.update());
            for (int r = 0; r < 24; ++r) {
                std::string want;
                for (int c = 0; c < 80; ++c) want += static_cast<char>(rig.screen.at(c, r).ch);
                want.erase(want.find_last_not_of(' ') + 1);
                EXPECT_EQ(caller.row_text(r), want) << "cursor " << cursor << " row " << r << " scroll " << scroll;
            }
            EXPECT_EQ(caller.cursor(), std::make_pair(rig.screen.cursor_col, rig.screen.cursor_row));
        }
    }
}

TEST(DosScreenCopy, ForgetWritesEverythingAgain) {
    WindowRig rig;
    fill(rig.doc, {make_line("kept")});
    rig.update();
    EXPECT_EQ(rig.update(), "\x1b[1;1H");
    rig.copy.forget();
    const std::string again = rig.update();
    EXPECT_NE(again.find("kept"), std::string::npos);
    EXPECT_NE(again.find("\x1b[K"), std::string::npos);
}

// The DOS program's editor screen, header and clock included, composed
// after every key and brought to a caller's terminal (libvterm) through the
// screen copy and the colour layer.  After every key the terminal, and the
// local screen reading the same stream, must show what the screen model
// holds as the DOS colours show it; only the bytes may differ.
LocalTime g_session_time{2026, 3, 14, 9, 59, 58, 6};
LocalTime session_time() { return g_session_time; }

class CopySession {
public:
    CopySession(const std::vector<Line>& lines, int width, bool scroll, bool extensions) {
        screen_alloc(screen_, width, 25);
        settings_reset(settings_);
        ctx_.screen = &screen_;
        ctx_.doc = &doc_;
        ctx_.title = "A title";
        ctx_.destination = "All";
        ctx_.max_lines = 3999;
        ctx_.view.dos_header = true;
        ctx_.view.margin = 3;
        ctx_.view.scroll = scroll;
        ctx_.clock = session_time;
        doc_.line_width = screen_.width - 1;
        copy_.set_extensions(extensions);
        fill(doc_, lines);
        doc_.set_cursor(0, 0);
        g_session_time = LocalTime{2026, 3, 14, 9, 59, 58, 6};
        show("start");
    }

    // The clock a second on.
    void tick() {
        if (++g_session_time.second == 60) {
            g_session_time.second = 0;
            ++g_session_time.minute;
        }
    }
    Document& doc() { return doc_; }
    const ByteFlags& colours() const { return settings_.COLORS.member; }
    // Everything the caller received.
    const std::string& received() const { return received_; }

    // Composes the screen for the key and checks both screens against it;
    // returns the bytes the caller received for it.
    std::string show(const std::string& what) {
        draw_editor_screen(ctx_);
        copy_.update(screen_.desired.data(), screen_.width, screen_.height, screen_.cursor_col, screen_.cursor_row,
                     caller_.layer);
        const std::string bytes = caller_.take();
        received_ += bytes;
        terminal_.feed(bytes);
        for (int r = 0; r < 25; ++r) {
            for (int c = 0; c < 80; ++c) {
                const Cell want = expected(c, r);
                const auto shown = terminal_.cell(c, r);
                const ConsoleCell& local = caller_.screen.cell(c, r);
                if (shown == want && local.ch == want.ch && local.attr == want.attr) continue;
                ADD_FAILURE() << what << ": the caller's terminal at " << c << "," << r << " shows "
                              << (shown ? std::string(1, static_cast<char>(shown->ch)) : "?") << " in "
                              << (shown ? int(shown->attr) : -1) << ", the local screen " << local.ch << " in "
                              << int(local.attr) << ", the model " << want.ch << " in " << int(want.attr);
                return bytes;
            }
        }
        EXPECT_EQ(terminal_.cursor(), std::make_pair(screen_.cursor_col, screen_.cursor_row)) << what;
        return bytes;
    }
    // The model's row as shown, trailing blanks removed.
    std::string row_text(int row) const {
        std::string text;
        for (int c = 0; c < screen_.width; ++c) text += static_cast<char>(screen_.at(c, row).ch);
        return text.erase(text.find_last_not_of(' ') + 1);
    }

private:
    // What the caller's terminal shows for the model's cell: control bytes
    // as their letters, the DOS colours, nothing beyond the screen's width
    // and nothing in the bottom-right cell.
    Cell expected(int c, int r) const {
        if (c >= screen_.width || (c == 79 && r == 24)) return kBlankCell;
        const Cell cell = screen_.at(c, r);
        Cell out = cell;
        if (cell.ch < 0x20) out.ch = static_cast<unsigned char>(cell.ch + 0x40);
        if (cell.ch == 0x7F) out.ch = '?';
        const unsigned char code = dos_code_for_attribute(cell.attr);
        if (code != 0) out.attr = dos_colour_map()[code];
        return out;
    }

    Screen screen_;
    Document doc_;
    Settings settings_{};
    PromptContext ctx_;
    DosScreenCopy copy_;
    CallerRig caller_;
    VTermTerminal terminal_{80, 25};
    std::string received_;
};

// One key of the session: what it does to the document.
struct SessionKey {
    const char* what;
    std::function<void(Document&, const ByteFlags&)> act;
};

std::vector<SessionKey> editing_session() {
    std::vector<SessionKey> keys;
    auto type = [&](const std::string& text) {
        for (const char c : text) {
            keys.push_back({"typing", [c](Document& d, const ByteFlags& colours) {
                                type_byte(d, static_cast<unsigned char>(c), colours);
                            }});
        }
    };
    auto key = [&](const char* what, std::function<void(Document&)> act, int times = 1) {
        for (int i = 0; i < times; ++i) keys.push_back({what, [act](Document& d, const ByteFlags&) { act(d); }});
    };
    key("bottom of the message", cursor_bottom_of_document);
    type("Typing at the end, blanks and all, until the line wraps at its width and goes on below it.   ");
    key("backspace", [](Document& d) { backspace(d); }, 4);
    key("up", cursor_up, 2);
    key("home", cursor_start_of_line);
    key("right", cursor_right, 5);
    type("inserted ");
    key("delete", [](Document& d) { delete_character(d); }, 4);
    key("enter", [](Document& d) { enter_split(d, 3999); });
    key("delete line", delete_cursor_line, 2);
    key("colour 1", [](Document& d) { d.current_colour = '1'; });
    type("blue");
    key("colour 0", [](Document& d) { d.current_colour = '0'; });
    key("page up", [](Document& d) { cursor_page_up(d, 21); }, 3);
    key("mark the block", [](Document& d) { d.block_start = d.cursor_line, d.block_end = d.cursor_line + 2; });
    key("down", cursor_down, 12);
    key("unmark the block", [](Document& d) { d.block_start = d.block_end = -1; });
    key("page down", [](Document& d) { cursor_page_down(d, 21); });
    key("top", cursor_top_of_document);
    key("down", cursor_down, 25);
    key("up", cursor_up, 26);
    key("erase word", [](Document& d) { erase_word_right(d); }, 2);
    key("blank a stretch", [](Document& d) {
        Line& line = d.line(d.cursor_line);
        for (int i = 4; i < 16 && i < line.length; ++i) line.text[static_cast<size_t>(i)] = ' ';
    });
    return keys;
}

// Sixty lines, one of them marked and showing a control byte, one with
// colours of its own.
std::vector<Line> long_message() {
    std::vector<Line> lines;
    for (int i = 0; i < 60; ++i) lines.push_back(make_line("line " + std::to_string(i + 1) + " of the message"));
    lines[7] = make_line("a marked\x01control", 1, 0, '4');
    lines[9].colour[2] = '6';
    lines[9].colour[3] = '8';
    return lines;
}

TEST(DosScreenCopy, CallerSeesTheModelAfterEveryKey) {
    struct Variant {
        int width;
        bool scroll;
    };
    for (const Variant v : {Variant{80, false}, Variant{80, true}, Variant{60, false}}) {
        size_t sent[2] = {0, 0};
        for (const bool extensions : {false, true}) {
            CopySession session(long_message(), v.width, v.scroll, extensions);
            int count = 0;
            for (const SessionKey& k : editing_session()) {
                k.act(session.doc(), session.colours());
                // The clock moves on every few keys, as while typing.
                if (++count % 4 == 0) session.tick();
                session.show(std::string(k.what) + (extensions ? " with" : " without") + " the editing sequences, " +
                             std::to_string(v.width) + " columns" + (v.scroll ? ", SCROLL" : ""));
                if (testing::Test::HasFatalFailure()) return;
            }
            sent[extensions] = session.received().size();
            // Which editing sequences went out: none without them; with them
            // all, except that a screen narrower than the caller's never
            // shifts characters, as they would be pushed into the columns
            // beyond it.
            for (const char final : {'@', 'P', 'X', 'L', 'M'}) {
                const std::regex sequence("\x1b\\[[0-9]*" + std::string(1, final));
                const bool used = std::regex_search(session.received(), sequence);
                const bool shifts = final == '@' || final == 'P';
                EXPECT_EQ(used, extensions && (v.width == 80 || !shifts)) << final << " " << v.width << " columns";
            }
        }
        // Moving what the caller has already costs fewer bytes than sending
        // it again.
        EXPECT_LT(sent[1], sent[0]) << v.width << " columns" << (v.scroll ? ", SCROLL" : "");
    }
}

TEST(DosScreenCopy, TypedKeysCostTheirOwnBytesAndLittleMore) {
    CopySession session({make_line("Hello")}, 80, false, false);
    Document& doc = session.doc();
    doc.set_cursor(0, 5);
    session.show("after the text");
    auto type = [&](unsigned char c) {
        type_byte(doc, c, session.colours());
        return session.show(std::string("typing ") + static_cast<char>(c));
    };
    // The status row, drawn last, left its own colour in force.
    EXPECT_EQ(type('x'), "\x1b[0m\x1b[37;40mx");
    // A blank at the line's end goes as the blank, not as a cursor move.
    EXPECT_EQ(type(' '), " ");
    EXPECT_EQ(type(' '), " ");
    EXPECT_EQ(type('y'), "y");
    backspace(doc);
    // One cell blanked, and the cursor back: cheaper than clearing to the
    // line's end.
    EXPECT_EQ(session.show("backspace"), "\x1b[D \x1b[D");
    // A second later the clock sends the one digit that changed.
    session.tick();
    const std::string typed = type('z');
    const std::string clock_row = session.row_text(1);
    ASSERT_NE(clock_row.find("9:59:59 AM"), std::string::npos) << clock_row;
    const size_t digit = clock_row.rfind(" AM") - 1;
    EXPECT_EQ(typed, "\x1b[2;" + std::to_string(digit + 1) + "H9\x1b[4;9Hz");
}

TEST(DosScreenCopy, EditingSequencesInTheMiddleOfALine) {
    struct Case {
        bool extensions;
        std::string typed;   // "x" typed at the cursor (colour 0 again after the status row)
        std::string deleted; // then the blank after it deleted
    };
    const std::vector<Case> cases = {
        {false, "\x1b[0m\x1b[37;40mx world\x1b[6D", "world \x1b[6D"},
        {true, "\x1b[0m\x1b[37;40m\x1b[@x", "\x1b[P"},
    };
    for (const Case& c : cases) {
        CopySession session({make_line("Hello world")}, 80, false, c.extensions);
        Document& doc = session.doc();
        doc.set_cursor(0, 5);
        session.show("in the middle");
        type_byte(doc, 'x', session.colours());
        EXPECT_EQ(session.show("typing"), c.typed) << c.extensions;
        delete_character(doc);
        EXPECT_EQ(session.show("deleting"), c.deleted) << c.extensions;
    }
}

TEST(DosHeader, RulerAndClock) {
    Screen screen;
    screen_alloc(screen, 80, 25);
    draw_ruler(screen, 0, 79, true);
    draw_ruler(screen, 1, 12, true);
    std::string rows[2];
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 80; ++c) rows[r] += static_cast<char>(screen.at(c, r).ch);
        rows[r].erase(rows[r].find_last_not_of(' ') + 1);
    }
    EXPECT_EQ(rows[0], "[...|....1....|....2....|....3....|....4....|....5....|....6....|....7....|...]");
    EXPECT_EQ(rows[0].size(), 79u);
    EXPECT_EQ(rows[1], "[...|....1.]");
    const std::vector<std::tuple<int, int, int, std::string>> times = {
        {0, 5, 9, "12:05:09 AM"}, {9, 30, 0, "9:30:00 AM"}, {12, 0, 0, "12:00:00 PM"}, {23, 59, 59, "11:59:59 PM"}};
    for (const auto& [h, m, s, text] : times) {
        char out[16];
        LocalTime t{2026, 1, 1, h, m, s, 0};
        clock_text(t, true, out, static_cast<int>(sizeof out));
        EXPECT_EQ(std::string(out), text);
    }

    // The whole header and status row as the DOS program composes them.
    Document doc;
    PromptContext ctx;
    ctx.screen = &screen;
    ctx.doc = &doc;
    ctx.title = "A title";
    ctx.destination = "All";
    ctx.max_lines = 3999;
    ctx.view.dos_header = true;
    ctx.clock = [] { return LocalTime{2026, 12, 16, 13, 4, 5, 3}; };
    for (const bool insert : {true, false}) {
        doc.insert_mode = insert;
        draw_editor_screen(ctx);
        std::string rows_seen[25];
        for (int r = 0; r < 25; ++r) {
            for (int c = 0; c < 80; ++c) rows_seen[r] += static_cast<char>(screen.at(c, r).ch);
            rows_seen[r].erase(rows_seen[r].find_last_not_of(' ') + 1);
        }
        EXPECT_NE(rows_seen[1].find("1:04:05 PM"), std::string::npos) << rows_seen[1];
        EXPECT_EQ(rows_seen[2], rows[0]);
        EXPECT_EQ(rows_seen[24], insert ? "Max Lines : 3999  Insert Mode" : "Max Lines : 3999  Overwrite Mode");
    }
}

TEST(DosComPort, PlacesFromTheEnvironment) {
    ComPortPlace place;
    ASSERT_TRUE(com_port_place(2, nullptr, place));
    EXPECT_EQ(place.kind, ComPortPlace::Kind::serial_port);
    EXPECT_EQ(place.port, 2);
    EXPECT_EQ(place.path, "/dev/ttyS1");
    ASSERT_TRUE(com_port_place(1, "fd:7", place));
    EXPECT_EQ(place.kind, ComPortPlace::Kind::socket);
    EXPECT_EQ(place.handle, 7);
    EXPECT_FALSE(place.telnet);
    ASSERT_TRUE(com_port_place(1, "telnet:12", place));
    EXPECT_TRUE(place.telnet);
    EXPECT_EQ(place.handle, 12);
    ASSERT_TRUE(com_port_place(1, "/dev/pts/3", place));
    EXPECT_EQ(place.kind, ComPortPlace::Kind::device);
    EXPECT_EQ(place.path, "/dev/pts/3");
    for (const char* bad : {"", "fd:", "fd:x", "fd:-1", "telnet:3x", "fd:99999999999"})
        EXPECT_FALSE(com_port_place(1, bad, place)) << bad;
    EXPECT_EQ(com_port_variable(3), "SCRIVLET_COM3");
}

// What the board names as a port must be able to be one: a file there
// would be written over with the caller's screen, and a handle that is no
// socket would end the run without a word.
TEST(DosComPort, OnlySocketsAndDevicesCanBePorts) {
    TempDir dir;
    const std::string file = dir.write("MSGTMP", "the board's text\r\n");
    int sockets[2];
    int pipe_ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);
    ASSERT_EQ(pipe(pipe_ends), 0);
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    struct Case {
        std::string value;
        bool usable;
    };
    const std::vector<Case> cases = {
        {"fd:" + std::to_string(sockets[1]), true},
        {"telnet:" + std::to_string(sockets[1]), true},
        {ptsname(master), true},
        {"fd:" + std::to_string(pipe_ends[0]), false},
        {"fd:999", false},
        {file, false},
        {dir.path(), false},
        {dir.file("NO-SUCH-PORT"), false},
    };
    for (const Case& c : cases) {
        ComPortPlace place;
        ASSERT_TRUE(com_port_place(1, c.value.c_str(), place)) << c.value;
        EXPECT_EQ(com_port_usable(place), c.usable) << c.value;
    }
    // Nor does a device that is no terminal open as a port.
    ComPortPlace null_device;
    ASSERT_TRUE(com_port_place(1, "/dev/null", null_device));
    Link link;
    EXPECT_EQ(com_port_open(link, null_device), 0);
    EXPECT_EQ(dir.read("MSGTMP"), "the board's text\r\n");
    for (int fd : {sockets[0], sockets[1], pipe_ends[0], pipe_ends[1], master}) close(fd);
}

TEST(DosComPort, SocketPlaceCarriesTelnet) {
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    ComPortPlace place;
    ASSERT_TRUE(com_port_place(1, ("telnet:" + std::to_string(fds[0])).c_str(), place));
    Link link;
    ASSERT_EQ(com_port_open(link, place), 1);
    // Telnet doubles 0xFF on the way out and takes commands out on the way in.
    link.send("\xff", 1);
    link.flush();
    char buffer[8];
    ASSERT_EQ(read(fds[1], buffer, sizeof buffer), 2);
    EXPECT_EQ(std::string(buffer, 2), "\xff\xff");
    ASSERT_EQ(write(fds[1], "a\xff\xfb\x01" "b", 5), 5);
    std::string got;
    for (int i = 0; i < 50 && got.size() < 2; ++i) {
        link.wait(10);
        char in[8];
        const int n = link.read(in, sizeof in);
        if (n > 0) got.append(in, static_cast<size_t>(n));
    }
    EXPECT_EQ(got, "ab");
    link.close();
    close(fds[0]);
    close(fds[1]);
}

TEST(DosInputRing, KeepsOrderAndOverwritesTheOldestWhenFull) {
    DosInputRing ring;
    EXPECT_EQ(ring.take(), -1);
    for (int i = 0; i < 1100; ++i) ring.put(static_cast<unsigned char>(i % 251));
    EXPECT_EQ(ring.count(), DosInputRing::kSize - 1);
    // The first 77 bytes made room for the last ones.
    EXPECT_EQ(ring.take(), (1100 - 1023) % 251);
    int last = -1;
    while (!ring.empty()) last = ring.take();
    EXPECT_EQ(last, 1099 % 251);
}

} // namespace
