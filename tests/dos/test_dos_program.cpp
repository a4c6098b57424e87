// The scrivlet-dos program as a sysop runs it: check mode over the
// distribution's configuration files, and an honest refusal of everything
// else while the editing part is not built.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Without the variable the name is taken from the current directory: copy_file does not search
// PATH.
std::string dos_program() {
    const char* path = std::getenv("SCRIVLET_DOS_EXE");
    return path ? path : "scrivlet-dos";
}

std::string dist_dir() {
    const char* source = std::getenv("SCRIVLET_SOURCE_DIR");
    return std::string(source ? source : ".") + "/dos/dist";
}

// A program directory as the installer lays it out: the program and its
// string file, and the settings and key files under CONFIG.
void install(const TempDir& dir) {
    // The program is copied because it looks for its string file and CONFIG beside itself.
    // copy_file keeps the execute permission and throws when the target exists, so each test needs
    // a fresh directory.
    fs::copy_file(dos_program(), dir.file("scrivlet-dos"));
    fs::create_directory(dir.file("CONFIG"));
    for (const auto& entry : fs::directory_iterator(dist_dir())) {
        const std::string name = entry.path().filename().string();
        const std::string extension = entry.path().extension().string();
        // The comparison is case-sensitive; a file with any other extension goes beside the
        // program.
        const bool config = extension == ".DEF" || extension == ".KEY";
        fs::copy_file(entry.path(), config ? dir.file("CONFIG/" + name) : dir.file(name));
    }
}

// Runs the program with the bytes as its standard input (no controlling
// terminal, so the keyboard falls back to standard input).
ProgramResult run_with_input(const std::string& program, const std::vector<std::string>& arguments,
                             const std::string& input) {
    int in[2], out[2];
    ProgramResult result;
    if (pipe(in) != 0 || pipe(out) != 0) return result;
    pid_t child = fork();
    if (child == 0) {
        // A new session has no controlling terminal, even when the tests were started from one.
        // Without this the program could wait for keys typed at the tester's terminal.
        setsid();
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        // The child must not keep its own copy of in[1], or its standard input would never reach
        // the end.
        close(in[0]), close(in[1]), close(out[0]), close(out[1]);
        // execv wants writable strings and a null at the end; the copies own the text that argv
        // points to, so they must live until the call.
        std::vector<std::string> copies = arguments;
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (std::string& argument : copies) argv.push_back(argument.data());
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // _exit skips the exit handlers and stream buffers inherited from the test process.
        _exit(127);
    }
    close(in[0]);
    // As long as the parent holds this end open, the read loop below would never see the end of
    // the output.
    close(out[1]);
    // The whole input is written before any output is read, so it has to be small enough for the
    // pipe to hold.
    if (!input.empty() && write(in[1], input.data(), input.size()) < 0) ADD_FAILURE() << "write";
    close(in[1]);
    char buffer[4096];
    // The output is drained before waitpid: a child that fills the pipe blocks until someone reads
    // it and would never end.
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) result.output.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // After a signal there is no exit code, and the result keeps its initial one.
    if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
    return result;
}

