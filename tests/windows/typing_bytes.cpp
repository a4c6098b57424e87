// The bytes the renderer sends a caller while the typing benchmark's
// paragraph is typed into the editor screen (80x24, the default settings,
// a fixed clock), one key and one update at a time as the benchmark types,
// written to the file named on the command line.  Every build makes this
// program; the Windows build's tests compare its file with the native one's
// byte for byte.
#include <cstdio>
#include <fstream>
#include <string>

#include "bench/typing_text.h"
#include "config/settings.h"
#include "core/editing.h"
#include "core/line_store.h"
#include "term/prompts.h"
#include "term/screen.h"

namespace {

void collect(const char* data, size_t length, void* context) {
    static_cast<std::string*>(context)->append(data, length);
}

void update(PromptContext& ctx) {
    draw_editor_screen(ctx);
    screen_update(*ctx.screen);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: scrivlet-typing-bytes <output file>\n", stderr);
        return 2;
    }
    Settings settings{};
    settings_reset(settings);
    Screen screen;
    screen_alloc(screen, 80, 24);
    std::string sent;
    screen_set_remote(screen, collect, &sent);
    Document doc;
    doc.line_width = 79;
    PromptContext ctx;
    ctx.screen = &screen;
    ctx.settings = &settings;
    ctx.doc = &doc;
    ctx.title = "Re: the board meeting";
    ctx.destination = "All";
    ctx.max_lines = 200;
    ctx.clock = [] { return LocalTime{2026, 12, 16, 20, 30, 0, 3}; };

    update(ctx);
    for (char c : typing_paragraph()) {
        type_byte(doc, static_cast<unsigned char>(c), settings.COLORS.member);
        update(ctx);
    }
    std::ofstream out(argv[1], std::ios::binary);
    out << sent;
    out.close();
    return out ? 0 : 1;
}
