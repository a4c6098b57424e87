// A caller's UTF-8 terminal typing anything at all, in packets of any size,
// through the link's UTF-8 reading into the key decoder, with a question
// to the terminal now and then: no crash, no endless loop, never more bytes
// out of the UTF-8 reading than went in, only the results the decoder may
// give; and any code page 437 text sent as UTF-8 reads back unchanged.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "config/keys.h"
#include "config/settings.h"
#include "config/user_defaults.h"
#include "fuzz/decoder_checks.h"
#include "fuzz/sim_clock.h"
#include "link/cp437.h"
#include "term/decoder.h"

namespace {

// The caller: a packet of fuzz data whenever the decoder reads, after a
// pause the data chooses; gone when the data runs out.
class Utf8Caller final : public InputSource {
public:
    Utf8Caller(FuzzedDataProvider& data, SimClock& clock) : data_(data), clock_(clock) {}

    bool remote_present() override { return true; }
    int read_link(unsigned char* buffer, int size) override {
        if (lost_) return -1;
        if (packet_.empty()) {
            if (data_.remaining_bytes() == 0) {
                lost_ = true;
                return -1;
            }
            due_ = clock_.now_ms() + data_.ConsumeIntegralInRange<uint32_t>(0, 1500);
            packet_ = data_.ConsumeRandomLengthString(300);
            check_round_trip(packet_, data_.ConsumeIntegralInRange<size_t>(0, 900));
        }
        if (static_cast<int32_t>(clock_.now_ms() - due_) < 0) return 0;
        int n = static_cast<int>(std::min(packet_.size(), static_cast<size_t>(size)));
        std::memcpy(buffer, packet_.data(), static_cast<size_t>(n));
        packet_.erase(0, static_cast<size_t>(n));
        int refused = 0;
        int kept = utf8_.decode(buffer, n, refused);
        // A character begun in an earlier packet and broken off here counts
        // as given up too, so one more than the bytes read may be refused.
        if (kept < 0 || kept > n || refused < 0 || refused > n + 1) __builtin_trap();
        return kept;
    }
    int carrier() override { return lost_ ? 0 : 1; }
    bool lost() override { return lost_; }
    void mark_lost() override { lost_ = true; }
    void wait(int ms) override {
        if (ms > KeyDecoder::kPumpStepMs) __builtin_trap(); // the pump never waits longer
        clock_.sleep_ms(std::max(ms, 1));
    }
    void beep() override {}

private:
    // The packet taken as code page 437 text (NUL starts a DOS-style key,
    // so it is left out), sent as UTF-8 in two pieces and read back.
    static void check_round_trip(const std::string& packet, size_t split) {
        std::string text;
        for (char c : packet)
            if (c != 0) text.push_back(c);
        std::string wire(text.size() * kUtf8MaxPerByte, '\0');
        size_t used = 0;
        size_t length = utf8_from_cp437(reinterpret_cast<const unsigned char*>(text.data()), text.size(), used,
                                        reinterpret_cast<unsigned char*>(wire.data()), wire.size());
        if (used != text.size() || length > wire.size()) __builtin_trap();
        wire.resize(length);
        Utf8Input reader;
        int refused = 0;
        split = std::min(split, wire.size());
        int first = reader.decode(reinterpret_cast<unsigned char*>(wire.data()), static_cast<int>(split), refused);
        std::string back = wire.substr(0, static_cast<size_t>(first));
        int second = reader.decode(reinterpret_cast<unsigned char*>(wire.data() + split),
                                   static_cast<int>(wire.size() - split), refused);
        back.append(wire.data() + split, static_cast<size_t>(second));
        if (refused != 0 || back != text) __builtin_trap();
    }

    FuzzedDataProvider& data_;
    SimClock& clock_;
    Utf8Input utf8_;
    std::string packet_;
    uint32_t due_ = 0;
    bool lost_ = false;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    FuzzedDataProvider data(bytes, size);
    Settings settings;
    settings_reset(settings);
    settings.ESCTICKS = data.ConsumeIntegralInRange(0, 1000);
    UserDefaults user;
    user_defaults_reset(user);
    KeyBindings bindings;
    keys_builtin(bindings);

    SimClock clock(0xFFFFF000u);
    Utf8Caller caller(data, clock);
    KeyDecoder decoder(caller, clock, bindings, settings, user);

    unsigned char ch = 0;
    int code = 0;
    for (int step = 0; step < 20000 && code != KEY_LOST && code != KEY_TIMEOUT; ++step) {
        if (data.remaining_bytes() > 0 && data.ConsumeIntegralInRange(0, 15) == 0) {
            int row = -1;
            int col = -1;
            if (decoder.take_position_report(data.ConsumeIntegralInRange(0, 2000), row, col) &&
                (row < 0 || col < 0)) {
                __builtin_trap();
            }
        }
        code = decoder.read_key(ch);
        check_key(code);
        check_queue(decoder);
    }
    return 0;
}
