// Cost of one screen update, in time and in bytes sent to the caller, for
// the things a caller does most: typing at the end of a line, inserting in
// the middle of one, paging down, and a full redraw.  Each iteration composes
// the editor screen and renders the update, as the command loop does per key.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "core/line_store.h"
#include "term/editor_screen.h"
#include "term/screen.h"

namespace {

const char kWords[] = "the quick brown fox jumps over a lazy dog while the board sysop reads mail ";

Line text_line(int seed, int length) {
    Line line = new_line();
    for (int i = 0; i < length; ++i) {
        line.text[static_cast<size_t>(i)] = kWords[(seed * 7 + i) % (sizeof kWords - 1)];
        // A coloured word now and then, as quoted text has.
        line.colour[static_cast<size_t>(i)] = (seed % 5 == 0 && i < 12) ? '1' : '0';
    }
    line.length = static_cast<int16_t>(length);
    return line;
}

void fill(Document& doc, int lines, int length) {
    doc.clear();
    for (int i = 0; i < lines; ++i) doc.insert_line(i, text_line(i, length));
    doc.delete_line(lines);
}

void status_row(EditorRow which, int row, void* context) {
    Screen& screen = *static_cast<Screen*>(context);
    if (which == EditorRow::Bottom) {
        screen_put_coloured(screen, 0, row, "\x03" "2ESC\x03" "5 to Save, \x03" "2CTRL-O\x03" "5 for Help\x03" "0", -1, nullptr);
    } else if (which == EditorRow::Title) {
        screen_put_coloured(screen, 0, row, "\x03" "2Title : \x03" "0Re: screen updates", -1, nullptr);
    }
}

struct Rig {
    Screen screen;
    Document doc;
    EditorView view;
    std::string out;

    Rig(int width, int height, int lines, int length) {
        screen_alloc(screen, width, height);
        doc.line_width = width - 1;
        fill(doc, lines, length);
        view.header_mode = 0;
        view.draw_row = status_row;
        view.context = &screen;
        out.reserve(1 << 20);
        update();
    }
    size_t update() {
        draw_editor_screen(screen, doc, view);
        out.clear();
        return screen_render_remote(screen, out);
    }
};

void report(benchmark::State& state, size_t bytes) {
    state.counters["bytes_per_update"] = benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}

// Types into line 5, which starts `length` characters long, at `column`;
// the line is put back (untimed) before it would wrap.
void type_into_line(benchmark::State& state, int length, int column) {
    Rig s(80, 24, 40, length);
    s.doc.set_cursor(5, column);
    size_t bytes = 0;
    for (auto _ : state) {
        if (s.doc.line(5).length >= 75) {
            state.PauseTiming();
            s.doc.line(5) = text_line(5, length);
            s.doc.set_cursor(5, column);
            s.update();
            state.ResumeTiming();
        }
        s.doc.type_character('x');
        bytes += s.update();
    }
    report(state, bytes);
}

void BM_TypeAtLineEnd(benchmark::State& state) { type_into_line(state, 20, 20); }
BENCHMARK(BM_TypeAtLineEnd);

void BM_InsertMidLine(benchmark::State& state) { type_into_line(state, 50, 10); }
BENCHMARK(BM_InsertMidLine);

void BM_PageDown(benchmark::State& state) {
    Rig s(80, 24, 2000, 72);
    int window = text_window_rows(24, s.view.header_mode);
    size_t bytes = 0;
    for (auto _ : state) {
        int next = s.doc.cursor_line + window;
        if (next >= s.doc.line_count()) next = 0;
        s.doc.top_line = std::min(s.doc.top_line + window, s.doc.line_count() - 1);
        s.doc.set_cursor(next, 0);
        bytes += s.update();
    }
    report(state, bytes);
}
BENCHMARK(BM_PageDown);

// A full redraw of a screen whose every text row is filled.
void BM_FullRedraw(benchmark::State& state) {
    int width = static_cast<int>(state.range(0));
    int height = static_cast<int>(state.range(1));
    Rig s(width, height, height + 10, width - 1);
    size_t bytes = 0;
    for (auto _ : state) {
        request_full_redraw(s.screen);
        bytes += s.update();
    }
    report(state, bytes);
}
BENCHMARK(BM_FullRedraw)->Args({80, 24})->Args({161, 100});

// The renderer alone, with nothing to send: the floor of every update.
void BM_NoChange(benchmark::State& state) {
    int width = static_cast<int>(state.range(0));
    int height = static_cast<int>(state.range(1));
    Rig s(width, height, height + 10, width - 1);
    size_t bytes = 0;
    for (auto _ : state) {
        s.out.clear();
        bytes += screen_render_remote(s.screen, s.out);
    }
    report(state, bytes);
}
BENCHMARK(BM_NoChange)->Args({80, 24})->Args({161, 100});

// Composing the editor screen alone, without rendering: how much of a
// key's cost is drawing rather than working out the bytes.
void BM_DrawOnly(benchmark::State& state) {
    Rig s(80, 24, 40, 79);
    for (auto _ : state) {
        draw_editor_screen(s.screen, s.doc, s.view);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DrawOnly);

} // namespace
