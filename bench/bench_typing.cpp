// Bytes on the line while typing, as a caller on a slow link pays for them.
// Each key is typed only once the editor has answered the one before, as a
// person types, so that no update is merged with the next.
//
// - A scripted session of 1000 keys (typing, Enter, cursor moves, deleting)
//   with Scrivlet over a caller's socket.
// - One paragraph of about 1200 characters of ordinary words, wrapped at 79
//   in an 80x24 screen: Scrivlet over a caller's socket beside vim (tw=79)
//   and nano (--breaklonglines --fill=79) in an 80x24 pseudo-terminal with
//   TERM=ansi, when those are installed; and both builds, Scrivlet and the
//   DOS program (scrivlet-dos, the caller on COM1), for the same keys with
//   ANSIEXT off and on, with the DOS program's bytes for each of the
//   editor's.  The DOS program's clock shows seconds and sends its changed
//   digit once a second while keys come, so its run's seconds are given too.
// - A mixed editing session on a 200-line message (typing at line ends,
//   typing and deleting in the middle of lines, new and deleted lines,
//   paging through the whole message): Scrivlet and the DOS program with
//   ANSIEXT off and on, vim and nano, each driven with its own keys for the
//   same moves.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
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

// The settings line both builds read ANSIEXT from.
std::string ansiext_line(bool on) { return on ? "ANSIEXT: [Y]\r\n" : "ANSIEXT: [N]\r\n"; }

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

// The editor from a program directory of its own below dir, whose
// DEFAULT.DEF switches ANSIEXT on or off; returns the program's path.
std::string scrivlet_with(const std::string& dir, bool ansiext) {
    fs::create_directories(dir + "/program/CONFIG");
    fs::copy_file(SCRIVLET_PROGRAM, dir + "/program/scrivlet", fs::copy_options::overwrite_existing);
    std::ofstream settings(dir + "/program/CONFIG/DEFAULT.DEF", std::ios::binary);
    settings << ansiext_line(ansiext);
    return dir + "/program/scrivlet";
}

