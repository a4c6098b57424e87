/*
 * Runs local macros and the shell escape and checks what reaches the key decoder, the console, the
 * caller and the disk. A macro file is written to a temporary directory, loaded, and run by key
 * name: keystroke and text macros are read back from the decoder, batch macros go to a shell
 * through the console. Tests that need no terminal run in the test process with a still clock and
 * a silent input source. The others run their body in a child on a pseudo-terminal, which sends
 * its findings back as one report string. Marker files show whether a command really ran.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>

#include "aids/shell.h"
#include "config/functions.h"
#include "config/keynames.h"
#include "config/keys.h"
#include "config/macros.h"
#include "platform/platform.h"
#include "support/pty_child.h"
#include "support/temp_dir.h"
#include "util/clock.h"
#include "util/files.h"

namespace {

// Time stands still and sleeping returns at once, so no result here can depend on how fast the
// test runs.
class StillClock final : public Clock {
public:
    uint32_t now_ms() override { return 1000; }
    void sleep_ms(int) override {}
};

// Nobody at either terminal: only what macros push is decoded.
class QuietSource final : public InputSource {
public:
    bool remote_present() override { return false; }
    // No bytes ever arrive, while carrier() still reports a line that is up, so an empty link is
    // not taken for a lost one.
    int read_link(unsigned char*, int) override { return 0; }
    int carrier() override { return 1; }
    bool lost() override { return false; }
    void mark_lost() override {}
    void wait(int) override {}
    void beep() override {}
};

// Binary mode keeps carriage returns for the checks that look for them. A missing file gives an
// empty string, which then fails the comparison.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_file(const std::string& path, const std::string& text) {
    // The stream is a temporary and closes at the end of the statement, so the text is on disk
    // before the caller goes on.
    std::ofstream(path, std::ios::binary) << text;
}

// The decoder is constructed from references to the five objects named in its initializer, so they
// are declared above it and must stay there. It and h also keep pointers to members, so a fixture
// must not be copied or moved.
struct MacroFixture {
    MacroFixture() : decoder(source, clock, keys, settings, user) {
        keys_builtin(keys);
        // settings starts as all zeros and no defaults are loaded over it, so this is the one
        // setting that is switched on.
        settings.SCRIVLETMACROS = 1;
        h.decoder = &decoder;
        decoder.set_macro_keys(&names, &macros);
    }
    // It returns void because ASSERT_GT needs that. A failure leaves only this function, not the
    // test that called it.
    void load(const std::string& text) {
        write_file(dir.file("MACROS.LCL"), text);
        ASSERT_GT(macros.load(dir.file("MACROS.LCL").c_str(), names), 0);
    }
    TempDir dir;
    StillClock clock;
    QuietSource source;
    KeyBindings keys;
    Settings settings{};
    UserDefaults user{};
    KeyNames names;
    Macros macros;
    KeyDecoder decoder;
    HandOver h;
};

} // namespace

TEST(LocalMacros, KeystrokesActAsKeysAndLiteralTextIsInserted) {
    MacroFixture f;
    // The character after the key name picks the kind of macro: a colon for keystrokes, a
    // quotation mark for literal text, and a semicolon, used further down, for a batch. Both
    // macros hold the same byte 0x19, so only the kind can make the difference between them.
    f.load("^D:\n\x19~\n:^D\n^F\"\n\x19\n:^F\n");
    // If 0x19 were not bound, the keystroke macro would have no function to reach and the
    // comparison with the text macro would prove nothing.
    ASSERT_EQ(keys_function_for(f.keys, "\x19"), FN_DELETE_LINE);
    unsigned char ch = 0;

    EXPECT_EQ(run_macro(f.h, f.macros, "^D", false, f.dir.path().c_str()), kMacroRan);
    EXPECT_EQ(f.decoder.read_key(ch), FN_DELETE_LINE);
    EXPECT_EQ(f.decoder.last_key_origin(), InputOrigin::keys);
    // The fourth argument of run_macro says whether the starting key was local, and the keys the
    // macro yields carry that along.
    EXPECT_FALSE(f.decoder.last_key_local());

    EXPECT_EQ(run_macro(f.h, f.macros, "^F", true, f.dir.path().c_str()), kMacroRan);
    // The next key after the first macro is already the second one's text, so neither the tilde
    // nor the line end of the first was left in the queue.
    EXPECT_EQ(f.decoder.read_key(ch), FN_INSERT_CHAR);
    EXPECT_EQ(ch, 0x19);
    EXPECT_EQ(f.decoder.last_key_origin(), InputOrigin::text);
    EXPECT_TRUE(f.decoder.last_key_local());
    // The line end inside literal text comes out as Enter.
    EXPECT_EQ(f.decoder.read_key(ch), FN_ENTER);
    EXPECT_EQ(f.decoder.queued(), 0);

    EXPECT_EQ(run_macro(f.h, f.macros, "^A", true, f.dir.path().c_str()), kMacroUndefined);
    EXPECT_EQ(f.decoder.queued(), 0);
}

// A keystroke macro can hold a macro key; the key it reaches speaks for the
// key that started the first macro, so a caller cannot reach a batch that way.
TEST(LocalMacros, MacroKeysInsideMacrosKeepTheFirstKeysOrigin) {
    struct Case {
        bool first_local, second_local, expect_local;
    };
    // The nested key counts as local only if both pushes were local; one remote push is enough to
    // make it remote, whichever came first.
    const Case cases[] = {{true, true, true}, {false, false, false}, {true, false, false}, {false, true, false}};
    for (const Case& c : cases) {
        MacroFixture f;
        keys_clear(f.keys); // F1 is bound by default
        f.load("F1;\necho\n:F1\n");
        std::string seen;
        DecoderHooks hooks;
        // The hook takes the place of running the macro. It notes the name and the origin at that
        // moment, which is when the decision about a batch would be made.
        hooks.run_macro = [&](const char* name) {
            seen += name;
            seen += f.decoder.last_key_local() ? "+local" : "+remote";
            return true;
        };
        f.decoder.set_hooks(hooks);
        // F1 arrives as the two-byte extended key, a zero byte and then 59. The body starts with
        // that zero, so its length has to be passed explicitly.
        const char body[] = {'\0', 59, 'x'};
        f.decoder.push_input(body, 3, false, c.first_local);
        // The later push is read first: "y" comes out ahead of the F1 and "x" pushed before it.
        f.decoder.push_input("y", 1, false, c.second_local); // a second macro pushed before the first is read
        unsigned char ch = 0;
        EXPECT_EQ(f.decoder.read_key(ch), FN_INSERT_CHAR);
        EXPECT_EQ(ch, 'y');
        // Reading "x" passes the F1 in front of it, so the hook runs inside this call.
        EXPECT_EQ(f.decoder.read_key(ch), FN_INSERT_CHAR);
        EXPECT_EQ(ch, 'x');
        EXPECT_EQ(seen, c.expect_local ? "F1+local" : "F1+remote");
    }
}

TEST(LocalMacros, BatchWithoutAConsoleOrFromACallerRunsNothing) {
    MacroFixture f;
    std::string marker = f.dir.file("marker");
    f.load("F1;\necho ran > '" + marker + "'\n:F1\n");
    // The origin is judged before the console: a remote key is refused, although without a console
    // nothing could have run anyway.
    EXPECT_EQ(run_macro(f.h, f.macros, "F1", false, f.dir.path().c_str()), kMacroRefused);
    EXPECT_EQ(run_macro(f.h, f.macros, "F1", true, f.dir.path().c_str()), kMacroRan); // no console: nothing
    EXPECT_FALSE(file_exists(marker.c_str()));
    EXPECT_FALSE(file_exists(f.dir.file("SVMACRO.BAT").c_str()));
}

// On a real terminal: a caller's key never starts the batch; a local key
// runs it through the shell, which reads it cleanly, and leaves no batch
// file behind.
TEST(LocalMacros, BatchRunsForALocalKeyOnlyAndLeavesNoFile) {
    TempDir dir;
    // The blank in the name checks that the batch path is quoted on its way to the shell.
    const std::string program = dir.path() + "/prog dir";
    ASSERT_EQ(mkdir(program.c_str(), 0700), 0);
    const std::string batch = program + "/SVMACRO.BAT";
    const std::string marker = dir.file("marker");
    // The batch copies itself while it runs, because the file is gone afterwards and the copy is
    // the only way to see what the shell was given.
    write_file(dir.file("MACROS.LCL"), "F1;\necho ran > '" + marker + "'\ncp '" + batch + "' '" + dir.file("copy") +
                                           "'\n:F1\n");
    PtyChild child(80, 24, [&](int report) {
        // Cleared so that an interpreter named in the environment of the test run cannot decide
        // the outcome.
        unsetenv("COMSPEC");
        KeyNames names;
        Macros macros;
        // Each setup step has an exit code of its own, so the result of finish() tells which one
        // failed.
        if (macros.load(dir.file("MACROS.LCL").c_str(), names) != 1) return 3;
        Console console;
        if (console.console_open() != 1) return 4;
        HandOver h;
        h.console = &console;
        // Three runs in a fixed order: a remote key, a directory that doesn't exist, then the real
        // one, giving -1, -2 and 1. The marker is checked after each and not removed in between,
        // so the run that creates it has to come last.
        std::string result = std::to_string(run_macro(h, macros, "F1", false, program.c_str()));
        result += file_exists(marker.c_str()) ? " marker" : " none";
        result += " " + std::to_string(run_macro(h, macros, "F1", true, (dir.path() + "/missing").c_str()));
        result += file_exists(marker.c_str()) ? " marker" : " none";
        result += " " + std::to_string(run_macro(h, macros, "F1", true, program.c_str()));
        result += file_exists(marker.c_str()) ? " marker" : " none";
        console.console_close();
        pty_child_report(report, result);
        return 0;
    });
    ASSERT_TRUE(child.started());
    EXPECT_EQ(child.finish(), 0);
    // A program directory where the batch can't be written says so.
    EXPECT_EQ(child.reports(), "-1 none -2 none 1 marker");
    EXPECT_EQ(read_file(marker), "ran\n");
    std::string copy = read_file(dir.file("copy"));
    EXPECT_NE(copy.find("echo ran"), std::string::npos);
    // On a line meant for this shell a carriage return would become part of the command.
    EXPECT_EQ(copy.find('\r'), std::string::npos);
    EXPECT_EQ(copy.find("@echo"), std::string::npos);
    EXPECT_FALSE(file_exists(batch.c_str()));
}

// The shell escape with nobody connected: the interpreter starts at once on
// the console after its banner, the sysop's commands run there, and the
// editor screen is sent again in full afterwards.
TEST(ShellEscape, RunsTheInterpreterOnTheConsoleAndRedrawsAfter) {
    TempDir dir;
    const std::string marker = dir.file("marker");
    PtyChild child(80, 24, [&](int report) {
        // Names the interpreter to start, so the line typed below can rely on plain shell syntax.
        setenv("COMSPEC", "/bin/sh", 1);
        Console console;
        if (console.console_open() != 1) return 4;
        Screen screen;
        screen_alloc(screen, 80, 24);
        // The sink throws the output away; a remote side is needed only so that screen_update
        // marks it as known.
        screen_set_remote(screen, [](const char*, size_t, void*) {}, nullptr);
        screen_update(screen);
        HandOver h;
        h.console = &console;
        h.screen = &screen;
        // Taken before the call, because the change from known to unknown is what makes the next
        // update send the whole screen.
        bool known_before = screen.remote_known;
        // No command is given, so an interactive shell starts and stays until it is told to exit.
        shell_escape(h, nullptr);
        std::string result = known_before ? "known" : "unknown";
        result += screen.remote_known ? " known" : " unknown";
        console.console_close();
        pty_child_report(report, result);
        return 0;
    });
    ASSERT_TRUE(child.started());
    // Waits for the banner up to 200 times 50 ms, ten seconds in all, before typing, so the line
    // isn't sent while the console is still being handed over.
    for (int i = 0; i < 200 && child.screen_bytes().find("Type EXIT to return") == std::string::npos; ++i)
        usleep(50000);
    ASSERT_NE(child.screen_bytes().find("\r\nDOS Shell... Type EXIT to return to Scrivlet...\r\n"), std::string::npos);
    // The exit on the same line ends the shell; without it the child would go on waiting for input
    // and finish() would not see it end.
    child.type("echo shelled > '" + marker + "'; exit\n");
    EXPECT_EQ(child.finish(), 0);
    EXPECT_EQ(child.reports(), "known unknown");
    EXPECT_EQ(read_file(marker), "shelled\n");
}

TEST(ShellEscape, DoesNothingWithoutAConsole) {
    TempDir dir;
    Screen screen;
    screen_alloc(screen, 80, 24);
    screen_set_remote(screen, [](const char*, size_t, void*) {}, nullptr);
    screen_update(screen);
    HandOver h;
    h.screen = &screen;
    shell_escape(h, ("echo x > '" + dir.file("marker") + "'").c_str());
    // Nothing was drawn over the screen, so what the remote side shows is still valid and no full
    // redraw is due.
    EXPECT_TRUE(screen.remote_known);
    EXPECT_FALSE(file_exists(dir.file("marker").c_str()));
}

// A connected caller is told before the console is handed over, and what
// the caller types meanwhile waits at the link.
TEST(ShellEscape, CallerIsToldBeforeABatchRuns) {
    TempDir dir;
    write_file(dir.file("MACROS.LCL"), "F2;\necho done > '" + dir.file("marker") + "'\n:F2\n");
    // A socket pair plays the caller's connection: the child's link takes pair[1] and the test
    // reads as the caller from pair[0].
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    PtyChild child(80, 24, [&](int report) {
        unsetenv("COMSPEC");
        // The child inherits both ends and drops the one that belongs to the test.
        close(pair[0]);
        KeyNames names;
        Macros macros;
        if (macros.load(dir.file("MACROS.LCL").c_str(), names) != 1) return 3;
        SystemClock clock;
        Link link{clock};
        if (link.open_socket(pair[1], false) != 1) return 5;
        Console console;
        if (console.console_open() != 1) return 4;
        HandOver h;
        h.console = &console;
        h.link = &link;
        int result = run_macro(h, macros, "F2", true, dir.path().c_str());
        console.console_close();
        pty_child_report(report, std::to_string(result));
        return 0;
    });
    // The loop below ends when the other side is closed, and that needs this copy of pair[1] gone
    // as well as the child's; otherwise read would wait forever.
    close(pair[1]);
    ASSERT_TRUE(child.started());
    EXPECT_EQ(child.finish(), 0);
    EXPECT_EQ(child.reports(), "1");
    std::string received;
    char buffer[512];
    ssize_t n;
    while ((n = read(pair[0], buffer, sizeof buffer)) > 0) received.append(buffer, static_cast<size_t>(n));
    close(pair[0]);
    // The comparison is for equality, so the caller gets the notice once and nothing of what
    // happens on the console.
    EXPECT_EQ(received, kShelledNotice);
    EXPECT_EQ(read_file(dir.file("marker")), "done\n");
}
