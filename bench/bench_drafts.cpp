// What drafts cost: the time one draft write takes (rendered, written to a
// private temporary file, flushed to the device and moved over the old
// one) for a message of 4000 lines, and the bytes written to disk per
// minute while a caller types steadily into a short and a long message.
#include "app/drafts.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/prose_message.h"
#include "platform/platform.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 79;
// A caller typing 60 words a minute: five keys a second.
constexpr uint32_t kKeyGapMs = 200;
// How often the input pump calls the keeper while it waits.
constexpr uint32_t kPumpStepMs = 20;

const DraftOwner kOwner{7, "Tester", "Test Caller"};

// The message, the cursor at its end, where the caller types.
Document message(int lines) {
    Document doc;
    fill_prose(doc, lines, kWidth);
    doc.set_cursor(lines - 1, doc.line(lines - 1).length);
    return doc;
}

struct Scratch {
    Scratch() : dir(fs::temp_directory_path() / ("scrivlet-bench-drafts-" + std::to_string(tick_ms()))) {
        fs::create_directories(dir);
    }
    ~Scratch() { fs::remove_all(dir); }
    fs::path dir;
};

void BM_DraftWrite(benchmark::State& state) {
    Scratch scratch;
    Document doc = message(static_cast<int>(state.range(0)));
    DraftKeeper keeper;
    keeper.begin(draft_file_name(scratch.dir.string(), 7), kOwner, 1, 2, 0);
    int64_t now = wall_clock_seconds();
    for (auto _ : state) {
        // A changed document every time, so that every sync writes.
        doc.type_character('x');
        if (!keeper.sync(doc, "A long message", ++now)) std::abort();
    }
    state.counters["bytes_per_write"] =
        benchmark::Counter(static_cast<double>(keeper.bytes_written()) / static_cast<double>(keeper.writes()));
}
BENCHMARK(BM_DraftWrite)->Arg(50)->Arg(4000)->Unit(benchmark::kMillisecond);

// Ten minutes of steady typing at the end of the message, the keeper
// called as the input pump calls it: once for every key and once every
// pump step while it waits for the next.
void BM_DraftBytesPerMinuteOfTyping(benchmark::State& state) {
    constexpr int kMinutes = 10;
    Scratch scratch;
    uint64_t bytes = 0;
    int writes = 0;
    for (auto _ : state) {
        Document doc = message(static_cast<int>(state.range(0)));
        DraftKeeper keeper;
        keeper.begin(draft_file_name(scratch.dir.string(), 7), kOwner, 1, 2, 0);
        for (uint32_t now = 0; now < kMinutes * 60000u; now += kPumpStepMs) {
            if (now % kKeyGapMs == 0) doc.type_character(now % 6000 == 0 ? ' ' : 'a');
            keeper.tick(now, doc, "A message");
        }
        bytes += keeper.bytes_written();
        writes += keeper.writes();
    }
    const double minutes = static_cast<double>(kMinutes) * static_cast<double>(state.iterations());
    state.counters["bytes_per_minute"] = benchmark::Counter(static_cast<double>(bytes) / minutes);
    state.counters["writes_per_minute"] = benchmark::Counter(static_cast<double>(writes) / minutes);
}
BENCHMARK(BM_DraftBytesPerMinuteOfTyping)->Arg(50)->Arg(4000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
