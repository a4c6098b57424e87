// The built editor as a benchmark starts it: a caller on one end of a
// socket, the other end kept here to type into and to read the editor's
// answers from.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace bench_editor {

// An editor started on one end of a stream, the other end kept here.
struct Editor {
    pid_t pid = -1;
    int fd = -1;
    long long received = 0;

    // Reads until nothing has come for quiet_ms; returns the bytes read.
    long long drain(int quiet_ms) {
        long long got = 0;
        char buffer[8192];
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, quiet_ms) <= 0) return got;
            ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0) return got;
            got += n;
        }
    }
    // Types one key and counts the editor's answer to it.
    void key(const std::string& bytes) {
        if (write(fd, bytes.data(), bytes.size()) < 0) return;
        long long got = 0;
        // The first byte of the answer, then whatever follows at once.
        for (int i = 0; i < 200 && got == 0; ++i) got = drain(10);
        received += got + drain(15);
    }
    // Reads whatever comes until the given time; returns the bytes read.
    long long read_until(std::chrono::steady_clock::time_point until) {
        long long got = 0;
        char buffer[8192];
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, left.count() > 0 ? static_cast<int>(left.count()) : 0) <= 0) return got;
            ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0) return got;
            got += n;
        }
    }
    // Types the keys one every `gap`, as a caller's client sends them, not
    // waiting for the answers; counts every byte of the answers, to the
    // last one.
    void type_paced(const std::string& keys, std::chrono::milliseconds gap) {
        auto next = std::chrono::steady_clock::now();
        for (char c : keys) {
            if (write(fd, &c, 1) < 0) return;
            next += gap;
            received += read_until(next);
        }
        received += drain(200);
    }
    // Reads until `text` has come, or nothing has for 10 s.
    bool wait_for(const std::string& text) {
        std::string seen;
        char buffer[4096];
        while (seen.find(text) == std::string::npos) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 10000) <= 0) return false;
            ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0) return false;
            seen.append(buffer, static_cast<size_t>(n));
        }
        return true;
    }
    void stop() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (fd >= 0) close(fd);
        pid = -1;
        fd = -1;
    }
};

inline std::string scratch_dir() {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("scrivlet-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return dir.string();
}

// Scrivlet as a board starts it, with the caller on a socket; `program` is
// the editor to start (the built one unless given), whose directory holds
// its CONFIG.
inline Editor start_scrivlet(const std::string& dir, const std::string& program = SCRIVLET_PROGRAM) {
    Editor e;
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) return e;
    fcntl(pair[0], F_SETFD, FD_CLOEXEC);
    std::string message = dir + "/MSGTMP";
    std::string handle = "-h:" + std::to_string(pair[1]);
    e.pid = fork();
    if (e.pid == 0) {
        int null_fd = open("/dev/null", O_RDWR);
        dup2(null_fd, 0);
        dup2(null_fd, 1);
        dup2(null_fd, 2);
        execl(program.c_str(), "scrivlet", message.c_str(), "80", "24", "9999", "-nolocal", handle.c_str(),
              ("-dir:" + dir).c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pair[1]);
    e.fd = pair[0];
    e.drain(500); // the first screen
    return e;
}

#ifdef SCRIVLET_DOS_PROGRAM
// The DOS program as a board on this system starts it: a program directory
// of its own, the caller on a socket handed over as COM1, on the message
// dir/MSGTMP (when there is one).  `settings`: more lines for its
// DEFAULT.DEF.
inline Editor start_scrivlet_dos(const std::string& dir, const std::string& settings = "") {
    namespace fs = std::filesystem;
    const std::string program = dir + "/dos";
    const std::string dist = std::string(SCRIVLET_SOURCE_DIR) + "/dos/dist/";
    fs::create_directories(program + "/CONFIG");
    fs::copy_file(SCRIVLET_DOS_PROGRAM, program + "/scrivlet-dos", fs::copy_options::overwrite_existing);
    fs::copy_file(dist + "SCRIVLET.STR", program + "/SCRIVLET.STR", fs::copy_options::overwrite_existing);
    fs::copy_file(dist + "DEFAULT.KEY", program + "/CONFIG/DEFAULT.KEY", fs::copy_options::overwrite_existing);
    {
        std::FILE* f = std::fopen((program + "/CONFIG/DEFAULT.DEF").c_str(), "wb");
        if (f == nullptr) return Editor{};
        std::fputs("SETUP: [2]\r\nBBS: [0]\r\nCOMPORT: [1]\r\nDIRECTVIDEO: [N]\r\nCOLORS: [0-9]\r\nREPLY: [0]\r\n", f);
        std::fputs(settings.c_str(), f);
        std::fclose(f);
        f = std::fopen((dir + "/EDITOR.INF").c_str(), "wb");
        if (f == nullptr) return Editor{};
        std::fputs("Typing\r\nAll\r\n2\r\nTypist\r\nTypist\r\n50\r\n1\r\n", f);
        std::fclose(f);
    }
    Editor e;
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) return e;
    fcntl(pair[0], F_SETFD, FD_CLOEXEC);
    const std::string port = "fd:" + std::to_string(pair[1]);
    e.pid = fork();
    if (e.pid == 0) {
        setsid(); // no terminal: the caller's screen is the only one
        int null_fd = open("/dev/null", O_RDWR);
        dup2(null_fd, 0);
        dup2(null_fd, 1);
        dup2(null_fd, 2);
        if (chdir(dir.c_str()) != 0) _exit(127);
        setenv("SCRIVLET_COM1", port.c_str(), 1);
        const std::string path = program + "/scrivlet-dos";
        execl(path.c_str(), "scrivlet-dos", "MSGTMP", "79", "24", "0", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pair[1]);
    e.fd = pair[0];
    e.drain(500);
    return e;
}
#endif

}  // namespace bench_editor
