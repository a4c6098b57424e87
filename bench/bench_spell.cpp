// The spell checker's two costs a caller waits for: reading the whole word
// list at the first check, and the suggestion search.  The 100 misspellings
// (bench/spell_misspellings.txt, words of 5 to 10 letters with one or two
// typing slips) are the same ones given to `hunspell -a -d en_US` in one run
// beside them; the word list is Debian's wamerican list, or the file named
// by SCRIVLET_WORD_LIST.  Last, the memory a caller's check costs: the peak
// resident size of a real editor process once its word list is loaded.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "aids/spell.h"

namespace {

std::string word_list() {
    const char* path = std::getenv("SCRIVLET_WORD_LIST");
    return path != nullptr ? path : "/usr/share/dict/american-english";
}

std::vector<std::string> misspellings() {
    std::vector<std::string> words;
    std::ifstream in(SCRIVLET_SOURCE_DIR "/bench/spell_misspellings.txt");
    for (std::string w; std::getline(in, w);) {
        if (!w.empty()) words.push_back(w);
    }
    return words;
}

void BM_LoadWordList(benchmark::State& state) {
    const std::string path = word_list();
    size_t bytes = 0;
    for (auto _ : state) {
        WordTable table;
        if (load_dictionary_file(table, path.c_str()) <= 0) {
            state.SkipWithError("the word list is missing");
            return;
        }
        benchmark::DoNotOptimize(table.count());
        state.counters["words"] = table.count();
        bytes = table.memory_bytes();
    }
    state.counters["table_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_LoadWordList)->Unit(benchmark::kMillisecond);

// What one run of hunspell over the 100 words does: load, then suggest.
void BM_Suggest100WithLoad(benchmark::State& state) {
    const std::string path = word_list();
    const std::vector<std::string> words = misspellings();
    if (words.size() != 100) {
        state.SkipWithError("bench/spell_misspellings.txt must hold 100 words");
        return;
    }
    size_t found = 0;
    for (auto _ : state) {
        WordTable table;
        if (load_dictionary_file(table, path.c_str()) <= 0) {
            state.SkipWithError("the word list is missing");
            return;
        }
        found = 0;
        for (const std::string& w : words) found += spell_suggestions(table, w).size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["suggestions"] = static_cast<double>(found);
}
BENCHMARK(BM_Suggest100WithLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same 100 words through hunspell, process start and dictionary load
// included, as one run of `hunspell -a -d en_US`.
void BM_Hunspell100(benchmark::State& state) {
    if (std::system("command -v hunspell >/dev/null 2>&1 && test -f /usr/share/hunspell/en_US.dic") != 0) {
        state.SkipWithError("hunspell with en_US is not installed (packages hunspell, hunspell-en-us)");
        return;
    }
    const std::string words = SCRIVLET_SOURCE_DIR "/bench/spell_misspellings.txt";
    const std::string command = "hunspell -a -d en_US < '" + words + "'";
    size_t suggested = 0;
    for (auto _ : state) {
        FILE* out = popen(command.c_str(), "r");
        if (out == nullptr) {
            state.SkipWithError("hunspell could not be started");
            return;
        }
        suggested = 0;
        char line[4096];
        while (std::fgets(line, sizeof line, out) != nullptr) suggested += line[0] == '&';
        pclose(out);
    }
    state.counters["words_with_suggestions"] = static_cast<double>(suggested);
}
BENCHMARK(BM_Hunspell100)->Unit(benchmark::kMillisecond)->UseRealTime();

// The search alone, per misspelt word.
void BM_SuggestOne(benchmark::State& state) {
    WordTable table;
    if (load_dictionary_file(table, word_list().c_str()) <= 0) {
        state.SkipWithError("the word list is missing");
        return;
    }
    const std::vector<std::string> words = misspellings();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(spell_suggestions(table, words[i % words.size()]));
        ++i;
    }
}
BENCHMARK(BM_SuggestOne)->Unit(benchmark::kMicrosecond);

// Peak resident memory of an editor process, in kB, from /proc.
long peak_rss_kb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return -1;
}

// Reads what the editor sends until `text` has come, or 10 s of silence.
bool wait_for(int fd, const std::string& text) {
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

// The built editor, with DICT/SCRIVLET.DIC beside it, as a caller on a
// socket checks a one-line message: the peak before the check, and once
// the checker has stopped at the first unknown word.
void BM_EditorPeakRss(benchmark::State& state) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("scrivlet-bench-spell-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string message = (dir / "MSGTMP").string();
    std::ofstream(message, std::ios::binary) << "";
    for (auto _ : state) {
        int pair[2];
        if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) break;
        fcntl(pair[0], F_SETFD, FD_CLOEXEC);
        const std::string handle = "-h:" + std::to_string(pair[1]);
        pid_t pid = fork();
        if (pid == 0) {
            int null_fd = open("/dev/null", O_RDWR);
            dup2(null_fd, 0);
            dup2(null_fd, 1);
            dup2(null_fd, 2);
            execl(SCRIVLET_PROGRAM, "scrivlet", message.c_str(), "80", "24", "200", "-nolocal", handle.c_str(),
                  ("-dir:" + dir.string()).c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(pair[1]);
        const bool started = wait_for(pair[0], "Max Lines");
        const long before = peak_rss_kb(pid);
        const std::string keys = "Thsi is a tset\r/CHECK\r";
        bool checked = started && write(pair[0], keys.data(), keys.size()) == static_cast<ssize_t>(keys.size()) &&
                       wait_for(pair[0], "A=Add");
        const long after = peak_rss_kb(pid);
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        close(pair[0]);
        if (!checked) {
            state.SkipWithError("the editor did not reach the spell checker (is DICT/SCRIVLET.DIC built?)");
            break;
        }
        state.counters["peak_rss_kb_before_check"] = static_cast<double>(before);
        state.counters["peak_rss_kb_list_loaded"] = static_cast<double>(after);
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_EditorPeakRss)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
