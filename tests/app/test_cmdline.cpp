/*
 * Follows a command line from raw string to settled options: split_command_line cuts it into
 * arguments, parse_command_line fills a StartupOptions from them and tells a run from a request
 * for help, and settle_names then completes the set and key names. Each step is tested alone on
 * literal input, so the parser tests start from arguments already split and without a program
 * name. The help text is checked for its exact line count and a few exact lines.
 */
#include "app/cmdline.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "support/paths.h"

namespace {

// The program name counts as an argument here, so it is the first element of expected; only an
// empty line gives an empty list.
struct SplitCase {
    const char* raw;
    std::vector<std::string> expected;
};

TEST(SplitCommandLine, FollowsTheQuotingRules) {
    // Backslashes matter only in front of a quote. In a\\"b c" the two become one and the quote
    // opens a quoted part, which keeps "b c" together. In node1\" the single backslash makes the
    // quote a literal character, so the quoted part is still open when the line ends and the
    // argument carries a trailing quote, which the -dir parser case below drops.
    const SplitCase cases[] = {
        {R"(scrivlet.exe a b)", {"scrivlet.exe", "a", "b"}},
        {"prog\t a\t\tb ", {"prog", "a", "b"}},
        {R"("C:\Program Files\s.exe" x)", {R"(C:\Program Files\s.exe)", "x"}},
        {R"(p C:\dir\file)", {"p", R"(C:\dir\file)"}},                // backslashes kept
        {R"(p "a b" c)", {"p", "a b", "c"}},
        {R"(p a\\"b c" d)", {"p", R"(a\b c)", "d"}},                   // 2n backslashes + quote
        {R"(p a\"b)", {"p", R"(a"b)"}},                               // 2n+1 backslashes + quote
        {R"(p a\\\"b)", {"p", R"(a\"b)"}},
        {R"(p "a""b" c)", {"p", R"(a"b)", "c"}},                      // doubled quote inside quotes
        {R"(p -dir:"C:\bbs\node1\")", {"p", R"(-dir:C:\bbs\node1")"}}, // what a board leaves
        {"", {}},
    };
    for (const SplitCase& c : cases) {
        EXPECT_EQ(split_command_line(c.raw), c.expected) << c.raw;
    }
}

TEST(SplitCommandLine, KeepsAtMost127Arguments) {
    std::string raw = "prog";
    // This makes 201 words in all, the program name and a0 to a199, well over the limit.
    for (int i = 0; i < 200; ++i) raw += " a" + std::to_string(i);
    auto arguments = split_command_line(raw);
    ASSERT_EQ(arguments.size(), 127u);
    // The program name takes index 0, so a0 sits at 1 and the last kept index, 126, holds a125.
    // The surplus is dropped, not joined to the last argument.
    EXPECT_EQ(arguments.back(), "a125");
}

// Parses into fresh options, so a field no switch touched still shows its default, such as -1 for
// socket_handle.
StartupOptions parse(std::vector<std::string> arguments, ParseResult* result = nullptr) {
    StartupOptions options;
    ParseResult r = parse_command_line(arguments, options);
    if (result) *result = r;
    return options;
}

TEST(ParseCommandLine, TakesPositionalsAndSwitchesInAnyOrder) {
    // Positionals are filled by their order among themselves: file, width, height, line limit. The
    // switches between them do not shift that count.
    auto o = parse({"-sbbs", "/tmp/msg.txt", "-h:12", "100", "30", "-telnet", "200", "extra"});
    EXPECT_EQ(o.message_file, "/tmp/msg.txt");
    EXPECT_EQ(o.width, 100);
    EXPECT_EQ(o.height, 30);
    EXPECT_EQ(o.max_lines, 200);
    EXPECT_EQ(o.positional_count, 4); // the fifth is ignored
    EXPECT_EQ(o.socket_handle, 12);
    EXPECT_TRUE(o.telnet);
    EXPECT_TRUE(o.preset);
}

TEST(ParseCommandLine, SwitchValues) {
    struct Case {
        std::vector<std::string> arguments;
        void (*check)(const StartupOptions&);
    };
    const Case cases[] = {
        {{"-KEY:local", "/SET=Fido"}, [](const StartupOptions& o) {
             // Switch names match in either case, and "/" and "=" serve as well as "-" and ":".
             // The value keeps its case here; settle_names raises it later.
             EXPECT_STREQ(o.key_name, "local");
             EXPECT_STREQ(o.set_name, "Fido");
         }},
        // An empty key name leaves the switch unrecognised: ignored with "-",
        // a positional with "/".
        {{"-key:", "/key:"}, [](const StartupOptions& o) {
             EXPECT_STREQ(o.key_name, "");
             EXPECT_EQ(o.message_file, "/key:");
         }},
        {{"-h"}, [](const StartupOptions& o) { EXPECT_EQ(o.socket_handle, 0); }},
        {{"-socket:77"}, [](const StartupOptions& o) { EXPECT_EQ(o.socket_handle, 77); }},
        {{"-h:99999999999999"}, [](const StartupOptions& o) { EXPECT_EQ(o.socket_handle, 2147483647); }},
        {{"-d32:/bbs/DOOR32.SYS"}, [](const StartupOptions& o) {
             EXPECT_TRUE(o.have_door32);
             EXPECT_EQ(o.door32_path, "/bbs/DOOR32.SYS");
         }},
        {{"-door32:"}, [](const StartupOptions& o) { EXPECT_FALSE(o.have_door32); }},
        {{"-d=x"}, [](const StartupOptions& o) { EXPECT_EQ(o.door32_path, "x"); }},
        {{"-dir:/bbs/node1"}, [](const StartupOptions& o) { EXPECT_EQ(o.exchange_dir, "/bbs/node1" + kSeparatorText); }},
        // The quote a splitter leaves of a quoted path ending in a separator is
        // dropped, and the separator comes back.
        {{"-dir:/bbs/node 1\""}, [](const StartupOptions& o) { EXPECT_EQ(o.exchange_dir, "/bbs/node 1" + kSeparatorText); }},
        // Paths are kept whole, however long: cut short, they would name
        // other files.
        {{std::string(600, 'm'), "-dir:" + std::string(700, 'n'), "-d32:" + std::string(800, 'o')},
         [](const StartupOptions& o) {
             EXPECT_EQ(o.message_file, std::string(600, 'm'));
             EXPECT_EQ(o.exchange_dir, std::string(700, 'n') + kSeparatorText);
             EXPECT_EQ(o.door32_path, std::string(800, 'o'));
         }},
        {{"-proto:TELNET"}, [](const StartupOptions& o) { EXPECT_TRUE(o.telnet); }},
        {{"-PROTO:raw"}, [](const StartupOptions& o) { EXPECT_FALSE(o.telnet); }},
        {{"-proto:telnetx"}, [](const StartupOptions& o) { EXPECT_FALSE(o.telnet); }},
        {{"-com:2,38400"}, [](const StartupOptions& o) {
             // The comma parts port from speed; without one the speed stays 0, as the next case
             // shows.
             EXPECT_EQ(o.serial_port, 2);
             EXPECT_EQ(o.serial_speed, 38400);
         }},
        {{"-com:3"}, [](const StartupOptions& o) {
             EXPECT_EQ(o.serial_port, 3);
             EXPECT_EQ(o.serial_speed, 0);
         }},
        {{"-com"}, [](const StartupOptions& o) { EXPECT_EQ(o.serial_port, 0); }},
        {{"-stdio", "-nolocal", "-f"}, [](const StartupOptions& o) {
             EXPECT_TRUE(o.stdio);
             EXPECT_TRUE(o.no_local);
             EXPECT_TRUE(o.check_mode);
         }},
        // "-hx" is no switch (the name must end the argument or meet ":" or
        // "="), and any other "-" argument is dropped; "-" alone is a file.
        {{"-hx", "-unknown", "-"}, [](const StartupOptions& o) {
             // -1 means no socket switch was seen, unlike a bare "-h", which gives 0.
             EXPECT_EQ(o.socket_handle, -1);
             EXPECT_EQ(o.message_file, "-");
         }},
        {{"msg", "0", "abc", "-5"}, [](const StartupOptions& o) {
             // "abc" is no number but still takes its place as the height, so the count is 3 with
             // the file name.
             EXPECT_EQ(o.width, 0);
             EXPECT_EQ(o.height, 0);
             EXPECT_EQ(o.max_lines, 0); // "-5" is a switch-like argument, ignored
             EXPECT_EQ(o.positional_count, 3);
         }},
    };
    for (const Case& c : cases) {
        // Names the case in a failure by its first argument, so a case must have at least one.
        SCOPED_TRACE(c.arguments.front());
        c.check(parse(c.arguments));
    }
}

TEST(ParseCommandLine, HelpStopsAtOnceWhereverItStands) {
    for (const char* help : {"-?", "/?", "-help", "-HELP", "/help"}) {
        ParseResult result;
        auto o = parse({"msg.txt", help, "-h:5"}, &result);
        EXPECT_EQ(result, ParseResult::kUsage) << help;
        // The -1 shows that "-h:5", standing after the help switch, was never applied.
        EXPECT_EQ(o.socket_handle, -1) << "nothing after " << help << " is looked at";
    }
    ParseResult result;
    // Help must match as a whole word: "-helpme" is just an unknown switch, and the run goes on.
    parse({"msg.txt", "-helpme"}, &result);
    EXPECT_EQ(result, ParseResult::kRun);
}

TEST(SettleNames, DefaultsAndPresetAndUpperCase) {
    StartupOptions plain;
    settle_names(plain);
    EXPECT_STREQ(plain.set_name, "DEFAULT");
    EXPECT_STREQ(plain.key_name, "DEFAULT");

    StartupOptions preset;
    preset.preset = true;
    // A key name that was given is kept and only upper-cased, while the empty set name comes from
    // the preset.
    std::snprintf(preset.key_name, sizeof preset.key_name, "%s", "local");
    settle_names(preset);
    EXPECT_STREQ(preset.set_name, "SBBS");
    EXPECT_STREQ(preset.key_name, "LOCAL");
}

TEST(UsageText, IsExactlyTwentyCrLfLines) {
    std::string text = usage_text(kWin32Profile);
    // Searching backwards from position 0 can match only at the start, so this is a test for the
    // opening text.
    EXPECT_EQ(text.rfind("\r\nScrivlet 2.5/Win32 r1 - full screen message editor for Vantor / Synchronet BBS\r\n\r\n", 0), 0u);
    EXPECT_NE(text.find("\r\n  -key:NAME      key bindings   CONFIG\\NAME.KEY (default DEFAULT)\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nSynchronet: %!scrivlet\\scrivlet.exe %f %w %r %l -sbbs -h:%h -dir:%n -proto:%p\r\n"), std::string::npos);
    size_t lines = 0;
    // Steps two characters past each find, so a CR LF pair is counted once.
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++lines;
    EXPECT_EQ(lines, 20u);
    // The text opens with CR LF, so the first line feed must be at position 1, right after its
    // carriage return.
    EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1);
}

} // namespace