TEST(DosProgram, CheckModeCompilesEveryDistributionFileWithoutAFault) {
    TempDir dir;
    install(dir);
    TempDir elsewhere;
    // The run starts in another directory, so the CONFIG path in the output and the files written
    // there must come from the program's own location.
    ProgramResult result = run_program({"-F"}, elsewhere.path(), dir.file("scrivlet-dos"));
    ASSERT_EQ(result.exit_code, 0) << result.output;
    const std::string& out = result.output;
    // The first letter is left off so that "Error" and "error", "Ignoring" and "ignoring" are all
    // caught.
    EXPECT_EQ(out.find("rror"), std::string::npos) << out;
    EXPECT_EQ(out.find("gnoring"), std::string::npos) << out;
    EXPECT_NE(out.find("Scrivlet Forced Compilation\r\n\r\nConfig Directory is : " + dir.file("CONFIG/") +
                       "\r\n\r\nWould you like a detailed display? N\r\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Indexing... Please Wait..."), std::string::npos);
    for (const char* name : {"DEFAULT", "LOCAL", "DOS", "FOSSIL", "ECLIPSE"}) {
        EXPECT_NE(out.find(std::string("Working on ") + name + ".DEF\r\n"), std::string::npos) << name;
        // A compiled settings file has one fixed size, whatever its source says; a compiled key
        // file varies, so it is only held to a lower bound.
        EXPECT_EQ(fs::file_size(dir.file(std::string("CONFIG/") + name + ".SET")), 336u) << name;
    }
    for (const char* name : {"DEFAULT", "LOCAL", "OTHER"}) {
        EXPECT_NE(out.find(std::string("Working on ") + name + ".KEY\r\n"), std::string::npos) << name;
        EXPECT_GT(fs::file_size(dir.file(std::string("CONFIG/") + name + ".KBD")), 94u) << name;
    }
    EXPECT_TRUE(out.ends_with("\r\nDone!\r\n")) << out;
    EXPECT_TRUE(fs::exists(dir.file("SCRIVLET.IDX")));
}

TEST(DosProgram, DetailedReportOnAYesFromTheKeyboard) {
    TempDir dir;
    install(dir);
    // "/f" stands for "-F" here. The x is neither yes nor no and is passed over; the y behind it
    // answers the question.
    ProgramResult result = run_with_input(dir.file("scrivlet-dos"), {"/f"}, "xy");
    ASSERT_EQ(result.exit_code, 0) << result.output;
    EXPECT_NE(result.output.find("Would you like a detailed display? Y\r\n"), std::string::npos);
    EXPECT_NE(result.output.find("\r\nWorking on DEFAULT.DEF\r\n\r\nLoading Defaults...\r\nHandling \""),
              std::string::npos);
    EXPECT_NE(result.output.find("Saving bindings...\r\n  Total Bindings: "), std::string::npos);
    EXPECT_EQ(result.output.find("rror"), std::string::npos);
}

TEST(DosProgram, FatalFaultEndsTheRunWithCode1) {
    TempDir dir;
    install(dir);
    // LINES gets 2 of its 11 parameters. The fault stops the run at this file: no .SET is left for
    // it and "Done!" is not printed.
    dir.write("CONFIG/BROKEN.DEF", "LINES: [1,2]\r\n");
    ProgramResult result = run_program({"-f"}, dir.path(), dir.file("scrivlet-dos"));
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.output.find("Working on BROKEN.DEF\r\nLINES setting requires 11 parameters exactly\r\n"),
              std::string::npos);
    EXPECT_EQ(result.output.find("Done!"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir.file("CONFIG/BROKEN.SET")));
}

TEST(DosProgram, OtherCommandLinesStartTheEditor) {
    TempDir dir;
    install(dir);
    struct Case {
        std::vector<std::string> arguments;
        int exit_code;
        const char* says;
    };
    // The shipped settings want EDITOR.INF, which this directory lacks: the
    // run ends before anything is edited, and the board must not read that
    // as a saved message.
    const std::vector<Case> cases = {
        {{}, 2, "Usage: scrivlet-dos <message file>"},
        {{"-F", "-F"}, 2, "Usage: scrivlet-dos <message file>"},
        {{"-FF"}, 2, "Usage: scrivlet-dos <message file>"},
        {{"MSGTMP", "80", "24"}, 1,
         "Could not find EDITOR.INF.\r\nEdit DEFAULT.DEF to make Scrivlet look for something else.\r\n"},
        {{"F", "-set:default"}, 1, "Could not find EDITOR.INF."},
    };
    for (const Case& c : cases) {
        ProgramResult result = run_program(c.arguments, dir.path(), dir.file("scrivlet-dos"));
        EXPECT_EQ(result.exit_code, c.exit_code) << testing::PrintToString(c.arguments);
        EXPECT_NE(result.output.find(c.says), std::string::npos) << result.output;
        // A run that fails must not leave an empty message file behind either.
        EXPECT_FALSE(fs::exists(dir.file("MSGTMP")));
    }
}

} // namespace
