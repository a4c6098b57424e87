// Random callers through the telnet filter into the key decoder, mixed with
// local keys, macro pushes, hot keys and random key tables: no crash, no
// endless loop, the input queue never above its size, and only the results
// that each operation may give.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "config/keys.h"
#include "config/settings.h"
#include "config/user_defaults.h"
#include "dos/editor_config.h"
#include "dos/keyboard.h"
#include "dos/tables.h"
#include "fuzz/decoder_checks.h"
#include "fuzz/sim_clock.h"
#include "link/telnet.h"
#include "term/decoder.h"

namespace {

// The caller and the sysop, making up their next move from the fuzz data
// whenever the decoder looks; the link goes when the data runs out.
class FuzzSource final : public InputSource {
public:
    FuzzSource(FuzzedDataProvider& data, SimClock& clock) : data_(data), clock_(clock) {}

    bool console = false;

    bool console_present() override { return console; }
    // Console packets are key bytes as the console hands them over.
    int read_console(unsigned char* buffer, int size, MouseClick& click) override {
        if (!due(Kind::console)) return 0;
        if (packet_.size() % 7 == 3) click = {true, static_cast<int>(packet_.size()), 1};
        return take(buffer, size);
    }
    int modifier_state() override {
        if (due(Kind::modifiers)) {
            modifiers_ = packet_.empty() ? 0 : static_cast<unsigned char>(packet_[0]) & 15;
            have_packet_ = false;
        }
        return modifiers_;
    }
    bool remote_present() override { return true; }
    int read_link(unsigned char* buffer, int size) override {
        if (lost_) return -1;
        if (!have_packet_ && data_.remaining_bytes() == 0) {
            lost_ = true;
            return -1;
        }
        if (!due(Kind::link)) return 0;
        int n = take(buffer, size);
        size_t kept = filter_.filter(buffer, static_cast<size_t>(n), telnet_);
        if (kept > static_cast<size_t>(n)) __builtin_trap();
        return static_cast<int>(kept);
    }
    int carrier() override { return lost_ ? 0 : 1; }
    bool lost() override { return lost_; }
    void mark_lost() override { lost_ = true; }
    void wait(int ms) override {
        if (ms > KeyDecoder::kPumpStepMs) __builtin_trap(); // the pump never waits longer
        next_packet();
        uint32_t step = static_cast<uint32_t>(std::max(ms, 1));
        if (have_packet_) {
            uint32_t until = at_ - clock_.now_ms();
            if (static_cast<int32_t>(until) <= 0) return;
            step = std::min(step, until);
        }
        clock_.sleep_ms(static_cast<int>(step));
    }
    void beep() override {}

private:
    enum class Kind { link, console, modifiers };

    void next_packet() {
        if (have_packet_ || data_.remaining_bytes() == 0) return;
        at_ = clock_.now_ms() + data_.ConsumeIntegralInRange<uint32_t>(0, 4000);
        int kind = data_.ConsumeIntegralInRange(0, 5);
        kind_ = kind < 4 || !console ? Kind::link : kind == 4 ? Kind::console : Kind::modifiers;
        packet_ = data_.ConsumeRandomLengthString(600);
        have_packet_ = true;
    }
    bool due(Kind kind) {
        next_packet();
        return have_packet_ && kind_ == kind && static_cast<int32_t>(clock_.now_ms() - at_) >= 0;
    }
    int take(unsigned char* buffer, int size) {
        size_t n = std::min(packet_.size(), static_cast<size_t>(size));
        std::memcpy(buffer, packet_.data(), n);
        packet_.erase(0, n);
        if (packet_.empty()) have_packet_ = false;
        return static_cast<int>(n);
    }

    FuzzedDataProvider& data_;
    SimClock& clock_;
    TelnetFilter filter_;
    bool telnet_ = false;
    bool lost_ = false;
    bool have_packet_ = false;
    Kind kind_ = Kind::link;
    uint32_t at_ = 0;
    std::string packet_;
    int modifiers_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    FuzzedDataProvider data(bytes, size);

