// The distribution folder the build lays out, installed by its own INSTALL
// into a new tree, and that tree's DOS program checking (compiling) every
// settings and key file it was given.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/pty_program.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

TEST(RealDistribution, InstallsATreeThatTheDosProgramCompilesWithoutFault) {
    const char* built = std::getenv("SCRIVLET_DIST_DIR");
    ASSERT_NE(built, nullptr);
    TempDir root;
    const std::string dist = root.file("dist");
    fs::copy(built, dist, fs::copy_options::recursive);
    const std::string board = root.file("board");
    fs::create_directories(board);
    const std::string install = board + "/SCRIVLET";

    {
        InstallRun run(dist, false, dist + "/INSTALL");
        ASSERT_TRUE(run.wait_for("Where is your BBS directory?")) << run.screen();
        run.send(board + "\r");
        ASSERT_TRUE(run.wait_for("Where do you want to install Scrivlet?")) << run.screen();
        run.send(install + "\r");
        ASSERT_TRUE(run.wait_for("delete each file as it is copied")) << run.screen();
        run.send("n");
        ASSERT_TRUE(run.wait_for("setup the SCRIVLET command lines for you? ")) << run.screen();
        // The dictionary spans more blocks than the window is wide: its bar
        // fills the window's 76 columns and leaves the frame standing.
        ASSERT_GT(fs::file_size(dist + "/SCRIVLET.DIC"), 76u * 5120u);
        int bar = run.find_row("Copying SCRIVLET.DIC to ");
        ASSERT_GT(bar, 0) << run.screen();
        // The line naming the copy wraps where the path is long.
        while (bar < 24 && run.row(bar).substr(2, 1) != "\xDB") ++bar;
        EXPECT_EQ(run.row(bar).substr(1, 78), ' ' + std::string(76, '\xDB') + ' ') << run.screen();
        // The window scrolls within the frame, so a bar that ran over it
        // would have left its mark on any row.
        for (int r = 1; r < 24; ++r) EXPECT_EQ(run.vt().cell(79, r)->ch, 186) << r << '\n' << run.screen();
        run.send("n");
        ASSERT_TRUE(run.wait_for("Press any key to exit to DOS.")) << run.screen();
        // The files of the list that this distribution does not carry by
        // design (COM.DEF, DUZ-HANG.MOD) are no error.
        EXPECT_FALSE(run.was_shown("ERROR")) << run.screen();
        run.send("x");
        EXPECT_EQ(run.finish(), 0);
    }
    for (const char* file : {"SCRIVLET.EXE", "SCRIVLET.KEY", "SCRIVLET.HLP", "SCRIVLET.STR", "MACROS.LCL", "NOTAG.BBS",
                             "CONFIG/DEFAULT.DEF", "CONFIG/DEFAULT.KEY", "CONFIG/LOCAL.DEF", "CONFIG/SOCKET.DEF",
                             "CONFIG/MODERN.KEY", "DICT/HASH", "DICT/SCRIVLET.DIC"}) {
        EXPECT_TRUE(fs::exists(install + "/" + file)) << file;
    }

    InstallRun check(install, false, install + "/SCRIVLET.EXE", {"-F"});
    ASSERT_TRUE(check.wait_for("Would you like a detailed display?")) << check.screen();
    check.send("N");
    ASSERT_TRUE(check.wait_for("Done!")) << check.screen();
    EXPECT_EQ(check.finish(), 0) << check.screen();
    int compiled = 0;
    for (const auto& entry : fs::directory_iterator(install + "/CONFIG")) {
        const std::string name = entry.path().filename().string();
        const std::string extension = entry.path().extension().string();
        if (extension != ".DEF" && extension != ".KEY") continue;
        const std::string table = entry.path().stem().string() + (extension == ".DEF" ? ".SET" : ".KBD");
        EXPECT_TRUE(fs::exists(install + "/CONFIG/" + table)) << name;
        ++compiled;
    }
    EXPECT_GE(compiled, 8);

    // The installed program edits and saves a message at the sysop's
    // terminal with the shipped settings (the local screen written directly).
    fs::create_directories(root.file("node"));
    const std::string node = root.file("node");
    root.write("node/EDITOR.INF", "Installed\r\nAll\r\n1\r\nSysop\r\nSysop\r\n255\r\n1\r\n");
    InstallRun edit(node, true, install + "/SCRIVLET.EXE", {"MSGTMP", "79", "25", "0"});
    ASSERT_TRUE(edit.wait_for("Installed")) << edit.screen();
    edit.send("It works.\r");
    ASSERT_TRUE(edit.wait_for("It works.")) << edit.screen();
    edit.send("\x1b");
    ASSERT_TRUE(edit.wait_for("[ASRDCT] >")) << edit.screen();
    edit.send("S");
    EXPECT_EQ(edit.finish(), 0) << edit.screen();
    EXPECT_EQ(TempDir::read_file(node + "/MSGTMP"), "It works.\r\n");
    EXPECT_FALSE(fs::exists(node + "/EDITOR.INF"));
}

} // namespace
