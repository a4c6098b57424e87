// The telnet input filter and the 0xFF chunking of output, byte by byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/telnet.h"

namespace {

// One row of the table. `reads` and `kept` run in parallel, one entry for each receive, and a read
// that must leave nothing has an empty string in `kept`. `telnet` and `end_state` are what must
// hold after the last read.
struct FilterCase {
    const char* name;
    std::vector<std::string> reads; // what each receive delivered
    std::vector<std::string> kept;  // what each read must keep
    bool telnet;                    // the peer was recognised as telnet
    TelnetFilter::State end_state;
};

// Builds the string a byte at a time so that it can hold zero bytes, where a string made from a
// plain literal would end at the first one. Taking ints lets a row write 0xFF without a cast.
std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out.push_back(static_cast<char>(v));
    return out;
}

using S = TelnetFilter::State;

const std::vector<FilterCase>& filter_cases() {
    // The split rows show what must outlast a read: 'a' 0xFF and then 0xFB 0x01 'b' must keep "a"
    // and then "b", so the second read has to finish the command the first began. A carriage
    // return is not remembered that way: CR NUL in one read loses the NUL, but a NUL that starts
    // the next read is kept.
    static const std::vector<FilterCase> cases = {
        {"PlainTextPasses", {"Hello\x1b[A\x7f"}, {"Hello\x1b[A\x7f"}, false, S::Data},
        {"DoubledIacIsOneFF", {bytes({'A', 0xFF, 0xFF, 'B'})}, {bytes({'A', 0xFF, 'B'})}, true, S::Data},
        {"WillEchoRemoved", {bytes({'a', 0xFF, 0xFB, 0x01, 'b'})}, {"ab"}, true, S::Data},
        {"EveryOptionVerbRemoved",
         {bytes({0xFF, 0xFB, 1, 'a', 0xFF, 0xFC, 3, 'b', 0xFF, 0xFD, 0xFF, 'c', 0xFF, 0xFE, 0x18, 'd'})},
         {"abcd"},
         true,
         S::Data},
        {"OneByteCommandsRemoved", {bytes({'x', 0xFF, 0xF1, 'y', 0xFF, 0x00, 'z', 0xFF, 0xF9})}, {"xyz"}, true, S::Data},
        {"CommandSplitAfterIac", {bytes({'a', 0xFF}), bytes({0xFB, 0x01, 'b'})}, {"a", "b"}, true, S::Data},
        {"CommandSplitBeforeOption", {bytes({'a', 0xFF, 0xFD}), bytes({0x03, 'b'})}, {"a", "b"}, true, S::Data},
        {"DoubledIacSplit", {bytes({0xFF}), bytes({0xFF, 'q'})}, {"", bytes({0xFF, 'q'})}, true, S::Data},
        {"SubnegotiationRemovedWhole",
         {bytes({'<', 0xFF, 0xFA, 0x18, 0x00, 'v', 't', '1', '0', 0xFF, 0xF0, '>'})},
         {"<>"},
         true,
         S::Data},
        {"DoubledIacInsideSubnegotiationDoesNotEndIt",
         {bytes({0xFF, 0xFA, 0x18, 0xFF, 0xFF, 'x', 0xFF, 0xF0, 'k'})},
         {"k"},
         true,
         S::Data},
        {"SubnegotiationAcrossReads",
         {bytes({'a', 0xFF, 0xFA, 0x1F, 0}), bytes({80, 0, 24, 0xFF}), bytes({0xF0, 'b'})},
         {"a", "", "b"},
         true,
         S::Data},
        {"UnfinishedSubnegotiationSwallowsRest", {bytes({0xFF, 0xFA, 0x18, 'a', 'b', 'c'})}, {""}, true, S::Sub},
        {"CrNulInOneReadKeepsCr", {bytes({'a', '\r', 0, 'b'})}, {"a\rb"}, false, S::Data},
        {"OnlyTheFirstNulAfterCrGoes", {bytes({'\r', 0, 0})}, {bytes({'\r', 0})}, false, S::Data},
        {"NulStartingAReadPasses", {"a\r", bytes({0, 'b'})}, {"a\r", bytes({0, 'b'})}, false, S::Data},
        {"NulAfterOtherBytePasses", {bytes({'a', 0, '\n', 0})}, {bytes({'a', 0, '\n', 0})}, false, S::Data},
        {"CrLfPasses", {"a\r\nb"}, {"a\r\nb"}, false, S::Data},
        {"NulAfterCommandFollowingCrPasses", {bytes({'\r', 0xFF, 0xF1, 0})}, {bytes({'\r', 0})}, true, S::Data},
        {"EndsWaitingForCommand", {bytes({'z', 0xFF})}, {"z"}, true, S::Command},
        {"EndsWaitingForOption", {bytes({0xFF, 0xFB})}, {""}, true, S::Option},
        {"EndsAfterSubnegotiationIac", {bytes({0xFF, 0xFA, 1, 0xFF})}, {""}, true, S::SubIac},
    };
    return cases;
}

