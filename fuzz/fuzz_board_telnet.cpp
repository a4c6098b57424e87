// Random client bytes through the test board's telnet negotiation, whole and
// cut into random reads: the same answers and the same findings either way,
// answers that are only well-formed commands agreeing to nothing the board
// does not take, never more answer than question, and what it learns
// within bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tools/testboard/negotiation.h"

namespace {

using namespace telnet_byte;
using namespace telnet_option;

struct Outcome {
    std::string replies;
    bool settled = false;
    int width = 0;
    int height = 0;
    std::string type;
    CallerNegotiation::Read reading = CallerNegotiation::Read::data;
    bool operator==(const Outcome&) const = default;
};

template <class NextSize> Outcome run(const uint8_t* data, size_t size, NextSize next_size) {
    CallerNegotiation telnet;
    telnet.opening();
    Outcome outcome;
    for (size_t at = 0; at < size;) {
        const size_t piece = std::min(next_size(), size - at);
        telnet.receive(data + at, piece, outcome.replies);
        at += piece;
    }
    outcome.settled = telnet.settled();
    outcome.width = telnet.width();
    outcome.height = telnet.height();
    outcome.type = telnet.terminal_type();
    outcome.reading = telnet.reading();
    return outcome;
}

bool board_does(unsigned char option) { return option == kEcho || option == kSuppressGoAhead || option == kBinary; }
bool client_may(unsigned char option) {
    return option == kSuppressGoAhead || option == kBinary || option == kWindowSize || option == kTerminalType;
}

void check_replies(const std::string& replies) {
    const std::string send_type = {static_cast<char>(kIac),         static_cast<char>(kSubBegin),
                                   static_cast<char>(kTerminalType), '\x01',
                                   static_cast<char>(kIac),         static_cast<char>(kSubEnd)};
    int type_asked = 0;
    for (size_t at = 0; at < replies.size();) {
        if (replies.compare(at, send_type.size(), send_type) == 0) {
            ++type_asked;
            at += send_type.size();
            continue;
        }
        if (replies.size() - at < 3 || static_cast<unsigned char>(replies[at]) != kIac) std::abort();
        const auto verb = static_cast<unsigned char>(replies[at + 1]);
        const auto option = static_cast<unsigned char>(replies[at + 2]);
        if (verb < kWill || verb > kDont) std::abort();
        if (verb == kWill && !board_does(option)) std::abort();
        if (verb == kDo && !client_may(option)) std::abort();
        at += 3;
    }
    if (type_asked > 1) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    uint32_t seed = static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8;
    data += 2;
    size -= 2;

    const Outcome whole = run(data, size, [&] { return size + 1; });
    const Outcome cut = run(data, size, [&] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<size_t>(seed >> 16) % 16 + 1;
    });
    if (!(whole == cut)) std::abort();

    check_replies(whole.replies);
    // Each answer is to a command of at least three bytes; the one request
    // of the board's own (for the terminal type) is the only extra.
    if (whole.replies.size() > size + 6) std::abort();
    if (whole.width < 0 || whole.width > 0xFFFF || whole.height < 0 || whole.height > 0xFFFF) std::abort();
    if (whole.type.size() > CallerNegotiation::kMostTerminalType) std::abort();
    for (char c : whole.type) {
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                             c == '-' || c == '_' || c == '.' || c == '+' || c == '/';
        if (!allowed) std::abort();
    }
    return 0;
}
