// Random streams through the telnet input filter, whole and cut into random
// reads, and random caller data through 0xFF doubling and back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "link/telnet.h"

namespace {

using Bytes = std::vector<unsigned char>;

struct Result {
    Bytes kept;
    bool telnet = false;
    TelnetFilter::State state = TelnetFilter::State::Data;
};

// Feeds `stream` to a fresh filter in reads of the sizes `next_size` gives.
template <class NextSize>
Result run_filter(const Bytes& stream, NextSize next_size) {
    Result result;
    TelnetFilter filter;
    size_t at = 0;
    while (at < stream.size()) {
        size_t size = std::min(next_size(), stream.size() - at);
        Bytes read(stream.begin() + static_cast<std::ptrdiff_t>(at),
                   stream.begin() + static_cast<std::ptrdiff_t>(at + size));
        size_t kept = filter.filter(read.data(), read.size(), result.telnet);
        if (kept > read.size()) std::abort();
        result.kept.insert(result.kept.end(), read.begin(), read.begin() + static_cast<std::ptrdiff_t>(kept));
        at += size;
    }
    result.state = filter.state();
    return result;
}

// Drops every NUL that follows a CR, however many: the only way in which the
// cut of a stream into reads may change what the filter keeps.
Bytes without_nuls_after_cr(const Bytes& data) {
    Bytes out;
    bool after_cr = false;
    for (unsigned char byte : data) {
        if (byte == 0 && after_cr) continue;
        after_cr = byte == '\r';
        out.push_back(byte);
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    uint32_t seed = static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8;
    Bytes stream(data + 2, data + size);

    Result whole = run_filter(stream, [&] { return stream.size() + 1; });
    Result cut = run_filter(stream, [&] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<size_t>(seed >> 16) % 24 + 1;
    });
    if (whole.telnet != cut.telnet || whole.state != cut.state) std::abort();
    if (without_nuls_after_cr(whole.kept) != without_nuls_after_cr(cut.kept)) std::abort();

    // Treat the stream as caller data: doubling its 0xFF bytes the way the
    // socket writer does and filtering the result gives the data back, less
    // the NUL of each CR NUL.
    Bytes doubled;
    size_t at = 0;
    while (at < stream.size()) {
        size_t chunk = telnet_chunk_length(stream.data() + at, stream.size() - at, true);
        if (chunk == 0 || chunk > stream.size() - at) std::abort();
        doubled.insert(doubled.end(), stream.begin() + static_cast<std::ptrdiff_t>(at),
                       stream.begin() + static_cast<std::ptrdiff_t>(at + chunk));
        if (stream[at + chunk - 1] == kTelnetIac) doubled.push_back(kTelnetIac);
        at += chunk;
    }
    Result back = run_filter(doubled, [&] { return doubled.size() + 1; });
    Bytes expected;
    unsigned char previous = 0xFF;
    for (unsigned char byte : stream) {
        if (!(byte == 0 && previous == '\r')) expected.push_back(byte);
        previous = byte;
    }
    if (back.kept != expected || back.state != TelnetFilter::State::Data) std::abort();
    return 0;
}
