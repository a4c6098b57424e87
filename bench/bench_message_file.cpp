#include "app/message_file.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/platform.h"

namespace {

constexpr int kMessageLines = 9999;
constexpr int kWidth = 79;

std::string temp_path() {
    std::string name;
    std::FILE* made = create_temp_file(std::filesystem::temp_directory_path().string(), name);
    if (!made) std::abort();
    std::fclose(made);
    return name;
}

// A long message as a board would hand it over: wrapped prose in paragraphs
// of five lines with soft ends, a colour change now and then.
std::string write_message() {
    std::string path = temp_path();
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) std::abort();
    static const char* const words[] = {"the", "quick", "brown", "fox", "jumps", "over", "a", "lazy", "dog,", "again"};
    int word = 0;
    for (int i = 0; i < kMessageLines; ++i) {
        std::string line;
        if (i % 7 == 0) line += "\x03" "2";
        while (line.size() < 70) {
            line += words[word++ % 10];
            line += ' ';
        }
        line.pop_back();
        if (i % 5 != 4) line += '\x01';
        line += "\r\n";
        std::fwrite(line.data(), 1, line.size(), out);
    }
    std::fclose(out);
    return path;
}

Settings settings_for_bench() {
    Settings settings;
    settings_reset(settings);
    return settings;
}

void BM_LoadMessage(benchmark::State& state) {
    const std::string path = write_message();
    const Settings settings = settings_for_bench();
    for (auto _ : state) {
        Document doc;
        doc.line_width = kWidth;
        benchmark::DoNotOptimize(message_file_load(path.c_str(), doc, 0, settings));
    }
    remove_file(path.c_str());
}
BENCHMARK(BM_LoadMessage)->Unit(benchmark::kMillisecond);

// A file of hard lines that are each wider than the screen, as a board may
// hand over any text: every line wraps in two on loading.  The time per line
// stays the same from 10,000 lines to 60,000.
void BM_LoadOverWideLines(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    const std::string path = temp_path();
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) std::abort();
    const std::string line = std::string(60, 'w') + " " + std::string(59, 'x') + "\r\n";
    for (int i = 0; i < lines; ++i) std::fwrite(line.data(), 1, line.size(), out);
    std::fclose(out);
    const Settings settings = settings_for_bench();
    for (auto _ : state) {
        Document doc;
        doc.line_width = kWidth;
        benchmark::DoNotOptimize(message_file_load_document(path.c_str(), doc, settings));
    }
    state.counters["lines"] = lines;
    remove_file(path.c_str());
}
BENCHMARK(BM_LoadOverWideLines)->Arg(9999)->Arg(30000)->Arg(60000)->Unit(benchmark::kMillisecond);

void BM_SaveMessage(benchmark::State& state) {
    const std::string source = write_message();
    const std::string target = temp_path();
    const Settings settings = settings_for_bench();
    Document doc;
    doc.line_width = kWidth;
    message_file_load(source.c_str(), doc, 0, settings);
    char status[600];
    for (auto _ : state) {
        if (!message_file_save(target.c_str(), doc, settings, SaveOptions{}, status, sizeof status)) {
            state.SkipWithError(status);
            break;
        }
    }
    remove_file(source.c_str());
    remove_file(target.c_str());
}
BENCHMARK(BM_SaveMessage)->Unit(benchmark::kMillisecond);

} // namespace