// The same paragraph typed into both builds, the editor and then the DOS
// program (its line-copy update through the colour layer instead of the
// cell renderer), with ANSIEXT as the argument says.  With `ms` 0 each key
// goes after the answer to the one before; otherwise one key every `ms`
// milliseconds, as a client sends what a caller types or pastes without
// waiting for the echo.  How many seconds the typing takes decides how many
// the DOS program's seconds clock shows.
void BM_ParagraphBothBuilds(benchmark::State& state) {
    const bool ansiext = state.range(0) != 0;
    const std::chrono::milliseconds gap(state.range(1));
    const std::string text = typing_paragraph();
    const auto type = [&](Editor& e) {
        if (gap.count() == 0) {
            type_text(e, text);
        } else {
            e.type_paced(text, gap);
        }
    };
    for (auto _ : state) {
        std::string dir = scratch_dir();
        Editor editor = start_scrivlet(dir, scrivlet_with(dir, ansiext));
        type(editor);
        editor.stop();
        const auto start = std::chrono::steady_clock::now();
        Editor dos = bench_editor::start_scrivlet_dos(dir, ansiext_line(ansiext));
        type(dos);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        dos.stop();
        state.counters["keys"] = static_cast<double>(text.size());
        state.counters["scrivlet_bytes"] = static_cast<double>(editor.received);
        state.counters["dos_bytes"] = static_cast<double>(dos.received);
        state.counters["dos_per_scrivlet"] = static_cast<double>(dos.received) / static_cast<double>(editor.received);
        state.counters["dos_seconds"] = took.count();
        fs::remove_all(dir);
    }
}
BENCHMARK(BM_ParagraphBothBuilds)
    ->ArgNames({"ansiext", "ms"})
    ->ArgsProduct({{0, 1}, {0, 5}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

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

// ---------------------------------------------------------------- mixed editing

// One editor's keys for the moves of the mixed session.  vim types in
// insert mode and reaches its normal-mode commands through Ctrl-O; the
// "ansi" terminal description has no End, Page or Delete keys, so vim and
// nano get their own control keys for those.
struct MoveKeys {
    std::string home, end, up, down, right, del, backspace, enter, delete_line, page_down, page_up;
};
const MoveKeys kScrivletKeys{"\x1b[H", "\x1b[K", "\x1b[A", "\x1b[B", "\x1b[C", "\x7f",
                             "\x08", "\r", "\x19", "\x02", "\x14"};
const MoveKeys kVimKeys{"\x1b[H", "\x0f$", "\x1b[A", "\x1b[B", "\x1b[C", "\x0fx",
                        "\x08", "\r", "\x0f" "dd", "\x0f\x06", "\x0f\x02"};
const MoveKeys kNanoKeys{"\x01", "\x05", "\x1b[A", "\x1b[B", "\x1b[C", "\x04", "\x08", "\r", "\x0b", "\x16", "\x19"};

// 200 lines of prose, each well inside 79 columns even after the session
// has added to it, so that no editor wraps.
std::string long_message() {
    const std::string words = typing_paragraph();
    std::string text;
    size_t at = 0;
    for (int line = 0; line < 200; ++line) {
        size_t length = 40 + static_cast<size_t>(line * 7 % 15);
        std::string piece = words.substr(at % (words.size() - 60), length);
        while (!piece.empty() && piece.back() == ' ') piece.pop_back();
        text += piece + "\r\n";
        at += length + 3;
    }
    return text;
}

// The same moves for every editor: five rounds of typing at the ends of
// three lines, typing and deleting in the middle of one, a new line typed
// above another, two lines deleted and two pages down; then pages up and
// down through the whole message.
std::vector<std::string> mixed_session(const MoveKeys& k) {
    std::vector<std::string> keys;
    auto type = [&](const std::string& text) {
        for (char c : text) keys.emplace_back(1, c);
    };
    for (int round = 0; round < 5; ++round) {
        for (int i = 0; i < 3; ++i) {
            keys.push_back(k.end);
            type(" and then some more.");
            keys.push_back(k.down);
        }
        keys.push_back(k.home);
        for (int i = 0; i < 12; ++i) keys.push_back(k.right);
        type("really ");
        for (int i = 0; i < 4; ++i) keys.push_back(k.del);
        for (int i = 0; i < 2; ++i) keys.push_back(k.backspace);
        keys.push_back(k.down);
        keys.push_back(k.home);
        keys.push_back(k.enter);
        keys.push_back(k.up);
        type("A new line typed here.");
        keys.push_back(k.down);
        keys.push_back(k.delete_line);
        keys.push_back(k.delete_line);
        keys.push_back(k.page_down);
        keys.push_back(k.page_down);
    }
    for (int i = 0; i < 8; ++i) keys.push_back(k.page_up);
    for (int i = 0; i < 10; ++i) keys.push_back(k.page_down);
    return keys;
}

// Scrivlet from a program directory of its own, whose DEFAULT.DEF switches
// ANSIEXT on or off, or the DOS program likewise (its key file binds the
// same keys).
void mixed_scrivlet(benchmark::State& state, bool ansiext, bool dos) {
    const std::vector<std::string> keys = mixed_session(kScrivletKeys);
    for (auto _ : state) {
        std::string dir = scratch_dir();
        {
            std::ofstream message(dir + "/MSGTMP", std::ios::binary);
            message << long_message();
        }
        Editor e = dos ? bench_editor::start_scrivlet_dos(dir, ansiext_line(ansiext))
                       : start_scrivlet(dir, scrivlet_with(dir, ansiext));
        e.key(std::string("\0\x77", 2)); // top of the message, where the others start
        e.received = 0;
        for (const std::string& k : keys) e.key(k);
        report(state, e, keys.size());
        e.stop();
        fs::remove_all(dir);
    }
}

void BM_MixedScrivletPlain(benchmark::State& state) { mixed_scrivlet(state, false, false); }
BENCHMARK(BM_MixedScrivletPlain)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_MixedScrivletAnsiExt(benchmark::State& state) { mixed_scrivlet(state, true, false); }
BENCHMARK(BM_MixedScrivletAnsiExt)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_MixedScrivletDos(benchmark::State& state) { mixed_scrivlet(state, state.range(0) != 0, true); }
BENCHMARK(BM_MixedScrivletDos)->ArgName("ansiext")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

void mixed_other(benchmark::State& state, const char* program, const MoveKeys& move_keys,
                 const std::vector<std::string>& command) {
    if (!installed(program)) {
        state.SkipWithError((std::string(program) + " is not installed").c_str());
        return;
    }
    const std::vector<std::string> keys = mixed_session(move_keys);
    for (auto _ : state) {
        std::string dir = scratch_dir();
        {
            std::ofstream message(dir + "/message.txt", std::ios::binary);
            std::string text = long_message();
            // Plain line ends, as these editors write them.
            text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
            message << text;
        }
        std::vector<std::string> full = command;
        full.push_back(dir + "/message.txt");
        Editor e = start_in_pty(full);
        e.received = 0;
        for (const std::string& k : keys) e.key(k);
        report(state, e, keys.size());
        e.stop();
        fs::remove_all(dir);
    }
}

void BM_MixedVim(benchmark::State& state) {
    mixed_other(state, "vim", kVimKeys,
                {"vim", "-u", "NONE", "-i", "NONE", "-N", "-n", "-c", "set backspace=indent,eol,start", "-c",
                 "startinsert"});
}
BENCHMARK(BM_MixedVim)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_MixedNano(benchmark::State& state) {
    mixed_other(state, "nano", kNanoKeys, {"nano", "--ignorercfiles"});
}
BENCHMARK(BM_MixedNano)->Iterations(1)->Unit(benchmark::kMillisecond);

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
