/*
 * Pins the choices made from the program path, board values and board files: directories, line
 * limit, screen size, exchange directory, key bindings and the caller's level. The numeric rules
 * run as tables of inputs and expected results. The tests that depend on files write them into a
 * temporary directory first, and what the rule returns then follows from which files exist there
 * and what they hold.
 */
#include "app/startup_rules.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_dir.h"

namespace {

// The last path component is dropped and the separator before it is kept as given, while the
// subdirectories end in the platform's own separator.
TEST(StartupRules, DirectoriesHangOffTheProgramDirectory) {
    Directories d = make_directories("/opt/bbs/scrivlet/scrivlet");
    EXPECT_EQ(d.program, "/opt/bbs/scrivlet/");
    EXPECT_EQ(d.config, "/opt/bbs/scrivlet/CONFIG" + kSeparatorText);
    EXPECT_EQ(d.dict, "/opt/bbs/scrivlet/DICT" + kSeparatorText);
    EXPECT_EQ(d.users, "/opt/bbs/scrivlet/USERS" + kSeparatorText);
    // With no path to cut, the current directory stands in for the program directory.
    EXPECT_EQ(make_directories("").program, "." + kSeparatorText);
}

// Levels below 20, negative ones included, share slot 0. From 20 on each ten levels take one slot,
// so 55 gives 55 / 10 - 1 = 4, and from 110 on the slot stays at 10.
TEST(StartupRules, LinesSlotBySecurityLevel) {
    const std::pair<int, int> cases[] = {{0, 0}, {19, 0}, {20, 1}, {29, 1}, {55, 4}, {99, 8},
                                         {100, 9}, {109, 9}, {110, 10}, {255, 10}, {-5, 0}};
    for (auto [level, slot] : cases) EXPECT_EQ(lines_slot(level), slot) << level;
}

// Zero means "no limit of its own" for LINES, and zero or less means the same for the argument.
// When neither sets a limit the result is 9999, which is also the ceiling: 100000 comes back as
// 9999.
TEST(StartupRules, MaxLines) {
    struct Case {
        int32_t lines_value, argument, expected;
    } cases[] = {
        {-1, 50, 9999}, // a negative LINES value: 9999 whatever the board says
        {0, 50, 50},    {0, 1, 1},     {0, 0, 9999}, {0, -3, 9999},
        {20, 50, 20},   // a non-zero LINES value overrides the board's argument
        {100000, 0, 9999},
        {1, 0, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(choose_max_lines(c.lines_value, c.argument), c.expected) << c.lines_value << "," << c.argument;
}

// A width or height of zero or less takes the 80 by 24 passed in. Other values are clamped to
// 40..161 columns and 10..100 rows. A usable user height replaces the board's, but one of 9 is
// ignored rather than raised to 10, so the board's 30 stands.
TEST(StartupRules, ScreenSize) {
    struct Case {
        int32_t width, height, user_height, expected_width, expected_height;
    } cases[] = {
        {0, 0, 0, 80, 24},      {200, 0, 0, 161, 24}, {0, 5, 0, 80, 10},   {30, 150, 0, 40, 100},
        {100, 30, 50, 100, 50}, {0, 30, 9, 80, 30},   {-4, -4, 0, 80, 24},
    };
    for (const Case& c : cases) {
        ScreenSize s = choose_screen_size({80, 24}, c.width, c.height, c.user_height);
        EXPECT_EQ(s.width, c.expected_width);
        EXPECT_EQ(s.height, c.expected_height);
    }
}

// The directory is accepted only when the named file lies beside the message file, so the same
// call answers empty before EDITOR.INF is written and the path after it.
TEST(StartupRules, ExchangeDirectoryFollowsTheMessageFile) {
    TempDir dir;
    std::string message = dir.write("MSGTMP", "");
    EXPECT_EQ(choose_exchange_dir(message, "EDITOR.INF"), "");
    dir.write("EDITOR.INF", "title\n");
    EXPECT_EQ(choose_exchange_dir(message, "EDITOR.INF"), dir.path() + kSeparator);
    // A board may write the last separator its own way, whatever the rest of
    // the path has.
    EXPECT_EQ(choose_exchange_dir(dir.path() + "/MSGTMP", "EDITOR.INF"), dir.path() + "/");
    EXPECT_EQ(choose_exchange_dir(message, "CHAIN.TXT"), "");
    // A bare file name has no directory part to return.
    EXPECT_EQ(choose_exchange_dir("MSGTMP", "EDITOR.INF"), "");
}

TEST(StartupRules, KeyBindingsFallBackWhenTheCallerMayNotUseAFile) {
    TempDir config;
    const std::string dir = config.path() + "/";
    config.write("LOCAL.KEY", "DESCRIPTION [local]\nLOCALONLY [Yes]\n\n:Cursor Up:\n^U\n");
    config.write("SYSOP.KEY", "DESCRIPTION [sysop]\nMINSL [100]\n\n:Cursor Up:\n^U\n");
    config.write("OPEN.KEY", "DESCRIPTION [open]\n\n:Cursor Up:\n^U\n");
    // Being local and having the level are separate conditions: level 255 does not open LOCAL.KEY
    // to a remote caller, and 99 is one short of the 100 that SYSOP.KEY asks for.
    struct Case {
        const char* name;
        bool remote;
        int32_t level;
        bool default_file_present;
        KeySource source;
        const char* description;
    } cases[] = {
        {"OPEN", true, 10, true, KeySource::chosen, "open"},
        {"LOCAL", false, 10, true, KeySource::chosen, "local"},
        {"LOCAL", true, 255, true, KeySource::default_file, "fallback"},
        {"SYSOP", true, 99, true, KeySource::default_file, "fallback"},
        {"SYSOP", true, 100, true, KeySource::chosen, "sysop"},
        {"MISSING", false, 10, true, KeySource::default_file, "fallback"},
        {"MISSING", false, 10, false, KeySource::builtin, "The default key bindings for Scrivlet"},
        // DEFAULT.KEY itself refused: straight to the built-in table.
        {"DEFAULT", true, 10, true, KeySource::builtin, "The default key bindings for Scrivlet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file left by the previous round must go first, or the row without a default file
        // would still find one.
        std::filesystem::remove(config.file("DEFAULT.KEY"));
        // The limits in this file are not applied when it serves as the fallback: a local caller
        // of level 10 gets it despite MINSL 50. They do apply when the caller names DEFAULT
        // directly.
        if (c.default_file_present) config.write("DEFAULT.KEY", "DESCRIPTION [fallback]\nLOCALONLY [1]\nMINSL [50]\n");
        KeyBindings keys;
        EXPECT_EQ(load_key_bindings(keys, dir, c.name, c.remote, c.level), c.source);
        EXPECT_STREQ(keys.description, c.description);
    }
}

} // namespace

TEST(StartupRules, CallerKeepsTheDefaultLevelWhenTheFileStopsShortOfIt) {
    TempDir dir;
    std::string chain;
    for (int i = 1; i <= 10; ++i) chain += (i == 1 ? "17" : i == 2 ? "Alias" : i == 3 ? "Real Name" : "x") + std::string("\r\n");
    dir.write("CHAIN.TXT", chain);
    dir.write("EDITOR.INF", "Title\r\nAll\r\n23\r\nNick\r\n");
    // Level 10 is the default once a board file was read, 255 when none was. The row with setup 0
    // gets user 1 and level 255 although both files lie in the directory, so the setup number
    // decides what is read.
    struct Case {
        int32_t setup;
        int32_t user, level;
        bool present;
    } cases[] = {
        {1, 17, 10, true},  // CHAIN.TXT of 10 lines: the level is line 11
        {2, 23, 10, true},  // EDITOR.INF of 4 lines: the level is line 6
        {0, 1, 255, false}, // no board files at all
    };
    for (const Case& c : cases) {
        CallerInfo caller;
        int32_t socket = -1;
        read_caller_record(c.setup, dir.path() + "/", nullptr, caller, socket);
        EXPECT_EQ(caller.user_number, c.user) << c.setup;
        EXPECT_EQ(caller.security_level, c.level) << c.setup;
        EXPECT_EQ(caller.information_present, c.present) << c.setup;
    }
    // A file that names the level keeps it.
    dir.write("EDITOR.INF", "Title\r\nAll\r\n23\r\nNick\r\nReal\r\n120\r\n");
    CallerInfo caller;
    int32_t socket = -1;
    read_caller_record(2, dir.path() + "/", nullptr, caller, socket);
    EXPECT_EQ(caller.security_level, 120);
}
