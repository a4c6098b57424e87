// How often the spell checker's suggestions hold the word the caller meant,
// over a public list of common misspellings: Debian's codespell package
// ships one, "misspelling->correction" a line (the file named by
// SCRIVLET_MISSPELLINGS, or codespell's own).  The pairs kept have one
// correction, which the shipped word list (DICT/SCRIVLET.DIC beside the
// built editor) knows, and a misspelling the checker would stop at; they
// are split by how many edits (a swap of neighbours counting as one) lie
// between the two.  For each group: top1 (the first suggestion is the
// correction), top3 and found (it is among the suggestions), in per cent,
// for the plain search order and for SPELLRANK.
//
// When hunspell with en_US is installed (packages hunspell, hunspell-en-us)
// it gets every SCRIVLET_HUNSPELL_STEP-th pair (default 10: it needs some
// 35 ms a word), and the editor's ranked search the same pairs, both timed
// in CPU time with the dictionary load included.
//
//   build/bench/bench/bench_suggestions
//
// (SCRIVLET_PAIRS_STEP=n takes only every n-th line of the list.)
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "aids/spell.h"

namespace {

struct Pair {
    std::string typo;
    std::string meant; // lower case
    int edits;
};

std::string lower(std::string s) {
    for (char& c : s) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
    return s;
}

// Edits between two words: insertions, deletions, substitutions and swaps
// of neighbours.
int edit_distance(const std::string& a, const std::string& b) {
    const size_t n = a.size(), m = b.size();
    std::vector<std::vector<int>> d(n + 1, std::vector<int>(m + 1));
    for (size_t i = 0; i <= n; ++i) d[i][0] = static_cast<int>(i);
    for (size_t j = 0; j <= m; ++j) d[0][j] = static_cast<int>(j);
    for (size_t i = 1; i <= n; ++i) {
        for (size_t j = 1; j <= m; ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] != b[j - 1])});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[n][m];
}

const WordTable& shipped_table() {
    static WordTable table = [] {
        WordTable t;
        load_dictionary_file(t, SCRIVLET_DICTIONARY);
        return t;
    }();
    return table;
}

const std::vector<Pair>& pairs() {
    static std::vector<Pair> all = [] {
        std::vector<Pair> out;
        const char* env = std::getenv("SCRIVLET_MISSPELLINGS");
        std::ifstream in(env != nullptr ? env : "/usr/lib/python3/dist-packages/codespell_lib/data/dictionary.txt");
        const WordTable& table = shipped_table();
        const char* every = std::getenv("SCRIVLET_PAIRS_STEP");
        const long step = std::max(1, every != nullptr ? std::atoi(every) : 1);
        long index = 0;
        for (std::string line; std::getline(in, line);) {
            if (index++ % step != 0) continue;
            const size_t arrow = line.find("->");
            if (arrow == std::string::npos) continue;
            std::string typo = line.substr(0, arrow);
            std::string meant = line.substr(arrow + 2);
            while (!meant.empty() && (meant.back() == ',' || meant.back() == ' ' || meant.back() == '\r')) meant.pop_back();
            if (meant.find(',') != std::string::npos || meant.empty() || typo.empty()) continue;
            if (typo.size() > static_cast<size_t>(kCheckedWordMax)) continue;
            if (!std::all_of(typo.begin(), typo.end(), [](char c) {
                    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '\'';
                })) {
                continue;
            }
            if (!table.word_table_has(meant) || spell_word_known(table, {}, typo)) continue;
            const int edits = edit_distance(lower(typo), lower(meant));
            if (edits == 1 || edits == 2) out.push_back(Pair{typo, lower(meant), edits});
        }
        return out;
    }();
    return all;
}

struct Rates {
    long count = 0, top1 = 0, top3 = 0, found = 0;
    void add(const std::vector<std::string>& suggestions, const std::string& meant) {
        ++count;
        for (size_t i = 0; i < suggestions.size(); ++i) {
            if (lower(suggestions[i]) != meant) continue;
            top1 += i == 0;
            top3 += i < 3;
            ++found;
            break;
        }
    }
    void report(benchmark::State& state) const {
        auto per_cent = [&](long n) { return count == 0 ? 0.0 : 100.0 * static_cast<double>(n) / static_cast<double>(count); };
        state.counters["pairs"] = static_cast<double>(count);
        state.counters["top1_%"] = per_cent(top1);
        state.counters["top3_%"] = per_cent(top3);
        state.counters["found_%"] = per_cent(found);
    }
};

void rates(benchmark::State& state, bool ranked, int edits) {
    const WordTable& table = shipped_table();
    if (table.empty() || pairs().empty()) {
        state.SkipWithError("no word list or no misspellings (build DICT/SCRIVLET.DIC; install codespell)");
        return;
    }
    Rates r;
    for (auto _ : state) {
        r = Rates{};
        for (const Pair& p : pairs()) {
            if (p.edits != edits) continue;
            r.add(ranked ? spell_suggestions_ranked(table, p.typo) : spell_suggestions(table, p.typo), p.meant);
        }
    }
    r.report(state);
}

