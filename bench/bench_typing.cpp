// Bytes on the line while typing, as a caller on a slow link pays for them.
// Each key is typed only once the editor has answered the one before, as a
// person types, so that no update is merged with the next.
//
// - A scripted session of 1000 keys (typing, Enter, cursor moves, deleting)
//   with Scrivlet over a caller's socket.
// - One paragraph of about 1200 characters of ordinary words, wrapped at 79
//   in an 80x24 screen: Scrivlet over a caller's socket beside vim (tw=79)
//   and nano (--breaklonglines --fill=79) in an 80x24 pseudo-terminal with
//   TERM=ansi, when those are installed.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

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

std::string scratch_dir() {
    fs::path dir = fs::temp_directory_path() / ("scrivlet-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    return dir.string();
}

// Scrivlet as a board starts it, with the caller on a socket.
Editor start_scrivlet(const std::string& dir) {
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
        execl(SCRIVLET_PROGRAM, "scrivlet", message.c_str(), "80", "24", "9999", "-nolocal", handle.c_str(),
              ("-dir:" + dir).c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pair[1]);
    e.fd = pair[0];
    e.drain(500); // the first screen
    return e;
}

// Another editor in an 80x24 pseudo-terminal of type "ansi".
Editor start_in_pty(const std::vector<std::string>& command) {
    Editor e;
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 24;
    e.pid = forkpty(&e.fd, nullptr, nullptr, &size);
    if (e.pid == 0) {
        setenv("TERM", "ansi", 1);
        std::vector<char*> argv;
        std::vector<std::string> copies = command;
        for (std::string& part : copies) argv.push_back(part.data());
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    e.drain(500);
    return e;
}

bool installed(const char* program) {
    for (const char* dir : {"/usr/bin/", "/bin/", "/usr/local/bin/"}) {
        if (access((std::string(dir) + program).c_str(), X_OK) == 0) return true;
    }
    return false;
}

// About 1200 characters of ordinary prose, one paragraph.
std::string paragraph() {
    static const char* const words[] = {"the", "board", "meeting", "is", "on", "Friday", "evening", "and", "everyone",
                                        "who", "wants", "to", "help", "with", "the", "new", "message", "areas",
                                        "should", "bring", "ideas", "for", "better", "names,", "because", "we",
                                        "have", "far", "too", "many", "of", "them", "already."};
    std::string text;
    for (size_t i = 0; text.size() < 1200; ++i) {
        text += words[i % (sizeof words / sizeof words[0])];
        text += ' ';
    }
    text.pop_back();
    return text;
}

void type_text(Editor& e, const std::string& text) {
    for (char c : text) e.key(std::string(1, c));
}

void report(benchmark::State& state, const Editor& e, size_t keys) {
    state.counters["bytes"] = static_cast<double>(e.received);
    state.counters["keys"] = static_cast<double>(keys);
    state.counters["bytes_per_key"] = static_cast<double>(e.received) / static_cast<double>(keys);
}

void BM_ParagraphScrivlet(benchmark::State& state) {
    const std::string text = paragraph();
    for (auto _ : state) {
        std::string dir = scratch_dir();
        Editor e = start_scrivlet(dir);
        type_text(e, text);
        report(state, e, text.size());
        e.stop();
        fs::remove_all(dir);
    }
}
BENCHMARK(BM_ParagraphScrivlet)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ParagraphVim(benchmark::State& state) {
    if (!installed("vim")) {
        state.SkipWithError("vim is not installed");
        return;
    }
    const std::string text = paragraph();
    for (auto _ : state) {
        std::string dir = scratch_dir();
        Editor e = start_in_pty({"vim", "-u", "NONE", "-i", "NONE", "-N", "-n", "-c", "set tw=79", "-c", "startinsert",
                                 dir + "/vim.txt"});
        type_text(e, text);
        report(state, e, text.size());
        e.stop();
        fs::remove_all(dir);
    }
}
BENCHMARK(BM_ParagraphVim)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ParagraphNano(benchmark::State& state) {
    if (!installed("nano")) {
        state.SkipWithError("nano is not installed");
        return;
    }
    const std::string text = paragraph();
    for (auto _ : state) {
        std::string dir = scratch_dir();
        Editor e = start_in_pty({"nano", "--ignorercfiles", "--breaklonglines", "--fill=79", dir + "/nano.txt"});
        type_text(e, text);
        report(state, e, text.size());
        e.stop();
        fs::remove_all(dir);
    }
}
BENCHMARK(BM_ParagraphNano)->Iterations(1)->Unit(benchmark::kMillisecond);

// A session of 1000 keys: paragraphs typed, new lines, moves up and down
// and along the line, backspaces.
void BM_ScriptedSession1000Keys(benchmark::State& state) {
    std::vector<std::string> keys;
    const std::string words = paragraph();
    size_t next = 0;
    while (keys.size() < 1000) {
        for (int i = 0; i < 60 && keys.size() < 1000; ++i) keys.push_back(std::string(1, words[next++ % words.size()]));
        for (const char* k : {"\r", "\x1b[A", "\x1b[D", "\x1b[D", "\x08", "x", "\x1b[B", "\x1b[C"}) {
            if (keys.size() < 1000) keys.push_back(k);
        }
    }
    for (auto _ : state) {
        std::string dir = scratch_dir();
        Editor e = start_scrivlet(dir);
        for (const std::string& k : keys) e.key(k);
        report(state, e, keys.size());
        e.stop();
        fs::remove_all(dir);
    }
}
BENCHMARK(BM_ScriptedSession1000Keys)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
