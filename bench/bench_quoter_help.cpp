// The quoter on a long message being answered (read the quote file, wrap
// every line behind the prefix, insert it), and the help viewer's reading of
// the shipped help file with its topics and one topic's text.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "aids/help.h"
#include "aids/quoter.h"
#include "platform/platform.h"
#include "term/colour.h"

namespace {

constexpr int kQuoteLines = 2000;

std::string write_quotes() {
    std::string path;
    std::FILE* out = create_temp_file(std::filesystem::temp_directory_path().string(), path);
    if (!out) std::abort();
    static const char* const words[] = {"the", "quick", "brown", "fox", "jumps", "over", "a", "lazy", "dog,", "again"};
    int word = 0;
    for (int i = 0; i < kQuoteLines; ++i) {
        std::string line;
        if (i % 7 == 0) line += "\x03" "2";
        // Every other line is longer than the editor's line, to be wrapped.
        const size_t length = i % 2 ? 70 : 150;
        while (line.size() < length) {
            line += words[word++ % 10];
            line += ' ';
        }
        line += "\r\n";
        std::fwrite(line.data(), 1, line.size(), out);
    }
    std::fclose(out);
    return path;
}

void BM_QuoteWholeMessage(benchmark::State& state) {
    const std::string path = write_quotes();
    Settings settings{};
    settings_reset(settings);
    Line prefix = new_line();
    uint8_t ctrl_a = kCtrlAStart;
    decode_colour_line(">", prefix, false, settings.COLORS, ctrl_a);
    for (auto _ : state) {
        std::vector<QuoteLine> text;
        quote_read(path.c_str(), false, settings.COLORS, text);
        std::vector<Line> quoted;
        const int count = static_cast<int>(text.size());
        quote_build(text, 1, count, prefix, 79, 3 * (count - 1) + 7, kMaxLineLength, quoted);
        Document doc;
        quote_insert(doc, quoted, 9999);
        benchmark::DoNotOptimize(doc.line_count());
    }
    remove_file(path.c_str());
    state.SetItemsProcessed(state.iterations() * kQuoteLines);
}
BENCHMARK(BM_QuoteWholeMessage)->Unit(benchmark::kMillisecond);

void BM_HelpTopicFromShippedFile(benchmark::State& state) {
    const std::string path = std::string(SCRIVLET_SOURCE_DIR) + "/dist/SCRIVLET.HLP";
    for (auto _ : state) {
        std::vector<std::string> lines;
        help_read(path.c_str(), lines);
        std::vector<std::string> topics = help_topics(lines, true);
        std::vector<std::string> text;
        if (!topics.empty()) help_topic_text(lines, topics.back(), text);
        benchmark::DoNotOptimize(text.size());
    }
}
BENCHMARK(BM_HelpTopicFromShippedFile)->Unit(benchmark::kMicrosecond);

}  // namespace
