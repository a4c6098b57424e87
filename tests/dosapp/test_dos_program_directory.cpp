// The DOS program's program directory: the build lays it out beside the
// built program as the program reads it, and installing puts program and
// files into one directory, at the prefix (linked from the PATH) or, as
// tools/install-dos.sh does, where a board wants it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dos_caller.h"
#include "support/run_program.h"

namespace {

using namespace dos_test;
namespace fs = std::filesystem;

const std::vector<std::string> kProgramFiles = {
    "SCRIVLET.STR",       "SCRIVLET.KEY",       "SCRIVLET.HLP",       "MACROS.LCL",        "NOTAG.BBS",
    "DICT/HASH",          "DICT/SCRIVLET.DIC",  "CONFIG/DEFAULT.DEF", "CONFIG/DEFAULT.KEY", "CONFIG/LOCAL.DEF",
    "CONFIG/LOCAL.KEY",   "CONFIG/OTHER.KEY",   "CONFIG/SOCKET.DEF",  "CONFIG/DOS.DEF",    "CONFIG/FOSSIL.DEF",
    "CONFIG/ECLIPSE.DEF"};

// A caller on a socket, with the shipped SOCKET.DEF, checks the spelling of
// a line and saves: the dictionary, the texts and the settings all come
// from the program directory the program stands in.
void expect_spell_check_serves_a_caller(DosBoard& board) {
    board.program.write("CONFIG/NODE.DEF", board.program.read("CONFIG/SOCKET.DEF"));
    DosCaller caller(board, true);
    caller.type("the tesst\r");
    caller.type("/CHECK\r");
    ASSERT_TRUE(caller.wait_for("Word : tesst"));
    caller.type("Q");
    ASSERT_TRUE(caller.wait_for("First words"));
    EXPECT_EQ(caller.save(), 0);
    EXPECT_EQ(board.message(), "the tesst\r\n");
}

TEST(DosProgramDirectory, BuildTreeHoldsTheProgramsFilesWhereItReadsThem) {
    const fs::path built = fs::path(std::getenv("SCRIVLET_BUILD_DIR")) / "dos";
    for (const std::string& name : kProgramFiles) EXPECT_TRUE(fs::is_regular_file(built / name)) << name;
    EXPECT_EQ(fs::file_size(built / "SCRIVLET.KEY"), 768u);
    // The settings and key files are in CONFIG/ only.
    EXPECT_FALSE(fs::exists(built / "DEFAULT.DEF"));

    // The directory as it stands (copied, so that the run's own files stay
    // out of the build tree).
    DosBoard board({});
    for (const std::string& name : kProgramFiles) {
        fs::create_directories((fs::path(board.program.path()) / name).parent_path());
        fs::copy_file(built / name, board.program.file(name), fs::copy_options::overwrite_existing);
    }
    expect_spell_check_serves_a_caller(board);
}

// The install step of the build under test for the DOS program alone,
// with the words given before -P; its output in `log`.
int install_dos(const std::string& definitions, const std::string& log) {
    const std::string command = std::string("'") + std::getenv("SCRIVLET_CMAKE") + "' -DCMAKE_INSTALL_COMPONENT=dos " +
                                definitions + " -P '" + std::getenv("SCRIVLET_BUILD_DIR") + "/cmake_install.cmake' >'" +
                                log + "' 2>&1";
    return std::system(command.c_str());
}

TEST(DosProgramDirectory, InstalledWithItsDirectoryAtThePrefixLinkedFromThePath) {
    TempDir prefix;
    ASSERT_EQ(install_dos("-DCMAKE_INSTALL_PREFIX='" + prefix.path() + "'", prefix.file("install.log")), 0)
        << prefix.read("install.log");
    const fs::path dir = fs::path(prefix.path()) / "lib/scrivlet-dos";
    for (const std::string& name : kProgramFiles) EXPECT_TRUE(fs::is_regular_file(dir / name)) << name;
    const fs::path link = fs::path(prefix.path()) / "bin/scrivlet-dos";
    ASSERT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(fs::equivalent(link, dir / "scrivlet-dos"));
    // Started through its link, the program checks the files of the
    // directory the link leads to.
    TempDir elsewhere;
    ProgramResult check = run_program({"-F"}, elsewhere.path(), link.string());
    EXPECT_EQ(check.exit_code, 0) << check.output;
    EXPECT_NE(check.output.find("Config Directory is : " + (dir / "CONFIG").string() + "/"), std::string::npos)
        << check.output;
    EXPECT_TRUE(fs::exists(dir / "CONFIG/SOCKET.SET"));
}

// What tools/install-dos.sh does: the directory a board names, whole; an
// update replaces the program and keeps what the sysop edited.
TEST(DosProgramDirectory, InstalledIntoTheBoardsDirectoryKeepingTheSysopsFiles) {
    TempDir board_root;
    const std::string dir = board_root.file("scrivlet");
    const std::string definitions = "-DSCRIVLET_DOS_DIR='" + dir + "'";
    ASSERT_EQ(install_dos(definitions, board_root.file("install.log")), 0) << board_root.read("install.log");
    for (const std::string& name : kProgramFiles) EXPECT_TRUE(fs::is_regular_file(fs::path(dir) / name)) << name;
    EXPECT_TRUE(fs::is_regular_file(fs::path(dir) / "scrivlet-dos"));
    EXPECT_FALSE(fs::exists(board_root.file("bin")));

    std::ofstream(dir + "/CONFIG/SOCKET.DEF", std::ios::binary | std::ios::trunc) << "TABSTOP: [8]\r\n";
    std::ofstream(dir + "/scrivlet-dos", std::ios::binary | std::ios::trunc) << "an old program";
    ASSERT_EQ(install_dos(definitions, board_root.file("install.log")), 0) << board_root.read("install.log");
    EXPECT_EQ(TempDir::read_file(dir + "/CONFIG/SOCKET.DEF"), "TABSTOP: [8]\r\n");
    EXPECT_EQ(fs::file_size(dir + "/scrivlet-dos"), fs::file_size(dos_program()));
}

}  // namespace
