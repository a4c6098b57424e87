// The local console behind the screen model and the key decoder's input: an
// update shows the desired screen (with the sysop's caption) on the
// terminal, and keys and clicks typed there reach the decoder's source.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "link/console.h"
#include "support/pty_child.h"
#include "support/vterm_terminal.h"
#include "term/decoder.h"
#include "app/adapters.h"
#include "app/local_console.h"
#include "link/link.h"
#include "term/screen.h"

namespace {

TEST(LocalConsole, ScreenUpdateShowsOnTheTerminalAndKeysComeBack) {
    // Nothing is asserted inside the lambda. It passes its findings on as report text, which the
    // test compares at the end, and its return value shows whether it got through; 3 stands for a
    // console that did not open.
    PtyChild child(80, 24, [](int report) {
        setenv("LANG", "C.UTF-8", 1);
        Console console;
        if (console.console_open() != 1) return 3;
        console.console_set_mouse(true);
        LocalConsole local(console);
        Screen screen;
        screen_alloc(screen, 80, 24);
        // The show function must be attached before screen_update, which passes the screen on
        // through it.
        screen_set_console(screen, LocalConsole::show, &local);
        // The bytes 0x82 and 0xE9 are é and Θ in code page 437; the terminal must receive them as
        // Unicode.
        screen_put_text(screen, 2, 1, "Hello \x82t\xe9", 0x1E);
        set_caption(screen, "Sysop view");
        set_cursor(screen, 4, 1);
        screen_update(screen);
        pty_child_report(report, "shown;");

        Link no_link;
        LinkInputSource source(no_link);
        source.set_console(&local);
        std::string keys;
        MouseClick click;
        // Bytes and clicks may arrive spread over several reads, so the loop gathers them until it
        // has three key bytes and a click. The click is copied out because seen starts afresh on
        // each pass.
        while (!pty_child_told_to_finish()) {
            unsigned char buffer[64];
            MouseClick seen;
            int n = source.read_console(buffer, sizeof buffer, seen);
            keys.append(reinterpret_cast<char*>(buffer), static_cast<size_t>(n));
            if (seen.clicked) click = seen;
            if (keys.size() >= 3 && click.clicked) break;
            usleep(2000);
        }
        std::string result = "keys " + std::to_string(keys.size()) + " " + std::to_string(keys[1]) + " " +
                             std::to_string(source.modifier_state()) + " click " + std::to_string(click.column) +
                             "," + std::to_string(click.row) + ";";
        pty_child_report(report, result);
        return 0;
    });
    ASSERT_TRUE(child.started());
    child.read_reports_until([](const std::string& r) { return r.find("shown;") != std::string::npos; });
    VTermTerminal term(80, 24);
    term.enable_altscreen();
    term.feed_utf8(child.screen_bytes());
    const std::u32string expected = U"Hello étΘ";
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(term.code_point(2 + static_cast<int>(i), 1), static_cast<uint32_t>(expected[i])) << i;
        EXPECT_EQ(term.attribute(2 + static_cast<int>(i), 1), std::optional<uint8_t>(0x1E));
    }
    // The caption sits at the bottom right, one column short of the edge.
    std::string caption;
    // Columns 69 to 78 are exactly the ten characters of the caption.
    for (int c = 80 - 11; c < 79; ++c) caption.push_back(static_cast<char>(term.code_point(c, 23)));
    EXPECT_EQ(caption, "Sysop view");
    EXPECT_EQ(term.cursor(), (std::pair<int, int>{4, 1}));

    child.type("\x1b[1;5C");       // Ctrl-Right
    // The mouse report counts from 1, so column 7, row 3 comes back as 6,2.
    child.type("x\x1b[<0;7;3M");   // a key and a click
    child.read_reports_until([](const std::string& r) { return r.find("click") != std::string::npos; });
    EXPECT_EQ(child.finish(), 0);
    // Ctrl-Right arrives as two bytes, the second being 116, and x adds the third.
    EXPECT_EQ(child.reports(), "shown;keys 3 116 0 click 6,2;");
}

} // namespace
