// Key decoder throughput: bytes per second from the caller's link to decided
// keys, with the built-in bindings (106 of them, all compared for every key).
#include "term/decoder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr size_t kStreamBytes = 64 * 1024;

// Time stands still unless someone sleeps: the figures are the decoder's own,
// not the system clock's.
class StillClock final : public Clock {
public:
    uint32_t now_ms() override { return now_; }
    void sleep_ms(int ms) override { now_ += static_cast<uint32_t>(std::max(ms, 0)); }

private:
    uint32_t now_ = 0;
};

// A caller that has already sent the whole stream: every read takes what the
// pump asks for; at the end the link goes, which ends the decoding.
class StreamSource final : public InputSource {
public:
    explicit StreamSource(const std::string& stream) : stream_(stream) {}
    void rewind() {
        at_ = 0;
        lost_ = false;
    }
    bool remote_present() override { return true; }
    int read_link(unsigned char* buffer, int size) override {
        if (at_ >= stream_.size()) {
            lost_ = true;
            return -1;
        }
        size_t n = std::min(stream_.size() - at_, static_cast<size_t>(size));
        std::memcpy(buffer, stream_.data() + at_, n);
        at_ += n;
        return static_cast<int>(n);
    }
    int carrier() override { return lost_ ? 0 : 1; }
    bool lost() override { return lost_; }
    void mark_lost() override { lost_ = true; }
    void wait(int) override {}
    void beep() override {}

private:
    const std::string& stream_;
    size_t at_ = 0;
    bool lost_ = false;
};

std::string repeat_to_size(const std::string& piece) {
    std::string stream;
    while (stream.size() < kStreamBytes) stream += piece;
    return stream;
}

void decode_stream(benchmark::State& state, const std::string& stream) {
    Settings settings;
    settings_reset(settings);
    UserDefaults user;
    user_defaults_reset(user);
    KeyBindings bindings;
    keys_builtin(bindings);
    StillClock clock;
    StreamSource source(stream);
    KeyDecoder decoder(source, clock, bindings, settings, user);
    int64_t keys = 0;
    for (auto _ : state) {
        source.rewind();
        unsigned char ch = 0;
        for (int code; (code = decoder.read_key(ch)) != KEY_LOST; ++keys) benchmark::DoNotOptimize(code);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(stream.size()));
    state.counters["keys/s"] = benchmark::Counter(static_cast<double>(keys), benchmark::Counter::kIsRate);
}

void BM_DecodePlainText(benchmark::State& state) {
    static const std::string stream =
        repeat_to_size("The quick brown fox jumps over the lazy dog, again and again.\r\n");
    decode_stream(state, stream);
}
BENCHMARK(BM_DecodePlainText);

// Cursor keys of ANSI and VT terminals, keyboard pairs, ^K block commands,
// with a little text between them.
void BM_DecodeEscapeSequences(benchmark::State& state) {
    static const std::string stream = repeat_to_size(std::string("\x1b[A\x1b[B\x1bOC\x1bOD\x1b[H\x1b[K") +
                                                     std::string("\0H\0P", 4) + "\x0b" "b\x0b" "k\x1b[99~x");
    decode_stream(state, stream);
}
BENCHMARK(BM_DecodeEscapeSequences);

} // namespace
