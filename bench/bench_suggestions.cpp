// How often the spell checker's suggestions hold the word the caller meant,
// and at what cost, beside GNU aspell and hunspell over the same words.
//
// The words come from a public list of common misspellings: Debian's
// codespell package ships one, "misspelling->correction" a line (the file
// named by SCRIVLET_MISSPELLINGS, or codespell's own).  It is the list the
// ranking was tuned on; SCRIVLET_HELDOUT may name another list of the same
// form that it never saw (its misspellings that codespell's list holds are
// left out), reported on its own.  The pairs kept have one correction,
// which the shipped word list (DICT/SCRIVLET.DIC beside the built editor)
// knows, and a misspelling the checker would stop at; they are split into
// one edit and two or more edits (a swap of neighbours counting as one)
// between the two.  For each group: top1 (the first suggestion is the
// correction), top3 and found (it is among the suggestions), in per cent.
//
// BM_Plain and BM_Ranked: the plain search order and SPELLRANK.
// BM_BesideAspellAndHunspell: SPELLRANK, `aspell -a --lang=en_US` (its
// default suggestion mode; packages aspell, aspell-en) over every pair and
// `hunspell -a -d en_US` (packages hunspell, hunspell-en-us) over every
// SCRIVLET_HUNSPELL_STEP-th pair (default 10: it needs some 40 ms a word),
// each timed in CPU time with its dictionary load, the editor again over
// hunspell's pairs; a checker that is not installed is skipped.
//
//   build/bench/bench/bench_suggestions
//
// (SCRIVLET_PAIRS_STEP=n takes only every n-th line of the lists.)
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "aids/spell.h"

