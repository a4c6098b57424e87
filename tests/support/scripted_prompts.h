// Prompts answered from a script: the real key decoder reading a caller's
// link that plays one chunk of keys per read, well apart in time so that a
// lone ESC stays a lone ESC.  After the last chunk the link drops.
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

    bool remote_present() override { return true; }
    int read_link(unsigned char* buffer, int size) override {
        if (chunks.empty()) return -1;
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

// A prompt context on an 80 x 24 screen with the built-in bindings.
struct ScriptedPrompts {
    ScriptedPrompts() : link(clock), decoder(link, clock, (keys_builtin(keys), keys), settings, user) {
        settings_reset(settings);
        user_defaults_reset(user);
        screen_set_console(screen, record_frame, this);
        screen_alloc(screen, 80, 24);
        ctx.screen = &screen;
        ctx.decoder = &decoder;
        ctx.settings = &settings;
    }
    void script(std::initializer_list<std::string> keys_typed) {
        for (const std::string& chunk : keys_typed) link.chunks.push_back(chunk);
    }
    // The rows of the last picture the console was shown, joined by newlines.
    std::string shown_text() const {
        std::string text;
        for (size_t i = 0; i < last_frame.size(); ++i) {
            text.push_back(static_cast<char>(last_frame[i].ch));
            if ((i + 1) % static_cast<size_t>(frame_width) == 0) text.push_back('\n');
        }
        return text;
    }
    static void record_frame(const Cell* cells, int width, int height, int, int, bool, void* context) {
        auto* self = static_cast<ScriptedPrompts*>(context);
        self->last_frame.assign(cells, cells + static_cast<ptrdiff_t>(width) * height);
        self->frame_width = width;
    }

    ScriptClock clock;
    ScriptedLink link;
    Settings settings{};
    KeyBindings keys;
    UserDefaults user{};
    KeyDecoder decoder;
    Screen screen;
    PromptContext ctx;
    std::vector<Cell> last_frame;
    int frame_width = 80;
};
