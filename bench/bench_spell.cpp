// The spell checker's two costs a caller waits for: reading the whole word
// list at the first check, and the suggestion search.  The 100 misspellings
// (bench/spell_misspellings.txt, words of 5 to 10 letters with one or two
// typing slips) are the same ones given to `hunspell -a -d en_US` for the
// comparison; the word list is Debian's wamerican list, or the file named
// by SCRIVLET_WORD_LIST.
#include <benchmark/benchmark.h>

#include <cstdlib>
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
BENCHMARK(BM_Suggest100WithLoad)->Unit(benchmark::kMillisecond);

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

} // namespace
