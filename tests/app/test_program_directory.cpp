// The program directory: the build lays the shipped files beside the built
// editor, and installing puts program, test board and files into one
// directory reached through links on the PATH.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Check mode over a whole shipped CONFIG directory: every file read, nothing
// unknown, no problem.
void expect_clean_check(const ProgramResult& result, const std::string& config_dir) {
    EXPECT_EQ(result.exit_code, 0) << result.output;
    EXPECT_NE(result.output.find("Config Directory is : " + config_dir + "\r\n"), std::string::npos) << result.output;
    for (const char* name :
         {"DEFAULT.DEF", "LOCAL.DEF", "SBBS.DEF", "DEFAULT.KEY", "LOCAL.KEY", "SBBS.KEY", "OTHER.KEY", "MODERN.KEY"}) {
        EXPECT_NE(result.output.find(std::string("Working on ") + name + "\r\n"), std::string::npos) << name;
    }
    EXPECT_NE(result.output.find("\r\n8 file(s), 0 problem(s)."), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find("unknown"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("  106 key bindings: The default key bindings for Scrivlet\r\n"), std::string::npos);
}

TEST(ProgramDirectory, BuildTreeHoldsTheShippedFilesAndChecksClean) {
    const fs::path program = editor_program();
    const fs::path dir = program.parent_path();
    for (const char* name : {"SCRIVLET.HLP", "SCRIVLET.KEY", "SCRIVLET.STR", "MACROS.LCL", "DICT/SCRIVLET.DIC",
                             "SAMPLES/BBSMAIN.TAG", "SAMPLES/NOTAG.LST", "SAMPLES/QUOTES.TXT"}) {
        EXPECT_TRUE(fs::is_regular_file(dir / name)) << name;
    }
    EXPECT_EQ(fs::file_size(dir / "SCRIVLET.KEY"), 768u);
    TempDir elsewhere;
    expect_clean_check(run_program({"-f"}, elsewhere.path()), (dir / "CONFIG").string() + "/");
}

// `cmake --install` of the build under test, with the words before it (an
// environment setting) and the prefix, its output in `log`; empty when the
// test environment does not name the build.
std::string install_command(const std::string& before, const std::string& prefix, const std::string& log) {
    const char* cmake = std::getenv("SCRIVLET_CMAKE");
    const char* build = std::getenv("SCRIVLET_BUILD_DIR");
    if (cmake == nullptr || build == nullptr || std::getenv("SCRIVLET_PROGRAM_DIR") == nullptr) return "";
    return before + " '" + cmake + "' --install '" + build + "' --prefix '" + prefix + "' >" + log + " 2>&1";
}

TEST(ProgramDirectory, InstallPutsEverythingInOneDirectoryLinkedFromThePath) {
    TempDir prefix;
    const std::string command = install_command("", prefix.path(), prefix.file("install.log"));
    ASSERT_FALSE(command.empty());
    const char* program_dir = std::getenv("SCRIVLET_PROGRAM_DIR");
    ASSERT_EQ(std::system(command.c_str()), 0) << prefix.read("install.log");

    const fs::path dir = fs::path(prefix.path()) / program_dir;
    for (const char* name : {"scrivlet", "scrivlet-testboard"}) {
        const fs::path link = fs::path(prefix.path()) / "bin" / name;
        ASSERT_TRUE(fs::is_symlink(link)) << name;
        EXPECT_TRUE(fs::equivalent(link, dir / name)) << name;
    }
    for (const char* name : {"SCRIVLET.HLP", "SCRIVLET.KEY", "SCRIVLET.STR", "MACROS.LCL", "DICT/SCRIVLET.DIC",
                             "SAMPLES/BBSMAIN.TAG", "CONFIG/DEFAULT.DEF", "CONFIG/SBBS.KEY"}) {
        EXPECT_TRUE(fs::is_regular_file(dir / name)) << name;
    }
    for (const char* page : {"scrivlet.1", "scrivlet-testboard.1", "scrivlet-dos.1", "scrivlet-install.1"}) {
        EXPECT_TRUE(fs::is_regular_file(fs::path(prefix.path()) / "share/man/man1" / page)) << page;
    }
    // Started through its link, the editor finds its files in the directory
    // the link leads to.
    TempDir elsewhere;
    expect_clean_check(run_program({"-f"}, elsewhere.path(), prefix.file("bin/scrivlet")), dir.string() + "/CONFIG/");

    // Installing again keeps what the sysop changed.
    std::ofstream((dir / "CONFIG/DEFAULT.DEF").string(), std::ios::binary | std::ios::trunc) << "TABSTOP: [8]\r\n";
    ASSERT_EQ(std::system(command.c_str()), 0) << prefix.read("install.log");
    EXPECT_EQ(TempDir::read_file((dir / "CONFIG/DEFAULT.DEF").string()), "TABSTOP: [8]\r\n");
}

// A staged install (DESTDIR, as packaging does) puts every file below the
// staging directory at its final path, the sysop's files included.
TEST(ProgramDirectory, StagedInstallPutsEveryFileBelowTheStage) {
    TempDir stage;
    const std::string command =
        install_command("DESTDIR='" + stage.path() + "'", "/opt/scrivlet", stage.file("install.log"));
    ASSERT_FALSE(command.empty());
    const char* program_dir = std::getenv("SCRIVLET_PROGRAM_DIR");
    ASSERT_EQ(std::system(command.c_str()), 0) << stage.read("install.log");
    const fs::path dir = fs::path(stage.path()) / "opt/scrivlet" / program_dir;
    for (const char* name : {"scrivlet", "CONFIG/DEFAULT.DEF", "CONFIG/LOCAL.KEY", "SCRIVLET.STR", "MACROS.LCL"}) {
        EXPECT_TRUE(fs::is_regular_file(dir / name)) << name;
    }
    EXPECT_TRUE(fs::is_symlink(fs::path(stage.path()) / "opt/scrivlet/bin/scrivlet"));
    // Nothing went to the stage inside the stage.
    EXPECT_FALSE(fs::exists(fs::path(stage.path()) / fs::path(stage.path()).relative_path()));
}

}  // namespace