class TelnetFilterCases : public testing::TestWithParam<FilterCase> {};

TEST_P(TelnetFilterCases, KeepsOnlyTheCallersBytes) {
    const FilterCase& c = GetParam();
    // The loop indexes `kept` by the position in `reads`, so a row with lists of unequal length
    // has to stop here.
    ASSERT_EQ(c.reads.size(), c.kept.size());
    // One filter and one flag serve all the reads of a row, since a command cut between two reads
    // is finished from the state the first left.
    TelnetFilter filter;
    bool telnet = false;
    for (size_t i = 0; i < c.reads.size(); ++i) {
        // The filter works in place, so it gets a copy and the shared table stays as written.
        std::string buffer = c.reads[i];
        // The result is how many bytes at the front of the buffer are kept; what lies past it is
        // not looked at. For 'A' 0xFF 0xFF 'B' it is 3, and the buffer starts 'A' 0xFF 'B'.
        size_t kept = filter.filter(reinterpret_cast<unsigned char*>(buffer.data()), buffer.size(), telnet);
        EXPECT_EQ(buffer.substr(0, kept), c.kept[i]) << "read " << i;
    }
    EXPECT_EQ(telnet, c.telnet);
    // The end state tells a finished command from one still waiting for bytes, which the kept text
    // alone cannot: "z" is kept whether or not a lone 0xFF followed it.
    EXPECT_EQ(filter.state(), c.end_state);
}

// The row's name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(Telnet, TelnetFilterCases, testing::ValuesIn(filter_cases()),
                         [](const testing::TestParamInfo<FilterCase>& param_info) { return std::string(param_info.param.name); });

TEST(TelnetFilter, TelnetFlagStaysSetOnceSeen) {
    TelnetFilter filter;
    bool telnet = false;
    // A doubled 0xFF is enough to set the flag, though it stands for a data byte and not a
    // command.
    std::string first = bytes({0xFF, 0xFF});
    filter.filter(reinterpret_cast<unsigned char*>(first.data()), first.size(), telnet);
    std::string second = "plain";
    filter.filter(reinterpret_cast<unsigned char*>(second.data()), second.size(), telnet);
    EXPECT_TRUE(telnet);
}

// With telnet on, 'a' 0xFF 'b' 0xFF gives 2, the length up to and including the first 0xFF; with
// it off the same bytes give 4, the whole length. Data without 0xFF is one chunk, and empty data
// gives 0.
TEST(TelnetChunk, EndsJustAfterTheFirstFFOnlyInTelnetMode) {
    struct Case {
        std::string data;
        bool telnet;
        size_t expected;
    } cases[] = {
        {"abc", true, 3},
        {bytes({'a', 0xFF, 'b', 0xFF}), true, 2},
        {bytes({0xFF, 'b'}), true, 1},
        {bytes({'a', 'b', 0xFF}), true, 3},
        {bytes({'a', 0xFF, 'b', 0xFF}), false, 4},
        {"", true, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(telnet_chunk_length(reinterpret_cast<const unsigned char*>(c.data.data()), c.data.size(), c.telnet),
                  c.expected)
            << testing::PrintToString(c.data) << " telnet=" << c.telnet;
    }
}

} // namespace
