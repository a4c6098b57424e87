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

#include "bench/editor_process.h"
#include "bench/typing_text.h"

namespace {

namespace fs = std::filesystem;
using bench_editor::Editor;
using bench_editor::scratch_dir;
using bench_editor::start_scrivlet;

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

void type_text(Editor& e, const std::string& text) {
    for (char c : text) e.key(std::string(1, c));
}

void report(benchmark::State& state, const Editor& e, size_t keys) {
    state.counters["bytes"] = static_cast<double>(e.received);
    state.counters["keys"] = static_cast<double>(keys);
    state.counters["bytes_per_key"] = static_cast<double>(e.received) / static_cast<double>(keys);
}

void BM_ParagraphScrivlet(benchmark::State& state) {
    const std::string text = typing_paragraph();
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
    const std::string text = typing_paragraph();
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
    const std::string text = typing_paragraph();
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
    const std::string words = typing_paragraph();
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
