// The test board's telnet negotiation with a caller's client: what it
// answers to each kind of offer, what it learns (window size, terminal
// type), and when it counts everything as settled.  Every case is fed whole
// and again one byte at a time, which must make no difference.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/testboard/negotiation.h"

namespace {

using namespace telnet_byte;
using namespace telnet_option;

// The casts are needed because a braced list of char doesn't accept an unsigned char parameter
// without narrowing. The list also fixes the length at three bytes, so an option numbered 0 would
// still be kept.
std::string command(unsigned char verb, unsigned char option) {
    return {static_cast<char>(kIac), static_cast<char>(verb), static_cast<char>(option)};
}
// The payload goes in as given: a 255 inside it is not doubled here. A caller whose payload holds
// that byte must double it first, as the 255-column case in the table does by building its bytes
// by hand.
std::string sub(unsigned char option, const std::string& bytes) {
    return std::string{static_cast<char>(kIac), static_cast<char>(kSubBegin), static_cast<char>(option)} + bytes +
           std::string{static_cast<char>(kIac), static_cast<char>(kSubEnd)};
}
// Each side takes two bytes, high byte first: 90 by 30 becomes 00 5A 00 1E, and a width of 300
// would start 01 2C. Because of how sub() works, a size with a 255 in one of its bytes can't be
// built with this.
std::string window(int width, int height) {
    return sub(kWindowSize, {static_cast<char>(width >> 8), static_cast<char>(width & 0xFF),
                             static_cast<char>(height >> 8), static_cast<char>(height & 0xFF)});
}
// The leading zero byte means IS, the client telling its type. It is built with a count because a
// plain "\0" literal would convert to an empty string.
std::string type_is(const std::string& name) { return sub(kTerminalType, std::string(1, '\0') + name); }
// The byte 1 means SEND, the board asking for the type. It is the expected reply once the client
// agrees to tell its terminal type.
const std::string kTypeSend = sub(kTerminalType, "\x01");

// What C-Kermit sends on connecting, in its order, with its default
// settings: its answers to the board's opening and its own offers.
const std::string kKermitOffers = command(kDo, kEcho) + command(kWill, 37) + command(kWill, kWindowSize) +
                                  command(kWill, kTerminalType) + command(kWill, 39) + command(kWill, 44) +
                                  command(kDo, kSuppressGoAhead) + command(kWill, kSuppressGoAhead) +
                                  command(kDo, kBinary) + command(kWill, kBinary);
// A client that agrees to everything the board opened with.
const std::string kAllAgreed = command(kDo, kEcho) + command(kDo, kSuppressGoAhead) + command(kDo, kBinary) +
                               command(kWill, kSuppressGoAhead) + command(kWill, kBinary) +
                               command(kWill, kWindowSize) + command(kWill, kTerminalType);
// A client that refuses it all.
const std::string kAllRefused = command(kDont, kEcho) + command(kDont, kSuppressGoAhead) + command(kDont, kBinary) +
                                command(kWont, kSuppressGoAhead) + command(kWont, kBinary) +
                                command(kWont, kWindowSize) + command(kWont, kTerminalType);

// One conversation, and what the negotiation must have said and learnt by the end of it.
struct Case {
    const char* name;
    std::string client;  // everything the client sends
    // Compared byte for byte, so order and repeats count. An empty string means the board must
    // stay silent.
    std::string replies; // everything the board answers (after its opening)
    // A refusal settles an option as well as an answer does. Agreeing to tell the window size or
    // terminal type does not, until the value itself has arrived.
    bool settled;
    // 0 stands both for a side that was not told and for one the client told as 0.
    int width;
    int height;
    std::string type;
};

// Built on the first call and kept for the whole run, so the tests can hold references into it.
const std::vector<Case>& cases() {
    // Literals with zero bytes carry an explicit length, or they would be cut at the first zero.
    // In the doubled case 00 FF FF 00 18 reads as 00 FF 00 18, which is 255 by 24. In the terminal
    // type case the characters kept before the run of z come to 26, so 14 of the 20 z's fit within
    // 40.
    static const std::vector<Case> table = {
        {"C-Kermit: its offers refused but window size and terminal type, and both told",
         kKermitOffers + window(90, 30) + type_is("VT320"),
         command(kDont, 37) + kTypeSend + command(kDont, 39) + command(kDont, 44), true, 90, 30, "VT320"},
        {"C-Kermit before it tells anything: not settled", kKermitOffers,
         command(kDont, 37) + kTypeSend + command(kDont, 39) + command(kDont, 44), false, 0, 0, ""},
        {"window told but terminal type not yet", kAllAgreed + window(100, 40), kTypeSend, false, 100, 40, ""},
        {"all agreed and told", kAllAgreed + window(132, 50) + type_is("xterm"), kTypeSend, true, 132, 50, "xterm"},
        {"all refused: settled with nothing told, and no answer to an answer", kAllRefused, "", true, 0, 0, ""},
        {"nothing answered yet", "", "", false, 0, 0, ""},
        {"options the board does not take are refused, each time asked",
         kAllRefused + command(kDo, 6) + command(kWill, 34) + command(kDo, 200) + command(kDo, 6),
         command(kWont, 6) + command(kDont, 34) + command(kWont, 200) + command(kWont, 6), true, 0, 0, ""},
        {"a request repeated once granted is not answered again",
         kAllRefused + command(kWill, kSuppressGoAhead) + command(kWill, kSuppressGoAhead),
         command(kDo, kSuppressGoAhead), true, 0, 0, ""},
        {"an option turned off after agreeing is acknowledged once",
         kAllAgreed + window(80, 25) + type_is("ANSI") + command(kWont, kBinary) + command(kWont, kBinary) +
             command(kDont, kEcho),
         kTypeSend + command(kDont, kBinary) + command(kWont, kEcho), true, 80, 25, "ANSI"},
        {"a client that stops telling its window size no longer holds things up",
         kAllAgreed + type_is("ANSI") + command(kWont, kWindowSize), kTypeSend + command(kDont, kWindowSize), true, 0,
         0, "ANSI"},
        {"a client that offers after refusing is taken at its word",
         kAllRefused + command(kWill, kWindowSize) + window(81, 26), command(kDo, kWindowSize), true, 81, 26, ""},
        {"window size with 255 doubled inside the subnegotiation",
         kAllRefused + command(kWill, kWindowSize) + sub(kWindowSize, std::string("\x00\xff\xff\x00\x18", 5)),
         command(kDo, kWindowSize), true, 255, 24, ""},
        {"window size sent before it was offered is not taken",
         window(90, 30) + kAllRefused + command(kWill, kWindowSize), command(kDo, kWindowSize), false, 0, 0, ""},
        {"window size of the wrong length is not taken", kAllRefused + command(kWill, kWindowSize) +
                                                            sub(kWindowSize, std::string("\x00\x5a\x00", 3)),
         command(kDo, kWindowSize), false, 0, 0, ""},
        {"an unknown side is told as 0", kAllAgreed + window(0, 30) + type_is("ANSI"), kTypeSend, true, 0, 30,
         "ANSI"},
        {"overlong subnegotiation is not read",
         kAllAgreed + sub(kTerminalType, std::string(1, '\0') + std::string(100, 'A')) + window(90, 30), kTypeSend,
         false, 90, 30, ""},
        {"terminal type keeps letters, digits and -_.+/ only, at most 40",
         kAllAgreed + window(80, 24) + type_is("xterm-256color\x1b[2J;rm -rf $HOME`x`" + std::string(20, 'z')),
         kTypeSend, true, 80, 24, "xterm-256color2Jrm-rfHOMEx" + std::string(14, 'z')},
        {"terminal type is taken only when asked for and with IS",
         kAllRefused + type_is("ANSI") + command(kWill, kTerminalType) + sub(kTerminalType, "\x01"),
         command(kDo, kTerminalType) + kTypeSend, false, 0, 0, ""},
        {"data among the commands is dropped, IAC IAC too",
         std::string("typed ahead\r\n\xff\xff", 15) + kAllRefused + "more", "", true, 0, 0, ""},
        {"other commands (NOP, GA, AYT) and a stray SE are passed over",
         std::string("\xff\xf1\xff\xf9\xff\xf6\xff\xf0", 8) + kAllRefused, "", true, 0, 0, ""},
        {"a command inside a subnegotiation ends it unread and is answered",
         kAllRefused + command(kWill, kWindowSize) + std::string("\xff\xfa\x1f\x00\x50", 5) +
             command(kWill, 34) + window(90, 30),
         command(kDo, kWindowSize) + command(kDont, 34), true, 90, 30, ""},
    };
    return table;
}

// The parameter is an index into cases(), not the case itself, so the test's own name shows just a
// number.
class BoardTelnet : public ::testing::TestWithParam<size_t> {};

TEST(BoardTelnetOpening, OffersAndAsksWhatABoardDoes) {
    CallerNegotiation telnet;
    // The three offers come first, then the four requests, and the comparison holds them to that
    // order.
    EXPECT_EQ(telnet.opening(), command(kWill, kEcho) + command(kWill, kSuppressGoAhead) + command(kWill, kBinary) +
                                    command(kDo, kSuppressGoAhead) + command(kDo, kBinary) +
                                    command(kDo, kWindowSize) + command(kDo, kTerminalType));
    EXPECT_FALSE(telnet.settled());
    // want_yes is an option asked for and not yet answered. The client's echo stays at no because
    // the opening offers the board's echo without asking for the client's.
    EXPECT_EQ(telnet.board_side(kEcho), CallerNegotiation::Q::want_yes);
    EXPECT_EQ(telnet.client_side(kWindowSize), CallerNegotiation::Q::want_yes);
    EXPECT_EQ(telnet.client_side(kEcho), CallerNegotiation::Q::no);
}

TEST_P(BoardTelnet, AnswersAndLearns) {
    const Case& c = cases()[GetParam()];
    for (bool byte_by_byte : {false, true}) {
        SCOPED_TRACE(std::string(c.name) + (byte_by_byte ? ", byte by byte" : ", whole"));
        CallerNegotiation telnet;
        // The text is checked in the test above and dropped here, but the call has to come first:
        // the expected replies count on these options being outstanding. That is why the client's
        // DO ECHO is taken as an answer and gets no reply.
        telnet.opening();
        std::string replies;
        // Read as unsigned so that the command byte compares as 255 and not as a negative char.
        const auto* bytes = reinterpret_cast<const unsigned char*>(c.client.data());
        if (byte_by_byte) {
            // Replies must add up across calls for this pass to match the whole one, and a command
            // split between calls must be remembered. A client that sends nothing makes no call
            // here, while the other branch passes a length of 0.
            for (size_t i = 0; i < c.client.size(); ++i) telnet.receive(bytes + i, 1, replies);
        } else {
            telnet.receive(bytes, c.client.size(), replies);
        }
        EXPECT_EQ(replies, c.replies);
        EXPECT_EQ(telnet.settled(), c.settled);
        EXPECT_EQ(telnet.width(), c.width);
        EXPECT_EQ(telnet.height(), c.height);
        EXPECT_EQ(telnet.terminal_type(), c.type);
        // Every case has to end between commands. One that stopped inside a command or
        // subnegotiation would fail here even with the right replies.
        EXPECT_EQ(telnet.reading(), CallerNegotiation::Read::data);
    }
}

// The range leaves out its end, so the indexes run from 0 to the last row, and a row added to the
// table is run without a change here.
INSTANTIATE_TEST_SUITE_P(Cases, BoardTelnet, ::testing::Range<size_t>(0, cases().size()));

TEST(BoardTelnetStates, EachSideEndsAsTheClientLeftIt) {
    CallerNegotiation telnet;
    telnet.opening();
    std::string replies;
    // The client has agreed to binary in both directions, then withdraws its own.
    const std::string client = kKermitOffers + command(kWont, kBinary);
    telnet.receive(reinterpret_cast<const unsigned char*>(client.data()), client.size(), replies);
    using Q = CallerNegotiation::Q;
    EXPECT_EQ(telnet.board_side(kEcho), Q::yes);
    // The two directions are kept apart: withdrawing the client's binary leaves the board's on.
    EXPECT_EQ(telnet.board_side(kBinary), Q::yes);
    EXPECT_EQ(telnet.client_side(kBinary), Q::no);
    EXPECT_EQ(telnet.client_side(kWindowSize), Q::yes);
    // Option 37 was offered by the client and refused, so its side rests at no. Nothing was asked
    // of the board's side, which is still where it began.
    EXPECT_EQ(telnet.client_side(37), Q::no);
    EXPECT_EQ(telnet.board_side(37), Q::no);
}

} // namespace
