// Prompts answered from a script: the real key decoder and the built-in key
// bindings reading a caller's link that plays one chunk of keys per read,
// well apart in time so that a lone ESC stays a lone ESC (after the last
// chunk the link drops), on a screen model whose every picture is kept, so
// that a writing aid's dialogue can be run whole and its screens read.
#pragma once

#include <algorithm>
#include <cstring>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "config/keys.h"
#include "config/settings.h"
#include "config/user_defaults.h"
#include "core/line_store.h"
#include "term/decoder.h"
#include "term/prompts.h"
#include "term/screen.h"

class ScriptClock final : public Clock {
public:
    uint32_t now_ms() override { return now; }
    void sleep_ms(int ms) override { now += static_cast<uint32_t>(std::max(ms, 0)); }
    uint32_t now = 0;
};

class ScriptedLink final : public InputSource {
public:
    static constexpr uint32_t kGapMs = 5000;
    explicit ScriptedLink(ScriptClock& clock) : clock_(clock) {}

    std::deque<std::string> chunks;
    bool drop_at_end = true; // false: the link stays silent after the last chunk

    bool remote_present() override { return true; }
    int read_link(unsigned char* buffer, int size) override {
        if (chunks.empty()) return drop_at_end ? -1 : 0;
        if (clock_.now < next_at_) return 0;
        std::string chunk = chunks.front();
        chunks.pop_front();
        int n = std::min(static_cast<int>(chunk.size()), size);
        std::memcpy(buffer, chunk.data(), static_cast<size_t>(n));
        next_at_ = clock_.now + kGapMs;
        return n;
    }
    // A new script after a dropped one: the caller is back.
    void revive() {
        lost_ = false;
        next_at_ = 0;
    }
    int carrier() override { return lost_ ? 0 : 1; }
    bool lost() override { return lost_; }
    void mark_lost() override { lost_ = true; }
    void wait(int ms) override { clock_.sleep_ms(ms); }
    void beep() override {}

private:
    ScriptClock& clock_;
    uint32_t next_at_ = 0;
    bool lost_ = false;
};

// Every picture the screen showed, one per update, as rows of text.
struct ScreenFrames {
    std::vector<std::vector<std::string>> shown;
    std::vector<std::vector<Cell>> cells;  // each frame's cells, row by row
    std::vector<int> cursor_rows;          // where each frame left the cursor
    int width = 0;
    uint8_t attr(size_t frame, int col, int row) const {
        return cells[frame][static_cast<size_t>(row * width + col)].attr;
    }
    bool any_row(const std::string& text) const {
        for (const auto& frame : shown)
            for (const std::string& row : frame)
                if (row.find(text) != std::string::npos) return true;
        return false;
    }
};

inline void record_screen_frame(const Cell* cells, int width, int height, int, int cursor_row, bool,
                                void* context) {
    auto* frames = static_cast<ScreenFrames*>(context);
    frames->width = width;
    frames->cells.emplace_back(cells, cells + static_cast<ptrdiff_t>(width) * height);
    frames->cursor_rows.push_back(cursor_row);
    std::vector<std::string> rows;
    for (int r = 0; r < height; ++r) {
        std::string row;
        for (int c = 0; c < width; ++c) row.push_back(static_cast<char>(cells[r * width + c].ch));
        rows.push_back(row.substr(0, row.find_last_not_of(' ') + 1));
    }
    frames->shown.push_back(rows);
}

// A prompt context with the built-in bindings on a screen of the given size;
// with `editor_behind` the document is drawn behind the prompts, as in the
// editor, else the prompts stand alone as in a writing aid's own screen.
class ScriptedPrompts {
public:
    explicit ScriptedPrompts(int width = 80, int height = 25, bool editor_behind = true)
        : link(clock), decoder(link, clock, (keys_builtin(keys), keys), settings, user) {
        settings_reset(settings);
        user_defaults_reset(user);
        screen_set_console(screen, record_screen_frame, &frames);
        screen_alloc(screen, width, height);
        ctx.screen = &screen;
        ctx.decoder = &decoder;
        ctx.settings = &settings;
        if (editor_behind) ctx.doc = &doc;
        ctx.title = "A title";
        ctx.destination = "All";
        ctx.max_lines = 200;
    }
    void script(std::initializer_list<std::string> keys_typed) {
        for (const std::string& chunk : keys_typed) link.chunks.push_back(chunk);
    }
    // One row of the screen model, trailing blanks removed.
    std::string row(int r) const {
        std::string text;
        for (int c = 0; c < screen.width; ++c) text.push_back(static_cast<char>(screen.at(c, r).ch));
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }
    // The rows of the last picture the console was shown, each ended by a
    // newline; "" before the first.
    std::string shown_text() const {
        std::string text;
        if (frames.cells.empty()) return text;
        const std::vector<Cell>& last = frames.cells.back();
        for (size_t i = 0; i < last.size(); ++i) {
            text.push_back(static_cast<char>(last[i].ch));
            if ((i + 1) % static_cast<size_t>(frames.width) == 0) text.push_back('\n');
        }
        return text;
    }

    ScriptClock clock;
    ScriptedLink link;
    Settings settings{};
    KeyBindings keys;
    UserDefaults user{};
    KeyDecoder decoder;
    Screen screen;
    Document doc;
    PromptContext ctx;
    ScreenFrames frames;
};
