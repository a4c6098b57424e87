#include "core/line_store.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int kParagraphLines = 500;
constexpr int kWidth = 79;

// One paragraph of ordinary prose, wrapped at the editor's usual width.
Document long_paragraph() {
    Document doc;
    doc.line_width = kWidth;
    std::string text;
    static const char* const words[] = {"the", "quick", "brown", "fox", "jumps", "over", "a", "lazy", "dog,", "again"};
    for (int i = 0; text.size() < static_cast<size_t>(kParagraphLines * 78); ++i) {
        text += words[i % 10];
        text += ' ';
    }
    // Built as short soft lines, then one reflow cuts it at the width.
    Line line = new_line();
    for (size_t at = 0; at < text.size(); at += 60) {
        const std::string piece = text.substr(at, 60);
        line.length = static_cast<int16_t>(piece.size());
        for (size_t i = 0; i < piece.size(); ++i) {
            line.text[i] = piece[i];
            line.colour[i] = '0';
        }
        line.hard_end = 0;
        line.split_in_word = 1;
        doc.insert_line(doc.line_count() - 1, line);
    }
    doc.delete_line(doc.line_count() - 1);
    doc.line(doc.line_count() - 1).hard_end = 1;
    doc.reflow(0);
    doc.set_cursor(doc.line_count() - 1, kMaxLineLength);
    return doc;
}

void BM_ReflowLongParagraph(benchmark::State& state) {
    Document doc = long_paragraph();
    const int lines = doc.line_count();
    for (auto _ : state) {
        doc.reflow(0);
        benchmark::DoNotOptimize(doc.line(0).length);
    }
    state.counters["lines"] = lines;
}
BENCHMARK(BM_ReflowLongParagraph);

// Re-cutting at another width changes the number of lines on every pass.
void BM_ReflowLongParagraphNewWidth(benchmark::State& state) {
    Document doc = long_paragraph();
    bool narrow = false;
    for (auto _ : state) {
        narrow = !narrow;
        doc.line_width = narrow ? 60 : kWidth;
        doc.reflow(0);
        benchmark::DoNotOptimize(doc.line_count());
    }
}
BENCHMARK(BM_ReflowLongParagraphNewWidth);

// Typing prose at the end of the paragraph's last line: most characters only
// insert, every line's worth wraps the last two lines.
void BM_TypeAtEndOfLongParagraph(benchmark::State& state) {
    Document doc = long_paragraph();
    static const char prose[] = "and then some more words ";
    size_t next = 0;
    int typed = 0;
    for (auto _ : state) {
        doc.type_character(prose[next]);
        next = (next + 1) % (sizeof prose - 1);
        if (++typed == 8000) {  // keep the paragraph near its starting size
            state.PauseTiming();
            doc = long_paragraph();
            typed = 0;
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_TypeAtEndOfLongParagraph);

// The worst case for a keystroke at the end: every character passes the
// width and wraps, and the backspace that follows wraps back.
void BM_TypeAndBackspaceAtWrap(benchmark::State& state) {
    Document doc = long_paragraph();
    while (doc.line(doc.cursor_line).length < kWidth) doc.type_character('x');
    for (auto _ : state) {
        doc.type_character('y');
        doc.delete_left();
    }
    state.counters["lines"] = doc.line_count();
}
BENCHMARK(BM_TypeAndBackspaceAtWrap);

// A message of the most lines a caller may have, each a short hard line.
Document full_message() {
    Document doc;
    doc.line_width = kWidth;
    Line line = new_line();
    static const char text[] = "A line of an ordinary message, as callers write them.";
    line.length = static_cast<int16_t>(sizeof text - 1);
    for (size_t i = 0; i < sizeof text - 1; ++i) {
        line.text[i] = text[i];
        line.colour[i] = '0';
    }
    for (int i = 1; i < 9999; ++i) doc.insert_line(0, line);
    doc.line(doc.line_count() - 1) = line;
    return doc;
}

// ENTER at the top of a full message: the cursor line is split at the
// cursor, and the new line goes in after it, in front of 9998 others.
void BM_EnterAtTopOfFullMessage(benchmark::State& state) {
    Document doc = full_message();
    int added = 0;
    for (auto _ : state) {
        Line& here = doc.line(0);
        Line tail = new_line();
        const int at = 10;
        const int length = here.length;
        for (int i = at; i < length; ++i) {
            tail.text[static_cast<size_t>(i - at)] = here.text[static_cast<size_t>(i)];
            tail.colour[static_cast<size_t>(i - at)] = here.colour[static_cast<size_t>(i)];
        }
        tail.length = static_cast<int16_t>(length - at);
        doc.insert_line(1, tail);
        benchmark::DoNotOptimize(doc.line(1).length);
        if (++added == 1000) {  // keep the message at its size
            state.PauseTiming();
            for (; added > 0; --added) doc.delete_line(1);
            state.ResumeTiming();
        }
    }
    state.counters["lines"] = doc.line_count();
}
BENCHMARK(BM_EnterAtTopOfFullMessage);

}  // namespace
