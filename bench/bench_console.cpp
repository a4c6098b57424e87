// The local console's costs: bytes and time for one typed character and for
// a full repaint of an 80x24 picture, in UTF-8 and as plain bytes, and the
// key parser's throughput on a mix of keys and escape sequences.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "link/console_keys.h"
#include "link/console_render.h"

namespace {

constexpr int kWidth = 80;
constexpr int kHeight = 24;

std::vector<ConsoleCell> editor_picture() {
    const char words[] = "the quick brown fox jumps over a lazy dog while the board sysop reads mail ";
    std::vector<ConsoleCell> cells(kWidth * kHeight);
    for (int r = 0; r < kHeight; ++r)
        for (int c = 0; c < 60; ++c)
            cells[static_cast<size_t>(r * kWidth + c)] = ConsoleCell{
                static_cast<unsigned char>(words[(r * 7 + c) % (sizeof words - 1)]), static_cast<uint8_t>(r < 2 ? 0x1F : 0x07)};
    // A box-drawn header, as the writing aids draw.
    for (int c = 0; c < kWidth; ++c) cells[static_cast<size_t>(c)] = ConsoleCell{0xCD, 0x1E};
    return cells;
}

void BM_ConsoleTypeOneCharacter(benchmark::State& state) {
    ConsoleRenderer renderer;
    renderer.set_utf8(state.range(0) != 0);
    std::vector<ConsoleCell> cells = editor_picture();
    std::string out;
    renderer.render(cells.data(), kWidth, kHeight, 0, 5, false, kWidth, kHeight, out);
    int col = 0;
    int lap = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        // Type at the cursor on row 5, wrapping back to its start; every lap
        // types other letters, so that each key changes its cell.
        cells[static_cast<size_t>(5 * kWidth + col)].ch = static_cast<unsigned char>('a' + (col + lap) % 26);
        col = (col + 1) % 70;
        if (col == 0) ++lap;
        out.clear();
        bytes += renderer.render(cells.data(), kWidth, kHeight, col, 5, false, kWidth, kHeight, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes_per_key"] = benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_ConsoleTypeOneCharacter)->Arg(1)->Arg(0);

void BM_ConsoleFullRepaint(benchmark::State& state) {
    ConsoleRenderer renderer;
    renderer.set_utf8(state.range(0) != 0);
    std::vector<ConsoleCell> cells = editor_picture();
    std::string out;
    size_t bytes = 0;
    for (auto _ : state) {
        renderer.invalidate();
        out.clear();
        bytes += renderer.render(cells.data(), kWidth, kHeight, 0, 5, false, kWidth, kHeight, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes_per_repaint"] =
        benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_ConsoleFullRepaint)->Arg(1)->Arg(0);

void BM_ConsoleKeyParser(benchmark::State& state) {
    std::string input;
    while (input.size() < 64 * 1024) input += "hello world\x1b[A\x1b[1;5C\x1b[3~\x1bOP\x1b" "f\xc3\xa9\x7f\r";
    ConsoleKeyParser parser;
    parser.set_utf8(true);
    std::vector<unsigned char> buffer(input.size() + 8);
    for (auto _ : state) {
        KeyBytes out{buffer.data(), static_cast<int>(buffer.size()), 0};
        ConsoleClick click;
        parser.feed(reinterpret_cast<const unsigned char*>(input.data()), static_cast<int>(input.size()), out, click);
        benchmark::DoNotOptimize(out.fill);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(input.size()));
}
BENCHMARK(BM_ConsoleKeyParser);

} // namespace