void BM_PlainOneEdit(benchmark::State& state) { rates(state, false, 1); }
void BM_PlainTwoEdits(benchmark::State& state) { rates(state, false, 2); }
void BM_RankedOneEdit(benchmark::State& state) { rates(state, true, 1); }
void BM_RankedTwoEdits(benchmark::State& state) { rates(state, true, 2); }
BENCHMARK(BM_PlainOneEdit)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainTwoEdits)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RankedOneEdit)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RankedTwoEdits)->Iterations(1)->Unit(benchmark::kMillisecond);

// The pairs hunspell gets: every step-th.
std::vector<Pair> sample() {
    const char* env = std::getenv("SCRIVLET_HUNSPELL_STEP");
    const size_t step = std::max(1, env != nullptr ? std::atoi(env) : 10);
    std::vector<Pair> out;
    for (size_t i = 0; i < pairs().size(); i += step) out.push_back(pairs()[i]);
    return out;
}

double cpu_seconds(int who) {
    rusage u{};
    getrusage(who, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The ranked search over the sample, the word list's load included, and
// hunspell over the same words in one run: rates for both, the CPU seconds
// of each and how many times faster the editor is.
void BM_BesideHunspell(benchmark::State& state) {
    if (std::system("command -v hunspell >/dev/null 2>&1 && test -f /usr/share/hunspell/en_US.dic") != 0) {
        state.SkipWithError("hunspell with en_US is not installed (packages hunspell, hunspell-en-us)");
        return;
    }
    const std::vector<Pair> words = sample();
    if (words.empty()) {
        state.SkipWithError("no misspellings (install codespell)");
        return;
    }
    const std::string input =
        (std::filesystem::temp_directory_path() / ("scrivlet-hunspell-" + std::to_string(getpid()))).string();
    {
        std::ofstream out(input);
        // "^" makes hunspell take the rest of the line as text, whatever it starts with.
        for (const Pair& p : words) out << '^' << p.typo << '\n';
    }
    Rates ours[3], theirs[3];
    double our_seconds = 0, their_seconds = 0;
    for (auto _ : state) {
        const double start = static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
        WordTable table;
        load_dictionary_file(table, SCRIVLET_DICTIONARY);
        for (int k = 0; k < 3; ++k) ours[k] = Rates{};
        for (const Pair& p : words) ours[p.edits].add(spell_suggestions_ranked(table, p.typo), p.meant);
        our_seconds = static_cast<double>(std::clock()) / CLOCKS_PER_SEC - start;

        const double before = cpu_seconds(RUSAGE_CHILDREN);
        FILE* out = popen(("hunspell -a -d en_US < '" + input + "'").c_str(), "r");
        if (out == nullptr) {
            state.SkipWithError("hunspell could not be started");
            break;
        }
        for (int k = 0; k < 3; ++k) theirs[k] = Rates{};
        char line[65536];
        if (std::fgets(line, sizeof line, out) == nullptr) line[0] = '\0'; // the banner
        size_t next = 0;
        std::vector<std::string> suggestions;
        bool answered = false;
        while (std::fgets(line, sizeof line, out) != nullptr) {
            std::string l(line);
            while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
            if (l.empty()) {
                // The end of one word's answer.
                if (answered && next < words.size()) {
                    theirs[words[next].edits].add(suggestions, words[next].meant);
                    ++next;
                }
                suggestions.clear();
                answered = false;
                continue;
            }
            answered = true;
            if (l[0] != '&') continue;
            const size_t colon = l.find(": ");
            for (size_t at = colon + 2; colon != std::string::npos && at < l.size();) {
                size_t end = l.find(", ", at);
                if (end == std::string::npos) end = l.size();
                suggestions.push_back(l.substr(at, end - at));
                at = end + 2;
            }
        }
        pclose(out);
        their_seconds = cpu_seconds(RUSAGE_CHILDREN) - before;
    }
    std::filesystem::remove(input);
    auto per_cent = [](long n, long of) { return of == 0 ? 0.0 : 100.0 * static_cast<double>(n) / static_cast<double>(of); };
    state.counters["pairs"] = static_cast<double>(words.size());
    state.counters["ours_top1_1edit_%"] = per_cent(ours[1].top1, ours[1].count);
    state.counters["ours_top3_1edit_%"] = per_cent(ours[1].top3, ours[1].count);
    state.counters["ours_found_2edits_%"] = per_cent(ours[2].found, ours[2].count);
    state.counters["hunspell_top1_1edit_%"] = per_cent(theirs[1].top1, theirs[1].count);
    state.counters["hunspell_top3_1edit_%"] = per_cent(theirs[1].top3, theirs[1].count);
    state.counters["hunspell_found_2edits_%"] = per_cent(theirs[2].found, theirs[2].count);
    state.counters["ours_cpu_s"] = our_seconds;
    state.counters["hunspell_cpu_s"] = their_seconds;
    state.counters["times_faster"] = our_seconds > 0 ? their_seconds / our_seconds : 0;
}
BENCHMARK(BM_BesideHunspell)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
