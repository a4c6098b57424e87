// Runs the real editor program as a board would: in a new session (so it has
// no controlling terminal unless the test gives it one), with its standard
// output captured.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

struct ProgramResult {
    int exit_code = -1; // -1 when it did not exit normally
    std::string output;
};

inline std::string editor_program() {
    const char* path = std::getenv("SCRIVLET_EXE");
    return path ? path : "scrivlet";
}

inline ProgramResult run_program(const std::vector<std::string>& arguments, const std::string& cwd = "",
                                 const std::string& program_path = editor_program()) {
    int out[2];
    ProgramResult result;
    if (pipe(out) != 0) return result;
    pid_t child = fork();
    if (child == 0) {
        setsid();
        dup2(out[1], STDOUT_FILENO);
        int null_fd = open("/dev/null", O_RDWR);
        dup2(null_fd, STDIN_FILENO);
        close(out[0]);
        close(out[1]);
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(127);
        std::string program = program_path;
        std::vector<char*> argv;
        argv.push_back(program.data());
        std::vector<std::string> copies = arguments;
        for (std::string& argument : copies) argv.push_back(argument.data());
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(out[1]);
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) result.output.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
    return result;
}
