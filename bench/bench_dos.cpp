// The DOS build's stored files: packing the wamerican word list into HASH and
// SCRIVLET.DIC, looking words up in the packed dictionary, and compiling the
// distribution's settings and key files.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "dos/builtin_strings.h"
#include "dos/dictionary.h"
#include "dos/packer.h"
#include "dos/tables.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kWordList = "/usr/share/dict/american-english";

// Returns an empty list when the file can't be opened, which the callers test for. The byte total
// covers line ends and blank lines, though blank lines give no word.
std::vector<std::string> read_words(size_t* bytes = nullptr) {
    std::vector<std::string> words;
    std::ifstream in(kWordList, std::ios::binary);
    std::string line;
    size_t total = 0;
    while (std::getline(in, line)) {
        // Counted before the carriage return is stripped; the 1 stands for the newline that
        // getline removes.
        total += line.size() + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) words.push_back(line);
    }
    if (bytes) *bytes = total;
    return words;
}

// The random number keeps runs from sharing a directory. The caller must remove it when done.
fs::path fresh_dir(const char* tag) {
    fs::path dir = fs::temp_directory_path() / (std::string("scrivlet-bench-") + tag + "-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    return dir;
}

void put(const fs::path& path, const std::string& bytes) {
    // The temporary stream closes at the end of this statement, so the bytes are flushed before
    // anyone opens the file.
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Discards output, has no key to offer, and returns from end_program instead of ending the
// benchmark process.
class NoConsole final : public DosConsole {
public:
    void write(std::string_view) override {}
    int read_key() override { return -1; }
    void end_program(int) override {}
};

void BM_PackWamerican(benchmark::State& state) {
    size_t list_bytes = 0;
    const std::vector<std::string> words = read_words(&list_bytes);
    if (words.empty()) {
        state.SkipWithError("the wamerican word list is not installed");
        return;
    }
    // Declared outside the loop so that the counters can describe the last pass's result after
    // timing ends.
    PackedDictionary packed;
    for (auto _ : state) {
        packed = pack_dictionary(words);
        benchmark::DoNotOptimize(packed.dic.data());
    }
    state.counters["list_bytes"] = static_cast<double>(list_bytes);
    state.counters["packed_bytes"] = static_cast<double>(packed.hash.size() + packed.dic.size());
    state.counters["words"] = static_cast<double>(packed.report.words);
    state.counters["stored"] = static_cast<double>(packed.report.stored);
    state.counters["left_out"] = static_cast<double>(packed.report.left_out);
    state.counters["unpackable"] = static_cast<double>(packed.report.unpackable.size());
    state.counters["not_fitting"] = static_cast<double>(packed.report.not_fitting.size());
}
// A fixed three passes, so the library does not search for an iteration count.
BENCHMARK(BM_PackWamerican)->Unit(benchmark::kMillisecond)->Iterations(3);

// word_known over the list's own words in list order, and over misspellings
// (one letter changed), each through the files as the editor reads them.
void BM_WordKnown(benchmark::State& state) {
    const std::vector<std::string> words = read_words();
    if (words.empty()) {
        state.SkipWithError("the wamerican word list is not installed");
        return;
    }
    const fs::path dir = fresh_dir("dict");
    const PackedDictionary packed = pack_dictionary(words);
    put(dir / "HASH", packed.hash);
    put(dir / "SCRIVLET.DIC", packed.dic);
    DosDictionary dictionary;
    std::string failed;
    // Opening happens before the timed loop, so only lookups are measured.
    if (!dictionary.open((dir / "HASH").string(), (dir / "SCRIVLET.DIC").string(), failed)) std::abort();

    std::vector<std::string> probes = words;
    if (state.range(0) == 1) {
        // Changes the middle byte to q, or to x where it is q already, so every probe differs from
        // its source word: "word" becomes "woqd". The index is valid because read_words drops
        // empty lines.
        for (std::string& word : probes) word[word.size() / 2] = word[word.size() / 2] == 'q' ? 'x' : 'q';
    }
    size_t next = 0, known = 0;
    for (auto _ : state) {
        known += dictionary.word_known(probes[next]) ? 1 : 0;
        // Wraps to the first probe, since the library may ask for more iterations than there are
        // words.
        next = (next + 1) % probes.size();
    }
    // A share from 0 to 1 of the lookups made. In the misspelt run it counts the changed words
    // that were still accepted, some of which may be real words.
    state.counters["known_share"] = benchmark::Counter(static_cast<double>(known) / static_cast<double>(state.iterations()));
    fs::remove_all(dir);
}
BENCHMARK(BM_WordKnown)->Arg(0)->Arg(1)->ArgName("misspelt");

void BM_CompileDistribution(benchmark::State& state) {
    // SCRIVLET_SOURCE_DIR must be defined as a string by the build.
    const fs::path dist = fs::path(SCRIVLET_SOURCE_DIR) / "dos" / "dist";
    const fs::path dir = fresh_dir("config");
    std::vector<std::string> settings, keys;
    for (const auto& entry : fs::directory_iterator(dist)) {
        const std::string extension = entry.path().extension().string();
        if (extension != ".DEF" && extension != ".KEY") continue;
        // The tables below are given the directory of copies, so compiling does not work in the
        // source tree.
        fs::copy_file(entry.path(), dir / entry.path().filename());
        (extension == ".DEF" ? settings : keys).push_back(entry.path().stem().string());
    }
    BuiltinStrings strings;
    NoConsole console;
    DosTables tables(dir.string(), strings, console);
    // One iteration compiles the whole set, settings before keys, so the reported time is for all
    // the files together. A failed compile aborts rather than being timed as a quick success.
    for (auto _ : state) {
        for (const std::string& name : settings) {
            if (tables.compile_settings(name.c_str()) != kCompiled) std::abort();
        }
        for (const std::string& name : keys) {
            if (tables.compile_keys(name.c_str()) != kCompiled) std::abort();
        }
    }
    state.counters["files"] = static_cast<double>(settings.size() + keys.size());
    fs::remove_all(dir);
}
BENCHMARK(BM_CompileDistribution)->Unit(benchmark::kMillisecond);

} // namespace
