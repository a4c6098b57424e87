// Runs the real editor program as a board would: in a new session (so it has
// no controlling terminal unless the test gives it one), with its standard
// output captured.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <functional>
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

// A started program: its process and the read end of its standard output.
struct RunningProgram {
    pid_t pid = -1;
    int output = -1;
};

// `in_child` runs in the new process just before the program starts (to
// give up rights, say).
inline RunningProgram start_program(const std::vector<std::string>& arguments, const std::string& cwd = "",
                                    const std::string& program_path = editor_program(),
                                    const std::function<void()>& in_child = {}) {
    int out[2];
    RunningProgram running;
    if (pipe(out) != 0) return running;
    pid_t child = fork();
    if (child == 0) {
        setsid();
        dup2(out[1], STDOUT_FILENO);
        int null_fd = open("/dev/null", O_RDWR);
        dup2(null_fd, STDIN_FILENO);
        close(out[0]);
        close(out[1]);
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(127);
        if (in_child) in_child();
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
    running.pid = child;
    running.output = out[0];
    return running;
}

// Reads the program's output to its end and waits for it.  A program that
// has not ended within `limit_ms` is killed and reported as not having exited
// normally, so a hang fails its test instead of stalling the whole run.
inline ProgramResult finish_program(RunningProgram& running, int limit_ms = 120000) {
    ProgramResult result;
    char buffer[4096];
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
    auto left_ms = [&] {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        return left.count() > 0 ? static_cast<int>(left.count()) : 0;
    };
    bool killed = false;
    auto kill_it = [&] {
        kill(running.pid, SIGKILL);
        killed = true;
    };
    for (;;) {
        pollfd waiting{running.output, POLLIN, 0};
        int ready = poll(&waiting, 1, left_ms());
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) {
            kill_it();
            break;
        }
        ssize_t n = read(running.output, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        result.output.append(buffer, static_cast<size_t>(n));
    }
    close(running.output);
    int status = 0;
    while (!killed && waitpid(running.pid, &status, WNOHANG) == 0) {
        if (left_ms() == 0) {
            kill_it();
            break;
        }
        usleep(10000);
    }
    if (killed) {
        waitpid(running.pid, &status, 0);
        return result;
    }
    if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
    return result;
}

inline ProgramResult run_program(const std::vector<std::string>& arguments, const std::string& cwd = "",
                                 const std::string& program_path = editor_program()) {
    RunningProgram running = start_program(arguments, cwd, program_path);
    if (running.pid < 0) return {};
    return finish_program(running);
}
