// The DOS program's work for one typed key in a long message: the key on
// the line store, the editor screen composed, and the line-copy update
// through the colour layer to the caller's stream (and the local screen's
// ANSI driver, which reads the same stream).
#include <benchmark/benchmark.h>

#include <string>

#include "config/settings.h"
#include "core/editing.h"
#include "core/line_store.h"
#include "dos/local_screen.h"
#include "dos/output_chain.h"
#include "dos/screen_copy.h"
#include "term/editor_screen.h"
#include "term/screen.h"
#include "util/profile.h"

namespace {

void BM_DosKeyIn3999Lines(benchmark::State& state) {
    Document doc;
    doc.max_length = kDosProfile.max_line_length;
    doc.line_width = 79;
    Line line = new_line();
    const std::string text = "A line of a long message, as callers write them on a board.";
    for (size_t i = 0; i < text.size(); ++i) {
        line.text[i] = text[i];
        line.colour[i] = '0';
    }
    line.length = static_cast<int16_t>(text.size());
    for (int i = 1; i < 3999; ++i) doc.insert_line(0, line);
    doc.set_cursor(2000, 10);
    Screen screen;
    screen_alloc(screen, 80, 25);
    EditorView view;
    view.margin = 3;
    view.dos_header = true;
    DosLocalScreen local(25);
    DosOutputChain chain(DosDevice::none, local, nullptr);
    DosColourLayer layer(chain, 25, false, false);
    DosScreenCopy copy;
    Settings settings;
    settings_reset(settings);
    size_t next = 0;
    for (auto _ : state) {
        // A key, then a backspace: the line and the message keep their size.
        if (next % 2 == 1) {
            backspace(doc);
        } else {
            type_byte(doc, static_cast<unsigned char>('a' + next % 26), settings.COLORS.member);
        }
        ++next;
        draw_editor_screen(screen, doc, view);
        copy.update(screen.desired.data(), screen.width, screen.height, screen.cursor_col, screen.cursor_row, layer);
    }
    state.counters["lines"] = doc.line_count();
}
BENCHMARK(BM_DosKeyIn3999Lines);

} // namespace
