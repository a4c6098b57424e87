// One ordinary key on a long message, as the command loop runs it: with and
// without the max-lines rollback copy that is taken within two lines of the
// limit.
#include "core/editing.h"

#include <benchmark/benchmark.h>

#include <string>

#include "bench/prose_message.h"

namespace {

constexpr int kLines = 9999;
constexpr int kWidth = 79;

ByteFlags digit_colours() {
    ByteFlags set{};
    for (unsigned char c = '0'; c <= '9'; ++c) set[c] = 1;
    return set;
}

// Paragraphs of five wrapped lines of ordinary words, 9999 lines in all.
void fill_message(Document& doc) { fill_prose(doc, kLines, kWidth); }

// A key in the middle of a paragraph in the middle of the message; typing
// and backspace alternate so that the text stays as it was.
void typing_keys(benchmark::State& state, int max_lines) {
    Document doc;
    fill_message(doc);
    const ByteFlags colours = digit_colours();
    const int middle = kLines / 2;
    doc.set_cursor(middle, 30);
    bool type = true;
    for (auto _ : state) {
        RollbackCopy rollback(doc, max_lines);
        if (type) {
            type_byte(doc, 'x', colours);
        } else {
            backspace(doc);
        }
        rollback.undo_if_over(doc);
        type = !type;
        benchmark::DoNotOptimize(doc.cursor_column);
    }
    state.counters["lines"] = doc.line_count();
}

void cursor_down_keys(benchmark::State& state, int max_lines) {
    Document doc;
    fill_message(doc);
    doc.set_cursor(0, 40);
    for (auto _ : state) {
        RollbackCopy rollback(doc, max_lines);
        if (doc.cursor_line == doc.line_count() - 1) {
            cursor_top_of_document(doc);
        } else {
            cursor_down(doc);
        }
        rollback.undo_if_over(doc);
        benchmark::DoNotOptimize(doc.cursor_line);
    }
    state.counters["lines"] = doc.line_count();
}

// Max lines far above the message: no rollback copy.
void BM_TypeKey9999Lines(benchmark::State& state) { typing_keys(state, 20000); }
BENCHMARK(BM_TypeKey9999Lines);

void BM_CursorDown9999Lines(benchmark::State& state) { cursor_down_keys(state, 20000); }
BENCHMARK(BM_CursorDown9999Lines);

// Max lines two above the line count: every key pays for the copy.
void BM_TypeKey9999LinesNearMaxLines(benchmark::State& state) { typing_keys(state, kLines + 2); }
BENCHMARK(BM_TypeKey9999LinesNearMaxLines);

void BM_CursorDown9999LinesNearMaxLines(benchmark::State& state) { cursor_down_keys(state, kLines + 2); }
BENCHMARK(BM_CursorDown9999LinesNearMaxLines);

// A key whose wrap would pass max lines, undone by the copy.
void BM_TypeKeyUndoneAtMaxLines(benchmark::State& state) {
    Document doc;
    fill_message(doc);
    const ByteFlags colours = digit_colours();
    // The last line a paragraph of its own, one word of the full width, so
    // that one more character wraps it onto a new line.
    doc.line(doc.line_count() - 2).hard_end = 1;
    Line& last = doc.line(doc.line_count() - 1);
    last = new_line();
    for (int i = 0; i < kWidth; ++i) {
        last.text[static_cast<size_t>(i)] = 'z';
        last.colour[static_cast<size_t>(i)] = '0';
    }
    last.length = kWidth;
    doc.set_cursor(doc.line_count() - 1, kWidth);
    for (auto _ : state) {
        RollbackCopy rollback(doc, kLines);
        type_byte(doc, 'x', colours);
        if (!rollback.undo_if_over(doc)) state.SkipWithError("the wrap was not undone");
    }
    state.counters["lines"] = doc.line_count();
}
BENCHMARK(BM_TypeKeyUndoneAtMaxLines);

} // namespace
