// The tagline store as a board uses it: a caller's record found at start-up
// in a store of many callers, and the conversion of an old tagline file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "dos/tagline_store.h"
#include "install/tagline_convert.h"

namespace {

std::string make_dir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "scrivlet-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    return pattern;
}

std::string caller_name(int i) { return "Caller " + std::to_string(i); }

// Finding a returning caller among state.range(0) callers.
void BM_OpenReturningCaller(benchmark::State& state) {
    std::string dir = make_dir();
    const int callers = static_cast<int>(state.range(0));
    for (int i = 1; i <= callers; ++i) {
        TagStore store{dir};
        if (tag_store_open_caller(store, caller_name(i), i) < 0) std::abort();
    }
    int i = 0;
    for (auto _ : state) {
        TagStore store{dir};
        int n = 1 + i++ % callers;
        benchmark::DoNotOptimize(tag_store_open_caller(store, caller_name(n), n));
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_OpenReturningCaller)->Arg(100)->Arg(2000);

// Converting an old file of 500 named users into a new store; every
// record appended is flushed to the device before it is linked in.
void BM_ConvertOldFile(benchmark::State& state) {
    constexpr int kUsers = 500;
    std::string old(400 * (kUsers + 1), '\0');
    for (int n = 1; n <= kUsers; ++n) {
        std::string name = caller_name(n);
        old[static_cast<size_t>(n) * 400] = static_cast<char>(name.size());
        old.replace(static_cast<size_t>(n) * 400 + 1, name.size(), name);
    }
    for (auto _ : state) {
        state.PauseTiming();
        std::string dir = make_dir();
        std::FILE* out = std::fopen((dir + "/TAGLINES.CMN").c_str(), "wb");
        if (!out) std::abort();
        std::fwrite(old.data(), 1, old.size(), out);
        std::fclose(out);
        state.ResumeTiming();
        if (convert_taglines(dir.c_str(), nullptr, nullptr) != kUsers) std::abort();
        state.PauseTiming();
        std::filesystem::remove_all(dir);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kUsers);
}
BENCHMARK(BM_ConvertOldFile)->Unit(benchmark::kMillisecond);

} // namespace
