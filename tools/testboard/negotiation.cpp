#include "tools/testboard/negotiation.h"

namespace {

using Q = CallerNegotiation::Q;
using Read = CallerNegotiation::Read;
using namespace telnet_byte;
using namespace telnet_option;

// --- The option state machine ---------------------------------------------

enum class Answer : uint8_t { none, agree, refuse };
struct Step {
    Q next;
    Answer answer;
};
// What arrived about one side of an option: the peer turns it on (WILL for
// the client's side, DO for the board's) and the board wants it on, the
// same for an option the board does not want, or the peer turns it off
// (WONT, DONT).
enum Heard { kOnWanted, kOnUnwanted, kOff, kHeardCount };
// RFC 1143's answers, state by state: a request the board takes is agreed
// to, one it does not is refused, an answer to the board's own request is
// not answered, and turning off what is on is acknowledged.
constexpr Step kSteps[3][kHeardCount] = {
    /* no */ {{Q::yes, Answer::agree}, {Q::no, Answer::refuse}, {Q::no, Answer::none}},
    /* yes */ {{Q::yes, Answer::none}, {Q::yes, Answer::none}, {Q::no, Answer::refuse}},
    /* want_yes (only ever of an option the board wants) */
    {{Q::yes, Answer::none}, {Q::yes, Answer::none}, {Q::no, Answer::none}},
};

// What the board does itself, and what it lets (and asks) the client do.
constexpr unsigned char kBoardDoes[] = {kEcho, kSuppressGoAhead, kBinary};
constexpr unsigned char kClientDoes[] = {kSuppressGoAhead, kBinary, kWindowSize, kTerminalType};

template <size_t N> constexpr bool listed(const unsigned char (&list)[N], unsigned char option) {
    for (unsigned char listed_option : list)
        if (listed_option == option) return true;
    return false;
}

void send_command(std::string& out, unsigned char verb, unsigned char option) {
    out += static_cast<char>(kIac);
    out += static_cast<char>(verb);
    out += static_cast<char>(option);
}

// --- The byte reader --------------------------------------------------------

enum class Act : uint8_t { none, verb, option, sub_begin, sub_byte, sub_end };
struct Move {
    Read next;
    Act act;
};
enum ByteClass { kOther, kIacByte, kSbByte, kSeByte, kVerbByte, kByteClasses };

ByteClass class_of(unsigned char byte) {
    if (byte == kIac) return kIacByte;
    if (byte == kSubBegin) return kSbByte;
    if (byte == kSubEnd) return kSeByte;
    if (byte >= kWill && byte <= kDont) return kVerbByte;
    return kOther;
}

// State by state and byte class.  Data is dropped; IAC IAC inside a
// subnegotiation is one 0xFF of it; an IAC inside one followed by anything
// but IAC or SE ends it unread and counts as that command.
constexpr Move kMoves[6][kByteClasses] = {
    /* data */
    {{Read::data, Act::none}, {Read::command, Act::none}, {Read::data, Act::none}, {Read::data, Act::none},
     {Read::data, Act::none}},
    /* command */
    {{Read::data, Act::none}, {Read::data, Act::none}, {Read::sub_option, Act::none}, {Read::data, Act::none},
     {Read::option, Act::verb}},
    /* option */
    {{Read::data, Act::option}, {Read::data, Act::option}, {Read::data, Act::option}, {Read::data, Act::option},
     {Read::data, Act::option}},
    /* sub_option */
    {{Read::sub, Act::sub_begin}, {Read::sub, Act::sub_begin}, {Read::sub, Act::sub_begin},
     {Read::sub, Act::sub_begin}, {Read::sub, Act::sub_begin}},
    /* sub */
    {{Read::sub, Act::sub_byte}, {Read::sub_iac, Act::none}, {Read::sub, Act::sub_byte}, {Read::sub, Act::sub_byte},
     {Read::sub, Act::sub_byte}},
    /* sub_iac */
    {{Read::data, Act::none}, {Read::sub, Act::sub_byte}, {Read::sub_option, Act::none}, {Read::data, Act::sub_end},
     {Read::option, Act::verb}},
};

// Longer subnegotiations than this are none the board reads.
constexpr size_t kMostSub = 64;
constexpr unsigned char kTypeIs = 0;
constexpr unsigned char kTypeSend = 1;

bool terminal_type_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.' || c == '+' || c == '/';
}

} // namespace