    Settings settings;
    settings_reset(settings);
    settings.ESCTICKS = data.ConsumeIntegralInRange(-100, 5000);
    settings.WARNTIME = data.ConsumeIntegralInRange(0, 3);
    settings.ABORTTIME = data.ConsumeIntegralInRange(0, 6);
    settings.CHATKEY = data.ConsumeIntegralInRange(0, 15);
    settings.DOSKEY = data.ConsumeIntegralInRange(0, 15);
    settings.MOUSE = data.ConsumeBool();
    UserDefaults user;
    user_defaults_reset(user);
    user.KEYSPEED = data.ConsumeIntegralInRange(-10, 4000);
    KeyBindings bindings;
    const int table_kind = data.ConsumeIntegralInRange(0, 2);
    switch (table_kind) {
    case 0: keys_builtin(bindings); break;
    case 1: keys_parse(data.ConsumeRandomLengthString(400), bindings, false); break;
    default: {
        // The DOS program's way: a compiled key table as NAME.KBD holds it,
        // and its settings record, turned into the editor's.
        DosKeyTable table;
        table.escaped_count = data.ConsumeIntegralInRange<uint8_t>(0, kDosMaxEscapedKeys);
        for (uint8_t& key : table.escaped) key = data.ConsumeIntegral<uint8_t>();
        for (int i = data.ConsumeIntegralInRange(0, 40); i > 0; --i) {
            const std::string sequence = data.ConsumeRandomLengthString(kDosMaxSequence);
            if (sequence.empty()) continue;
            table.area += static_cast<char>(data.ConsumeIntegralInRange(0, 62));
            table.area += static_cast<char>(sequence.size());
            table.area += sequence;
            ++table.count;
        }
        DosKeyTable read;
        if (decode_keys(encode_keys(table), read)) {
            dos_keys_to_editor(read, bindings);
            if (bindings.count() > table.count || bindings.escaped_count > kDosMaxEscapedKeys) __builtin_trap();
        } else {
            keys_builtin(bindings);
        }
        const std::string image = data.ConsumeBytesAsString(kSetFileSize);
        DosSettings dos;
        if (decode_settings(image, dos)) {
            dos_settings_to_editor(dos, settings);
            settings.WARNTIME = std::clamp(settings.WARNTIME, 0, 3);
            settings.ABORTTIME = std::clamp(settings.ABORTTIME, 0, 6);
        }
        break;
    }
    }

    SimClock clock(0xFFFF0000u);
    FuzzSource source(data, clock);
    source.console = data.ConsumeBool();
    KeyDecoder decoder(source, clock, bindings, settings, user);

    // The chat reads keys through the same decoder, from inside the pump.
    int depth = 0;
    DecoderHooks hooks{[&] {
                           if (depth >= 2) return;
                           ++depth;
                           unsigned char ch = 0;
                           for (int i = 0; i < 3; ++i) {
                               int code = decoder.read_key(ch);
                               check_key(code);
                               check_queue(decoder);
                               if (code == KEY_LOST || code == KEY_TIMEOUT) break;
                           }
                           --depth;
                       },
                       [&] { decoder.restart_idle_timer(); }, nullptr};
    if (table_kind == 2) {
        // The DOS program's keyboard: hot keys as its shift-state byte
        // holds them, its own idle warning.
        hooks.hot_key_held = dos_hot_key_held;
        hooks.idle_warning = [] {};
    }
    decoder.set_hooks(std::move(hooks));

    int floods = 0;
    for (int step = 0; step < 4000 && data.remaining_bytes() > 0; ++step) {
        unsigned char ch = 0;
        switch (data.ConsumeIntegralInRange(0, 8)) {
        case 0:
        case 1:
            check_key(decoder.read_key(ch));
            break;
        case 2: {
            int b = decoder.read_raw_byte();
            if (b < -1 || b > 255) __builtin_trap();
            break;
        }
        case 3: {
            int k = decoder.read_simple_key();
            if (k < -kLastBindableFunction || k > 255) __builtin_trap();
            break;
        }
        case 4: {
            int result = decoder.input_pump(data.ConsumeIntegralInRange(-1, 500));
            if (result < -1 || result > 2) __builtin_trap();
            break;
        }
        case 5: {
            // A macro's keys, or the keys the DOS program stuffs for the
            // key that asked for them.
            std::string pushed = data.ConsumeRandomLengthString(64);
            const bool as_text = data.ConsumeBool();
            decoder.push_input(pushed.data(), static_cast<int>(pushed.size()), as_text, data.ConsumeBool());
            break;
        }
        case 6: {
            // A long macro or a flood of local keys: more than fits.  Two per
            // run are enough to fill the queue; more only slow the search.
            if (++floods > 2) break;
            std::string flood(data.ConsumeIntegralInRange<size_t>(0, 10000), static_cast<char>(data.ConsumeIntegral<uint8_t>()));
            if (data.ConsumeBool())
                decoder.push_input(flood.data(), static_cast<int>(flood.size()), data.ConsumeBool());
            else
                decoder.queue_input(flood.data(), static_cast<int>(flood.size()), InputOrigin::console);
            break;
        }
        case 7:
            decoder.set_end_mark_mode(data.ConsumeBool());
            break;
        default:
            decoder.restart_idle_timer();
            break;
        }
        check_queue(decoder);
    }

    // The data is used up: the caller hangs up, and everything must unwind.
    unsigned char ch = 0;
    int code = 0;
    for (int i = 0; i < 3 * InputQueue::kCapacity && code != KEY_LOST && code != KEY_TIMEOUT; ++i) {
        code = decoder.read_key(ch);
        check_key(code);
        check_queue(decoder);
    }
    if (code != KEY_LOST && code != KEY_TIMEOUT) __builtin_trap();
    if (decoder.read_raw_byte() != -1 || decoder.read_simple_key() != -1) __builtin_trap();
    return 0;
}