namespace {

struct Pair {
    std::string typo;
    std::string meant; // lower case
    int edits;         // 1, or 2 for two or more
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

const char* tuning_list() {
    const char* env = std::getenv("SCRIVLET_MISSPELLINGS");
    return env != nullptr ? env : "/usr/lib/python3/dist-packages/codespell_lib/data/dictionary.txt";
}

// The pairs of a list; `unseen`: without the misspellings of the tuning list.
std::vector<Pair> read_pairs(const char* path, bool unseen) {
    std::set<std::string> tuned;
    if (unseen) {
        std::ifstream in(tuning_list());
        for (std::string line; std::getline(in, line);) {
            const size_t arrow = line.find("->");
            if (arrow != std::string::npos) tuned.insert(lower(line.substr(0, arrow)));
        }
    }
    std::vector<Pair> out;
    std::ifstream in(path);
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
        if (typo.size() > static_cast<size_t>(kCheckedWordMax) || tuned.count(lower(typo)) != 0) continue;
        if (!std::all_of(typo.begin(), typo.end(), [](char c) {
                return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '\'';
            })) {
            continue;
        }
        if (!table.word_table_has(meant) || spell_word_known(table, {}, typo)) continue;
        const int edits = edit_distance(lower(typo), lower(meant));
        if (edits >= 1) out.push_back(Pair{typo, lower(meant), std::min(edits, 2)});
    }
    return out;
}

const std::vector<Pair>& tuning_pairs() {
    static const std::vector<Pair> pairs = read_pairs(tuning_list(), false);
    return pairs;
}

const std::vector<Pair>& heldout_pairs() {
    static const std::vector<Pair> pairs = [] {
        const char* env = std::getenv("SCRIVLET_HELDOUT");
        return env != nullptr ? read_pairs(env, true) : std::vector<Pair>{};
    }();
    return pairs;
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
};

// The rates of one checker over a list: [1] one edit, [2] two or more.
struct Results {
    Rates groups[3];
    double cpu_seconds = 0;
    void add(const Pair& p, const std::vector<std::string>& suggestions) { groups[p.edits].add(suggestions, p.meant); }
    void report(benchmark::State& state, const std::string& who) const {
        auto per_cent = [](long n, long of) { return of == 0 ? 0.0 : 100.0 * static_cast<double>(n) / static_cast<double>(of); };
        const Rates& one = groups[1];
        const Rates& deep = groups[2];
        state.counters[who + "_top1_%"] = per_cent(one.top1 + deep.top1, one.count + deep.count);
        state.counters[who + "_1edit_top1_%"] = per_cent(one.top1, one.count);
        state.counters[who + "_1edit_top3_%"] = per_cent(one.top3, one.count);
        state.counters[who + "_1edit_found_%"] = per_cent(one.found, one.count);
        state.counters[who + "_2edits_top1_%"] = per_cent(deep.top1, deep.count);
        state.counters[who + "_2edits_top3_%"] = per_cent(deep.top3, deep.count);
        state.counters[who + "_2edits_found_%"] = per_cent(deep.found, deep.count);
        if (cpu_seconds > 0) state.counters[who + "_cpu_s"] = cpu_seconds;
    }
};

double cpu_seconds(int who) {
    rusage u{};
    getrusage(who, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The editor's search over the pairs, its word list loaded first, in CPU time.
Results ours(const std::vector<Pair>& pairs, bool ranked) {
    Results r;
    const double start = cpu_seconds(RUSAGE_SELF);
    WordTable table;
    load_dictionary_file(table, SCRIVLET_DICTIONARY);
    for (const Pair& p : pairs) r.add(p, ranked ? spell_suggestions_ranked(table, p.typo) : spell_suggestions(table, p.typo));
    r.cpu_seconds = cpu_seconds(RUSAGE_SELF) - start;
    return r;
}

// One run of an ispell-like checker (`command` reads the words from the
// file named last) over the pairs: its suggestions for each, and its CPU
// time, process start and dictionary load included.  False when it could
// not be run.
bool peer(const std::string& command, const std::vector<Pair>& pairs, Results& r) {
    const std::string input =
        (std::filesystem::temp_directory_path() / ("scrivlet-peer-" + std::to_string(getpid()))).string();
    {
        std::ofstream out(input);
        // "^" makes the checker take the rest of the line as text, whatever it starts with.
        for (const Pair& p : pairs) out << '^' << p.typo << '\n';
    }
    const double before = cpu_seconds(RUSAGE_CHILDREN);
    FILE* out = popen((command + " < '" + input + "'").c_str(), "r");
    if (out == nullptr) {
        std::filesystem::remove(input);
        return false;
    }
    std::vector<char> line(1 << 16);
    if (std::fgets(line.data(), static_cast<int>(line.size()), out) == nullptr) line[0] = '\0'; // the banner
    size_t next = 0;
    std::vector<std::string> suggestions;
    bool answered = false;
    while (std::fgets(line.data(), static_cast<int>(line.size()), out) != nullptr) {
        std::string l(line.data());
        while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
        if (l.empty()) {
            // The end of one word's answer.
            if (answered && next < pairs.size()) r.add(pairs[next++], suggestions);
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
    const bool ran = pclose(out) == 0 && next == pairs.size();
    r.cpu_seconds = cpu_seconds(RUSAGE_CHILDREN) - before;
    std::filesystem::remove(input);
    return ran;
}

bool installed(const char* test) { return std::system(test) == 0; }

void search(benchmark::State& state, bool ranked) {
    if (shipped_table().empty() || tuning_pairs().empty()) {
        state.SkipWithError("no word list or no misspellings (build DICT/SCRIVLET.DIC; install codespell)");
        return;
    }
    Results tuned, unseen;
    for (auto _ : state) {
        tuned = ours(tuning_pairs(), ranked);
        if (!heldout_pairs().empty()) unseen = ours(heldout_pairs(), ranked);
    }
    state.counters["pairs"] = static_cast<double>(tuning_pairs().size());
    tuned.report(state, "ours");
    if (!heldout_pairs().empty()) {
        state.counters["heldout_pairs"] = static_cast<double>(heldout_pairs().size());
        unseen.report(state, "heldout_ours");
    }
}

void BM_Plain(benchmark::State& state) { search(state, false); }
void BM_Ranked(benchmark::State& state) { search(state, true); }
BENCHMARK(BM_Plain)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ranked)->Iterations(1)->Unit(benchmark::kMillisecond);

// SPELLRANK, aspell and hunspell in one run, over the tuning list and the
// held-out one.
void BM_BesideAspellAndHunspell(benchmark::State& state) {
    if (shipped_table().empty() || tuning_pairs().empty()) {
        state.SkipWithError("no word list or no misspellings (build DICT/SCRIVLET.DIC; install codespell)");
        return;
    }
    const bool aspell = installed("echo | aspell -a --lang=en_US >/dev/null 2>&1");
    const bool hunspell = installed("command -v hunspell >/dev/null 2>&1 && test -f /usr/share/hunspell/en_US.dic");
    const char* env = std::getenv("SCRIVLET_HUNSPELL_STEP");
    const size_t step = static_cast<size_t>(std::max(1, env != nullptr ? std::atoi(env) : 10));
    for (auto _ : state) {
        struct List {
            const char* name;
            const std::vector<Pair>& pairs;
        };
        for (const List& list : {List{"", tuning_pairs()}, List{"heldout_", heldout_pairs()}}) {
            if (list.pairs.empty()) continue;
            const std::string name = list.name;
            ours(list.pairs, true).report(state, name + "ours");
            Results r;
            if (aspell && peer("aspell -a --lang=en_US", list.pairs, r)) r.report(state, name + "aspell");
            std::vector<Pair> sample;
            for (size_t i = 0; i < list.pairs.size(); i += step) sample.push_back(list.pairs[i]);
            Results h;
            if (hunspell && peer("hunspell -a -d en_US", sample, h)) {
                h.report(state, name + "hunspell");
                ours(sample, true).report(state, name + "ours_on_hunspell_pairs");
            }
            state.counters[name + "pairs"] = static_cast<double>(list.pairs.size());
        }
    }
    std::string missing;
    if (!aspell) missing += "aspell with en_US is not installed (packages aspell, aspell-en) ";
    if (!hunspell) missing += "hunspell with en_US is not installed (packages hunspell, hunspell-en-us)";
    if (!missing.empty()) state.SetLabel(missing);
}
BENCHMARK(BM_BesideAspellAndHunspell)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