std::string CallerNegotiation::opening() {
    std::string out;
    for (unsigned char option : kBoardDoes) ask(us_, kWill, option, out);
    for (unsigned char option : kClientDoes) ask(him_, kDo, option, out);
    return out;
}

void CallerNegotiation::ask(std::array<Q, 256>& side, unsigned char verb, unsigned char option, std::string& replies) {
    // Only ever asked once, at the opening, of an option still off.
    if (side[option] != Q::no) return;
    side[option] = Q::want_yes;
    send_command(replies, verb, option);
}

void CallerNegotiation::receive(const unsigned char* data, size_t length, std::string& replies) {
    for (size_t i = 0; i < length; ++i) {
        const unsigned char byte = data[i];
        const Move move = kMoves[static_cast<int>(read_)][class_of(byte)];
        read_ = move.next;
        switch (move.act) {
        case Act::none: break;
        case Act::verb: verb_ = byte; break;
        case Act::option: negotiate(verb_, byte, replies); break;
        case Act::sub_begin:
            sub_option_ = byte;
            sub_.clear();
            sub_overlong_ = false;
            break;
        case Act::sub_byte:
            if (sub_.size() < kMostSub) sub_ += static_cast<char>(byte);
            else sub_overlong_ = true;
            break;
        case Act::sub_end: subnegotiation(); break;
        }
    }
}

void CallerNegotiation::negotiate(unsigned char verb, unsigned char option, std::string& replies) {
    // WILL and WONT speak of the client's side, DO and DONT of the board's.
    const bool client = verb == kWill || verb == kWont;
    std::array<Q, 256>& side = client ? him_ : us_;
    const bool on = verb == kWill || verb == kDo;
    const bool wanted = client ? listed(kClientDoes, option) : listed(kBoardDoes, option);
    const Heard heard = !on ? kOff : wanted ? kOnWanted : kOnUnwanted;
    const Q before = side[option];
    const Step step = kSteps[static_cast<int>(before)][heard];
    side[option] = step.next;
    if (step.answer != Answer::none) {
        const bool agree = step.answer == Answer::agree;
        send_command(replies, client ? (agree ? kDo : kDont) : (agree ? kWill : kWont), option);
    }
    if (client && before != Q::yes && step.next == Q::yes) client_turned_on(option, replies);
}

void CallerNegotiation::client_turned_on(unsigned char option, std::string& replies) {
    // A client that will tell its terminal type tells it when asked.
    if (option != kTerminalType || type_asked_) return;
    type_asked_ = true;
    replies += {static_cast<char>(kIac), static_cast<char>(kSubBegin), static_cast<char>(kTerminalType),
                static_cast<char>(kTypeSend), static_cast<char>(kIac), static_cast<char>(kSubEnd)};
}

void CallerNegotiation::subnegotiation() {
    if (sub_overlong_) return;
    if (sub_option_ == kWindowSize && him_[kWindowSize] == Q::yes && sub_.size() == 4) {
        auto at = [&](size_t i) { return static_cast<int>(static_cast<unsigned char>(sub_[i])); };
        width_ = at(0) << 8 | at(1);
        height_ = at(2) << 8 | at(3);
        window_told_ = true;
    } else if (sub_option_ == kTerminalType && him_[kTerminalType] == Q::yes && type_asked_ && !sub_.empty() &&
               static_cast<unsigned char>(sub_[0]) == kTypeIs) {
        terminal_type_.clear();
        for (size_t i = 1; i < sub_.size() && terminal_type_.size() < kMostTerminalType; ++i)
            if (terminal_type_char(sub_[i])) terminal_type_ += sub_[i];
        type_told_ = true;
    }
}

bool CallerNegotiation::settled() const {
    for (size_t option = 0; option < us_.size(); ++option)
        if (us_[option] == Q::want_yes || him_[option] == Q::want_yes) return false;
    if (him_[kWindowSize] == Q::yes && !window_told_) return false;
    if (him_[kTerminalType] == Q::yes && !type_told_) return false;
    return true;
}
