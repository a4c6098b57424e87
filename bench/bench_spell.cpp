// The spell checker's two costs a caller waits for: reading the whole word
// list at the first check, and the suggestion search.  The 100 misspellings
// (bench/spell_misspellings.txt, words of 5 to 10 letters with one or two
// typing slips) are the same ones given to `hunspell -a -d en_US` in one run
// beside them; the word list is Debian's wamerican list, or the file named
// by SCRIVLET_WORD_LIST.  Last, the memory a caller's check costs: the peak
// resident size of a real editor process once its word list is loaded, and
// once it has listed the suggestions for a word.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "aids/spell.h"
#include "bench/editor_process.h"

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

// The built editor, with DICT/SCRIVLET.DIC beside it, as a caller on a
// socket checks a one-line message: the peak before the check, and once
// the checker has stopped at the first unknown word.
void BM_EditorPeakRss(benchmark::State& state) {
    const std::string dir = bench_editor::scratch_dir();
    std::ofstream(dir + "/MSGTMP", std::ios::binary) << "";
    for (auto _ : state) {
        bench_editor::Editor editor = bench_editor::start_scrivlet(dir);  // its first screen read
        const long before = peak_rss_kb(editor.pid);
        const std::string keys = "Thsi is a tset\r/CHECK\r";
        const bool checked = write(editor.fd, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size()) &&
                             editor.wait_for("A=Add");
        const long after = peak_rss_kb(editor.pid);
        // The suggestions for it (SPELLRANK is on in the shipped settings).
        const bool suggested = checked && write(editor.fd, "S", 1) == 1 && editor.wait_for("Which Spelling");
        const long suggesting = peak_rss_kb(editor.pid);
        editor.stop();
        if (!checked || !suggested) {
            state.SkipWithError("the editor did not reach the spell checker (is DICT/SCRIVLET.DIC built?)");
            break;
        }
        state.counters["peak_rss_kb_before_check"] = static_cast<double>(before);
        state.counters["peak_rss_kb_list_loaded"] = static_cast<double>(after);
        state.counters["peak_rss_kb_suggestions_shown"] = static_cast<double>(suggesting);
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_EditorPeakRss)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
