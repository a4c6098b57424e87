// Starting programs on POSIX systems.
#include "platform/process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "platform/platform.h"
#include "platform/posix_io.h"

#if __has_include(<linux/close_range.h>)
#include <linux/close_range.h>
#endif

namespace {

// In a child between fork and exec: every descriptor above 2 closes at exec,
// except `keep_fd`.  Only async-signal-safe calls.
void close_others_on_exec(int keep_fd) {
#ifdef CLOSE_RANGE_CLOEXEC
    if (close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0)
#endif
    {
        rlimit limit{};
        long top = 4096;
        if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < 65536)
            top = static_cast<long>(limit.rlim_cur);
        for (long fd = 3; fd < top; ++fd) {
            int flags = fcntl(static_cast<int>(fd), F_GETFD);
            if (flags >= 0) fcntl(static_cast<int>(fd), F_SETFD, flags | FD_CLOEXEC);
        }
    }
    if (keep_fd >= 0) {
        int flags = fcntl(keep_fd, F_GETFD);
        if (flags >= 0) fcntl(keep_fd, F_SETFD, flags & ~FD_CLOEXEC);
    }
}

int decode_status(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

// A stop asked for while a command runs ends it: its process group is told
// to hang up (as when the line drops, which an interactive shell obeys and
// passes on to its jobs) and, should anything stay, killed after this long.
constexpr int kCommandEndMs = 2000;
// How often the wait for the command looks at the stop flag.
constexpr int kCommandPollMs = 50;

// Waits for the child; a stop asked for meanwhile ends it and its group.
int wait_for_command(pid_t child, pid_t group) {
    const pid_t target = group > 0 ? -group : child;
    uint32_t told_at = 0;
    bool told = false;
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) return decode_status(status);
        if (done < 0 && errno != EINTR) return -1;
        if (platform_stop_requested()) {
            if (!told) {
                kill(target, SIGHUP);
                kill(target, SIGCONT);
                told = true;
                told_at = tick_ms();
            } else if (tick_ms() - told_at >= static_cast<uint32_t>(kCommandEndMs)) {
                kill(target, SIGKILL);
            }
        }
        // Not sleep_ms: a stop asked for ends that at once, and this loop
        // goes on waiting for the command it has told to end.
        timespec step{0, kCommandPollMs * 1000000L};
        nanosleep(&step, nullptr);
    }
}

} // namespace

int process_run_command(const char* command, IoHandle terminal) {
    const int terminal_fd = terminal >= 0 && terminal <= 1 << 30 ? static_cast<int>(terminal) : -1;
    const char* interpreter = std::getenv("COMSPEC");
    if (!interpreter || !interpreter[0]) interpreter = "/bin/sh";
    bool interactive = !command || !command[0];
    // With the terminal ours to give, the command gets it as a shell gives
    // its foreground job: in a process group of its own, which the
    // terminal's keys reach and which can be told to end as one.
    const bool own_group = terminal_fd >= 0 && tcgetpgrp(terminal_fd) == getpgrp();

    // As a shell does for its foreground job: the keyboard's interrupt and
    // quit are the command's business while the editor waits for it.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction old_int {};
    struct sigaction old_quit {};
    sigaction(SIGINT, &ignore, &old_int);
    sigaction(SIGQUIT, &ignore, &old_quit);

    pid_t child = fork();
    if (child == 0) {
        signal(SIGINT, SIG_DFL);
        signal(SIGQUIT, SIG_DFL);
        if (own_group) {
            setpgid(0, 0);
            posix_io::set_foreground(terminal_fd, getpid());
        }
        if (terminal_fd >= 0) {
            dup2(terminal_fd, STDIN_FILENO);
            dup2(terminal_fd, STDOUT_FILENO);
            dup2(terminal_fd, STDERR_FILENO);
        }
        close_others_on_exec(-1);
        if (interactive) {
            execl(interpreter, interpreter, static_cast<char*>(nullptr));
        } else {
            execl(interpreter, interpreter, "-c", command, static_cast<char*>(nullptr));
        }
        _exit(127);
    }
    int result = -1;
    if (child > 0) {
        // Also here, so that the group stands whichever of the two runs first.
        if (own_group) setpgid(child, child);
        result = wait_for_command(child, own_group ? child : 0);
    }
    sigaction(SIGINT, &old_int, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
    return result;
}

long process_spawn(const std::vector<std::string>& arguments, IoHandle keep, const SpawnOptions& options) {
    const int keep_fd = keep >= 0 && keep <= 1 << 30 ? static_cast<int>(keep) : -1;
    if (arguments.empty()) return -1;
    // Everything exec needs is made before the fork.
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // A relative program path names a program from here, wherever it is
    // started.
    std::string program = arguments[0];
    if (!options.directory.empty() && !program.empty() && program[0] != '/') {
        char here[4096];
        if (!getcwd(here, sizeof here)) return -1;
        program = std::string(here) + "/" + program;
    }
    // The process's environment, less the names given anew, and the new
    // entries after it.
    std::vector<char*> envp;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string_view name(*entry, std::strcspn(*entry, "="));
        bool replaced = false;
        for (const std::string& added : options.environment)
            replaced = replaced || std::string_view(added).substr(0, added.find('=')) == name;
        if (!replaced) envp.push_back(*entry);
    }
    for (const std::string& added : options.environment) envp.push_back(const_cast<char*>(added.c_str()));
    envp.push_back(nullptr);
    const char* directory = options.directory.empty() ? nullptr : options.directory.c_str();
    pid_t child = fork();
    if (child == 0) {
        close_others_on_exec(keep_fd);
        if (options.detached) {
            // A session of its own has no controlling terminal.
            setsid();
            const int null_fd = open("/dev/null", O_RDWR);
            if (null_fd < 0) _exit(127);
            dup2(null_fd, STDIN_FILENO);
            dup2(null_fd, STDOUT_FILENO);
            dup2(null_fd, STDERR_FILENO);
            if (null_fd > STDERR_FILENO) close(null_fd);
        }
        if (directory && chdir(directory) != 0) _exit(127);
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    return child > 0 ? static_cast<long>(child) : -1;
}

int process_wait(long pid, bool block, int& exit_status) {
    if (pid <= 0) return -1;
    int status = 0;
    pid_t done;
    do {
        done = waitpid(static_cast<pid_t>(pid), &status, block ? 0 : WNOHANG);
    } while (done < 0 && errno == EINTR);
    if (done == 0) return 0;
    if (done < 0) return -1;
    exit_status = decode_status(status);
    return 1;
}

// The POSIX shell has no "@echo off" (it would run a command of that name)
// and reads a CR as part of the word before it, so a batch is plain lines
// ending in LF.  It is read by the interpreter itself (".") so that the file
// needs no execute permission; the path is quoted for the shell.
const char* batch_prologue() { return ""; }
const char* batch_line_end() { return "\n"; }

bool batch_command(const char* path, char* out, size_t size) {
    if (!out || size == 0) return false;
    std::string command = ". '";
    for (const char* p = path; p && *p; ++p) {
        if (*p == '\'')
            command += "'\\''";
        else
            command += *p;
    }
    command += '\'';
    if (command.size() >= size) {
        out[0] = '\0';
        return false;
    }
    std::memcpy(out, command.data(), command.size() + 1);
    return true;
}
