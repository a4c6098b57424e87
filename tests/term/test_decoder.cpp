// The key decoder against scripted terminals on a clock that the test drives
// (so escape waits and idle times run exactly and at once).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "config/keys.h"
#include "config/keynames.h"
#include "config/macros.h"
#include "config/settings.h"
#include "config/user_defaults.h"
#include "support/key_text.h"
#include "support/temp_dir.h"
#include "term/decoder.h"

namespace {

// Time moves only when someone sleeps.
class TestClock final : public Clock {
public:
    // The start value can be chosen freely, so a test can place the wrap of the 32-bit count
    // inside its run.
    explicit TestClock(uint32_t start) : now_(start) {}
    uint32_t now_ms() override { return now_; }
    // Zero and negative waits leave the time alone. The unsigned addition wraps past 0xFFFFFFFF to
    // 0, just as a tick count does.
    void sleep_ms(int ms) override {
        if (ms > 0) now_ += static_cast<uint32_t>(ms);
    }

private:
    uint32_t now_;
};

// Which of the two terminals a packet comes from. A packet is handed out by the matching read
// function, read_link or read_console.
enum class From { link, console };

// One packet: its bytes become readable `at` ms after the script starts.
struct Arrival {
    // Counted from the construction of the source, not from the clock's own start value. Entries
    // must be in ascending order, because a packet waits until the one before it has been taken.
    uint32_t at;
    // May be empty: reading such a packet gives 0 bytes and still uses it up, which the mouse test
    // needs.
    std::string bytes;
    From from = From::link;
};

// The modifier keys held from `at` on.
struct Modifiers {
    uint32_t at;
    // The complete state from `at` on. It replaces the previous entry instead of adding to it, so
    // 0 means that everything was let go.
    int state;
};

// The two ways a caller can vanish. With read_fails the link read itself returns -1; with
// carrier_drops the reads go on normally and carrier() alone tells that the caller has gone.
enum class Hangup { read_fails, carrier_drops };

// Both terminals, played from a script.  A wait ends early when the next
// scripted event falls inside it, as a real wait ends when input arrives.
class ScriptedSource final : public InputSource {
public:
    // Takes the clock's present value as time 0 of the script, so the clock must be constructed
    // first. `hangup_at` counts from the same moment as the arrivals.
    ScriptedSource(TestClock& clock, std::vector<Arrival> script, uint32_t hangup_at)
        : clock_(clock), start_(clock.now_ms()), script_(std::move(script)), hangup_at_(hangup_at) {}

    bool remote = true;
    bool console = false;
    Hangup hangup = Hangup::read_fails;
    std::vector<Modifiers> modifiers;
    // Clicks carry no time of their own: the next console read takes the first one, together with
    // whatever bytes are due.
    std::vector<MouseClick> clicks; // one per console read, while any remain
    std::vector<uint32_t> beeps;    // when the bell rang

    // Unsigned subtraction stays right across the wrap. With a start of 0xFFFFFFFF - 30000 and
    // 45000 ms slept, the clock shows 14999 and the difference is still 45000.
    uint32_t elapsed() const { return clock_.now_ms() - start_; }

    bool console_present() override { return console; }
    // `click` is written only while scripted clicks remain; otherwise the caller's value stays as
    // it was. A click and bytes can come from the same read.
    int read_console(unsigned char* buffer, int size, MouseClick& click) override {
        if (!clicks.empty()) {
            click = clicks.front();
            clicks.erase(clicks.begin());
        }
        return take(From::console, buffer, size);
    }
    int modifier_state() override {
        int state = 0;
        // The last entry whose time has come wins, so the list has to be in ascending order of
        // `at`.
        for (const Modifiers& m : modifiers)
            if (m.at <= elapsed()) state = m.state;
        return state;
    }
    bool remote_present() override { return remote; }
    int read_link(unsigned char* buffer, int size) override {
        if (lost_) return -1;
        // Checked before any packet is handed out, so a packet due at or after the hangup is never
        // delivered in this mode. The failure is latched, and later reads fail through lost_
        // alone.
        if (hangup == Hangup::read_fails && elapsed() >= hangup_at_) {
            lost_ = true;
            return -1;
        }
        return take(From::link, buffer, size);
    }
    // The conditional covers the whole `||` expression: 0 once the link is marked lost or the
    // scripted carrier drop is due, otherwise 1. Asking does not set lost_; in carrier_drops mode
    // that takes a call to mark_lost.
    int carrier() override { return lost_ || (hangup == Hangup::carrier_drops && elapsed() >= hangup_at_) ? 0 : 1; }
    bool lost() override { return lost_; }
    void mark_lost() override { lost_ = true; }
    void wait(int ms) override {
        // A decoder that ignores the hangup would wait for ever.
        if (elapsed() > hangup_at_ + 10000000u) {
            // Setting lost_ as well as reporting the failure gives the decoder a reason to stop,
            // so the run ends with a failed test instead of a hang.
            ADD_FAILURE() << "still waiting long after the hangup";
            lost_ = true;
            return;
        }
        // UINT32_MAX stands for no event ahead, in which case the wait runs its full length.
        uint32_t due = UINT32_MAX;
        // The hangup counts only while it lies ahead. Once past, it would make every later wait
        // return at once below, the clock would stand still and a test without a caller could not
        // reach its idle timeout.
        if (elapsed() < hangup_at_) due = hangup_at_;
        // A packet that no terminal present can take would stop the clock.
        for (size_t i = next_; i < script_.size(); ++i)
            if (script_[i].from == From::link ? remote : console) due = std::min(due, script_[i].at);
        // Past modifier changes are left out for the same reason as a past hangup: they stay in
        // the list for good and would freeze the clock.
        for (const Modifiers& m : modifiers)
            if (m.at > elapsed()) due = std::min(due, m.at);
        // A packet is due but not yet read. Time must not move, so that its keys carry the
        // scripted time.
        if (due <= elapsed()) return;
        // Time goes on even for a caller that spins without waiting.
        if (ms <= 0) ms = 1;
        // The wait is cut at the next event: at time 0 with a packet due at 200, wait(350) moves
        // the clock to 200. Since `due` is later than now here, the subtraction cannot wrap.
        clock_.sleep_ms(static_cast<int>(std::min<uint32_t>(static_cast<uint32_t>(ms), due - elapsed())));
    }
    void beep() override { beeps.push_back(elapsed()); }

private:
    // Arrivals are delivered in script order, one packet per read.
    int take(From from, unsigned char* buffer, int size) {
        // Looks at the front packet alone. If that one belongs to the other terminal or is still
        // to come, nothing is read, even when a later packet would suit.
        if (next_ >= script_.size() || script_[next_].from != from || script_[next_].at > elapsed()) return 0;
        // A reference, so that what the erase below leaves stays in the script. A packet longer
        // than `size` is spread over several reads, and next_ moves on when its last byte is gone.
        std::string& bytes = script_[next_].bytes;
        size_t n = std::min(bytes.size(), static_cast<size_t>(size));
        std::memcpy(buffer, bytes.data(), n);
        bytes.erase(0, n);
        if (bytes.empty()) ++next_;
        return static_cast<int>(n);
    }

    // Shared with the decoder under test; a wait here moves the time that the decoder sees.
    TestClock& clock_;
    uint32_t start_;
    std::vector<Arrival> script_;
    size_t next_ = 0;
    uint32_t hangup_at_;
    // Set by a failed link read, by mark_lost or by the guard in wait, and never cleared.
    bool lost_ = false;
};

// Everything one decoder needs, with the built-in bindings and default
// settings unless a test changes them.
struct Rig {
    // Resets settings, user defaults and bindings but builds no decoder yet, so a test can still
    // change all of them and the source first.
    explicit Rig(std::vector<Arrival> script, uint32_t hangup_at = 100000, uint32_t clock_start = 1000)
        : clock(clock_start), source(clock, std::move(script), hangup_at) {
        settings_reset(settings);
        user_defaults_reset(user);
        keys_builtin(bindings);
    }

    // Builds the decoder on the first call and returns the same one afterwards, so its queue and
    // idle state carry over between the calls of a test.
    KeyDecoder& decoder() {
        if (!decoder_) decoder_ = std::make_unique<KeyDecoder>(source, clock, bindings, settings, user);
        return *decoder_;
    }

    // Decisions until the link is lost or the caller timed out.
    std::vector<std::string> decode_all() {
        std::vector<std::string> keys;
        // The limit ends a run whose decoder never reports an end. It has to stay above the
        // longest expected list, which is InputQueue::kCapacity + 1 entries in the full queue
        // test.
        for (int i = 0; i < 20000; ++i) {
            unsigned char ch = 0;
            int code = decoder().read_key(ch);
            // Every return from read_key has to be a decision; 0 is not one.
            EXPECT_NE(code, 0);
            // The text carries the time of the decision, not of the arrival: an Escape sent at 0
            // and decided after 350 ms reads "NORMAL EXIT@350". The end code is recorded before
            // the loop stops, so a list normally ends in LOST or TIMEOUT.
            keys.push_back(describe(code, ch, source.elapsed()));
            if (code == KEY_LOST || code == KEY_TIMEOUT) break;
        }
        return keys;
    }

    // The order of these members matters: the source's constructor reads the clock, so the clock
    // comes first.
    TestClock clock;
    ScriptedSource source;
    Settings settings;
    UserDefaults user;
    KeyBindings bindings;

private:
    // Null until decoder() is first called. Declared last, it is destroyed first, while the
    // objects it was built from still exist.
    std::unique_ptr<KeyDecoder> decoder_;
};

// ---------------------------------------------------------------- link stream

struct DecodeCase {
    // Becomes part of the test's name, so it must be unique and made of letters and digits, as
    // gtest requires.
    const char* name;
    std::vector<Arrival> script;
    std::vector<std::string> expected;
    const char* key_file = nullptr; // replaces the built-in bindings
    // Goes into ESCTICKS and gives the escape wait in milliseconds when key_speed is not positive.
    // The cases expect limits on it: 0 acts as 100 and 9000 as 3000.
    int esc_ticks = 350;
    // Goes into KEYSPEED. A positive value takes the place of esc_ticks, so 700 lets a sequence
    // finish 600 ms after its Escape; 0 and -5 leave esc_ticks in force.
    int key_speed = 0;
    uint32_t hangup = 1000; // when the caller goes
};

// The rows fill DecodeCase by position: name, script, expected, key_file, esc_ticks, key_speed,
// hangup. A row that changes a late field must therefore spell out those before it, with nullptr
// to keep the built-in bindings.
const std::vector<DecodeCase>& decode_cases() {
    // How to read a row: in EachByteRestartsTheWait, ESC at 0 would be decided at 350. The "[" at
    // 200 moves that to 550, so the "A" at 400 is still in time and the sequence becomes CURSOR
    // UP@400.
    static const std::vector<DecodeCase> cases = {
        // Escape timing.
        {"EscAloneWaitsTheKeySpeed", {{0, "\x1b"}}, {"NORMAL EXIT@350", "LOST@1000"}},
        {"SequenceInOnePacketNeedsNoWait", {{0, "\x1b[A"}}, {"CURSOR UP@0", "LOST@1000"}},
        {"EachByteRestartsTheWait",
         {{0, "\x1b"}, {200, "["}, {400, "A"}},
         {"CURSOR UP@400", "LOST@1000"}},
        {"RestArrivingAfterTheWaitIsText",
         {{0, "\x1b"}, {400, "[A"}},
         {"NORMAL EXIT@350", "'['@400", "'A'@400", "LOST@1000"}},
        {"CallersKeySpeedOverridesEscticks", {{0, "\x1b"}, {600, "[B"}}, {"CURSOR DOWN@600", "LOST@1000"}, nullptr,
         350, 700},
        {"ZeroWaitBecomes100", {{0, "\x1b"}}, {"NORMAL EXIT@100", "LOST@1000"}, nullptr, 0, 0},
        {"NegativeKeySpeedFallsBackToEscticks", {{0, "\x1b"}}, {"NORMAL EXIT@200", "LOST@1000"}, nullptr, 200, -5},
        {"WaitIsAtMost3000", {{0, "\x1b"}}, {"NORMAL EXIT@3000", "LOST@5000"}, nullptr, 9000, 0, 5000},
        {"HangupDuringTheWait", {{0, "\x1b"}}, {"LOST@100"}, nullptr, 350, 500, 100},

        // Longest complete match; unknown sequences.  A function key that
        // no binding names is skipped whole with the default keys too (ESC
        // bound alone): taken as ESC, it opens the exit menu and its last
        // letter answers it.
        {"UnboundF4Skipped", {{0, "\x1bOSx"}}, {"'x'@0", "LOST@1000"}},
        {"UnboundPageUpSkipped", {{0, "\x1b[5~x"}}, {"'x'@0", "LOST@1000"}},
        {"UnboundDeleteSkipped", {{0, "\x1b[3~x"}}, {"'x'@0", "LOST@1000"}},
        {"UnboundInsertSkipped", {{0, "\x1b[2~x"}}, {"'x'@0", "LOST@1000"}},
        {"UnboundF5Skipped", {{0, "\x1b[15~x"}}, {"'x'@0", "LOST@1000"}},
        {"UnboundCtrlUpSkipped", {{0, "\x1b[1;5Ax"}}, {"'x'@0", "LOST@1000"}},
        {"UnboundSequenceCompletedWithinTheKeySpeedSkipped", {{0, "\x1b"}, {200, "[5"}, {400, "~x"}},
         {"'x'@400", "LOST@1000"}},
        {"UnendedSequenceAfterTheKeySpeedDropped", {{0, "\x1b[1"}, {500, "x"}}, {"'x'@500", "LOST@1000"}},
        {"EscThenBracketAfterTheKeySpeedIsText", {{0, "\x1b"}, {400, "[5~"}},
         {"NORMAL EXIT@350", "'['@400", "'5'@400", "'~'@400", "LOST@1000"}},
        {"BoundSequencesBesideUnboundOnes", {{0, "\x1b[A\x1b[5~\x1b[B\x1bOA\x1bSx"}},
         {"CURSOR UP@0", "CURSOR DOWN@0", "CURSOR UP@0", "EXIT AND SAVE@0", "'x'@0", "LOST@1000"}},
        {"EscThenOtherKeyIsStillTheEscape", {{0, "\x1bx"}}, {"NORMAL EXIT@0", "'x'@0", "LOST@1000"}},
        {"UnknownCsiSkippedWhenEscIsUnbound", {{0, "\x1b[99~x"}}, {"'x'@0", "LOST@1000"},
         ":Cursor Up:\n^[[A\n"},
        {"UnknownSs3WithParametersSkipped", {{0, "\x1bO5;2?Px"}}, {"'x'@0", "LOST@1000"}, ":Cursor Up:\n^[[A\n"},
        {"OtherSecondByteDropsOnlyTheEscape", {{0, "\x1bxy"}}, {"'x'@0", "'y'@0", "LOST@1000"},
         ":Cursor Up:\n^[[A\n"},
        {"UnendedCsiEmptiesTheQueue", {{0, "\x1b[12"}, {500, "z"}}, {"'z'@500", "LOST@1000"},
         ":Cursor Up:\n^[[A\n"},
        {"EscapeThenBracketAloneEmptiesTheQueue", {{0, "\x1b["}, {500, "z"}}, {"'z'@500", "LOST@1000"},
         ":Help:\n^[[P1\n"},
        {"PrefixWaitsForMoreWithoutLimit",
         {{0, "ab"}, {700, "c"}},
         {"CURSOR DOWN@700", "LOST@1000"},
         ":Cursor Up:\nab\n:Cursor Down:\nabc\n"},
        {"ShorterCompleteMatchWhenTheLongerFails",
         {{0, "abd"}},
         {"CURSOR UP@0", "'d'@0", "LOST@1000"},
         ":Cursor Up:\nab\n:Cursor Down:\nabc\n"},
        {"ControlPrefixCompletedLater", {{0, "\x0b"}, {900, "b"}}, {"MARK BLOCK START@900", "LOST@1000"}},
        {"ControlPrefixWithUnboundSecondByte", {{0, "\x0bz"}}, {"'z'@0", "LOST@1000"}},
        {"OtherEscapedKeyWaitsToo",
         {{0, "~"}, {200, "A"}},
         {"CURSOR UP@200", "LOST@1000"},
         "ESCAPED_KEYS [~]\n\n:Cursor Up:\n~A\n:Help:\n~\n"},

        // Line ends from the caller.
        {"CrLfIsOneEnter", {{0, "a\r\nb"}}, {"'a'@0", "ENTER@0", "'b'@0", "LOST@1000"}},
        {"CrNulIsOneEnter", {{0, bytes({'a', 13, 0, 'b'})}}, {"'a'@0", "ENTER@0", "'b'@0", "LOST@1000"}},
        {"CrLfSplitAcrossReads", {{0, "a\r"}, {10, "\nb"}}, {"'a'@0", "ENTER@0", "'b'@10", "LOST@1000"}},
        {"LfAloneIsCtrlJ", {{0, "\n"}}, {"CURSOR DOWN@0", "LOST@1000"}},
        {"OnlyTheByteRightAfterCrFolds",
         {{0, "\r\r\n\n"}},
         {"ENTER@0", "ENTER@0", "CURSOR DOWN@0", "LOST@1000"}},

        // NUL + scan code pairs from the caller.
        {"NulPairCompletedByTheSecondByte", {{0, bytes({0})}, {300, "H"}}, {"CURSOR UP@300", "LOST@1000"}},
        {"UnboundNulPairIsDroppedWhole", {{0, bytes({0, 0x99, 'z'})}}, {"'z'@0", "LOST@1000"}},

        // Bytes without a binding.
        {"UnclaimedControlAndDelAreDropped",
         {{0, bytes({0x1C, 0x7F, 'a', 0xE9})}},
         {"'a'@0", "#233@0", "LOST@1000"},
         ":Cursor Up:\n^U\n"},
        {"EmptyTableInsertsPrintablesOnly",
         {{0, bytes({'a', 13, 0x1B, '[', 'A', 'b', 0x7F, ' '})}},
         {"'a'@0", "'b'@0", "' '@0", "LOST@1000"},
         ""},
    };
    return cases;
}

// gtest finds this overload by argument type and uses it when it shows the parameter, so messages
// carry the case name instead of a dump of the struct.
void PrintTo(const DecodeCase& c, std::ostream* out) { *out << c.name; }

class Decode : public testing::TestWithParam<DecodeCase> {};

// Settings and bindings are changed before decode_all, which is what builds the decoder here.
TEST_P(Decode, LinkStream) {
    const DecodeCase& c = GetParam();
    Rig rig(c.script, c.hangup);
    rig.settings.ESCTICKS = c.esc_ticks;
    rig.user.KEYSPEED = c.key_speed;
    // Tests the pointer, not the text: "" also gets here and leaves a table without bindings,
    // while nullptr keeps the built-in ones.
    if (c.key_file) {
        // Without this the built-in bindings could remain beside those of the case, and sequences
        // meant to be unbound might still match.
        keys_clear(rig.bindings);
        keys_parse(c.key_file, rig.bindings, false);
    }
    EXPECT_EQ(rig.decode_all(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, Decode, testing::ValuesIn(decode_cases()),
                         [](const testing::TestParamInfo<DecodeCase>& param) { return param.param.name; });

TEST(DecodeBindings, NoneSwallowsItsSequence) {
    // The packet holds the Cursor Up sequence, an "x" and Ctrl-U, which is bound to Cursor Up as
    // well. That second binding shows that only the rebound sequence goes silent.
    Rig rig({{0, "\x1b[Ax\x15"}}, 1000);
    for (KeyBinding& binding : rig.bindings.bindings)
        if (binding.bytes() == "\x1b[A") binding.function = FN_NONE;
    // The sequence still matches and is used up whole. Were it merely unbound text, its "[" and
    // "A" could turn up before the "x".
    EXPECT_EQ(rig.decode_all(), (std::vector<std::string>{"'x'@0", "CURSOR UP@0", "LOST@1000"}));
}

TEST(DecodeBindings, EndMarkModeTakesCtrlZ) {
    for (bool end_mark : {false, true}) {
        Rig rig({{0, "\x1a"}}, 1000);
        // The mode goes before the binding: the same byte 0x1A is Cursor Right with the mode off
        // and Ctrl-Z with it on.
        rig.decoder().set_end_mark_mode(end_mark);
        std::string first = end_mark ? "CTRL-Z@0" : "CURSOR RIGHT@0";
        EXPECT_EQ(rig.decode_all(), (std::vector<std::string>{first, "LOST@1000"}));
    }
}

// ---------------------------------------------------------------- asking the caller's terminal

// A question to the caller's terminal waits a second for the cursor report.
// The report never becomes keys, also when it comes late or in pieces; what
// the caller types around it does.
TEST(DecodeReport, CursorReportIsTakenOutOfTheInput) {
    // Each case first asks for the position and then decodes what is left. In the first one the
    // report completes at 50, so "a" and "b", queued since 0, are decoded at 50 too. A lone Escape
    // at 1500 is held until 2200, because it might begin the late report.
    struct Case {
        const char* name;
        std::vector<Arrival> script;
        bool answered;
        int row;
        int col;
        std::vector<std::string> keys; // decoded afterwards
    } cases[] = {
        {"between typed keys", {{0, "ab"}, {50, "\x1b[3;2Rc"}}, true, 3, 2, {"'a'@50", "'b'@50", "'c'@50", "LOST@30000"}},
        {"in pieces", {{0, "\x1b[1"}, {30, "2;4"}, {60, "0R"}}, true, 12, 40, {"LOST@30000"}},
        {"none", {{1500, "x"}}, false, 0, 0, {"'x'@1500", "LOST@30000"}},
        {"late", {{1500, "\x1b[1;3R"}, {1600, "y"}}, false, 0, 0, {"'y'@1600", "LOST@30000"}},
        {"late and in pieces", {{1500, "\x1b[1;"}, {1550, "3R"}}, false, 0, 0, {"LOST@30000"}},
        {"Escape key while a late one may come", {{1500, "\x1b"}}, false, 0, 0, {"NORMAL EXIT@2200", "LOST@30000"}},
        // Past the time a late report is looked for, it is an escape
        // sequence no binding names, skipped whole like any other.
        {"too late", {{12000, "\x1b[1;3R"}}, false, 0, 0, {"LOST@30000"}},
        {"only one is taken", {{1500, "\x1b[1;3R\x1b[1;3Rz"}}, false, 0, 0, {"'z'@1500", "LOST@30000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(c.script, 30000);
        // Zero on entry, and expected to be zero still when no report came: an unanswered question
        // must not touch row or column.
        int row = 0;
        int col = 0;
        // The report gives the row first: ESC [ 3 ; 2 R is row 3, column 2.
        EXPECT_EQ(rig.decoder().take_position_report(1000, row, col), c.answered);
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(col, c.col);
        // An unanswered question may use up its second but no more.
        EXPECT_LE(rig.source.elapsed(), 1000u);
        EXPECT_EQ(rig.decode_all(), c.keys);
    }
}

// ---------------------------------------------------------------- macros and the local console

TEST(DecodeMacros, PushedKeysAndTextGoInFrontAndDecodeByOrigin) {
    Rig rig({{0, "xyz"}}, 1000);
    KeyDecoder& decoder = rig.decoder();
    unsigned char ch = 0;
    // Reading "x" brings the whole packet into the queue, so "yz" is already waiting when the
    // pushes below go in front of it.
    ASSERT_EQ(decoder.read_key(ch), FN_INSERT_CHAR);
    EXPECT_EQ(ch, 'x');
    // Text: CR is Enter, every other byte is inserted, control bytes too.
    decoder.push_input("a\x19\r", 3, true);
    // Keys: decoded as if typed.
    decoder.push_input("\x19\x1b", 2, false);
    // The later push comes out first: keys, then text, then the typed rest. Byte 0x19 appears both
    // ways, as DELETE LINE among the keys and as character 25 in the text.
    EXPECT_EQ(rig.decode_all(), (std::vector<std::string>{"DELETE LINE@0", "NORMAL EXIT@0", "'a'@0", "#25@0",
                                                          "ENTER@0", "'y'@0", "'z'@0", "LOST@1000"}));
}

// A macro's bytes are all there at once, so its escape key and its unfinished
// prefixes decide without waiting; only a prefix at the very end waits, for
// the typist to finish it.
TEST(DecodeMacros, KeysDecideWithoutWaitingForMore) {
    // The "b" typed at 300 is there to finish the prefix at the end of the second push.
    Rig rig({{300, "b"}}, 1000);
    KeyDecoder& decoder = rig.decoder();
    decoder.push_input("\x1b", 1, false);
    unsigned char ch = 0;
    EXPECT_EQ(decoder.read_key(ch), FN_NORMAL_EXIT);
    // From the link, a lone Escape would have cost the escape wait; from a macro no time passes.
    EXPECT_EQ(rig.source.elapsed(), 0u);
    // Traced: 0x0B before "z" matches nothing and is dropped, "z" is inserted, and ESC before 0x0B
    // is the plain key. The last 0x0B has nothing after it and waits for the typed "b", giving
    // MARK BLOCK START at 300.
    decoder.push_input("\x0bz\x1b\x0b", 4, false);
    EXPECT_EQ(rig.decode_all(),
              (std::vector<std::string>{"'z'@0", "NORMAL EXIT@0", "MARK BLOCK START@300", "LOST@1000"}));

    // "ab" is both a complete binding and the start of "abc". Typed by a caller it would wait for
    // more, as PrefixWaitsForMoreWithoutLimit shows; from a macro the shorter match is taken at
    // once.
    Rig longer({}, 1000);
    keys_clear(longer.bindings);
    keys_parse(":Cursor Up:\nab\n:Cursor Down:\nabc\n", longer.bindings, false);
    longer.decoder().push_input("ab", 2, false);
    EXPECT_EQ(longer.decode_all(), (std::vector<std::string>{"CURSOR UP@0", "LOST@1000"}));
}

TEST(DecodeConsole, ExtendedKeysAndRepeats) {
    // Local extended keys are pairs of 0 and a scan code. Five equal pairs in one packet must give
    // five keys, with none merged as repeats. In the second packet the pair 0, 33 has no binding
    // and vanishes whole, and the local Escape is decided without a wait.
    Rig rig({{0, bytes({0, 72, 0, 72, 0, 72, 0, 72, 0, 72}), From::console},
             {10, bytes({0, 116, 0, 33, 0x1B}), From::console}},
            1000);
    // Needed for console packets: wait skips arrivals for a terminal that is not present.
    rig.source.console = true;
    EXPECT_EQ(rig.decode_all(),
              (std::vector<std::string>{"CURSOR UP@0", "CURSOR UP@0", "CURSOR UP@0", "CURSOR UP@0", "CURSOR UP@0",
                                        "CURSOR WORD RIGHT@10", "NORMAL EXIT@10", "LOST@1000"}));
}

// Local and macro extended keys are queued whole, so even where a longer
// binding begins with one, the decoder does not wait for more.
TEST(DecodeConsole, WholeExtendedKeysDecideAtOnce) {
    // Runs the same key by both routes, as a console packet and as a macro push.
    for (bool from_macro : {false, true}) {
        std::vector<Arrival> typed;
        if (!from_macro) typed.push_back({0, bytes({0, 72}), From::console});
        Rig rig(typed, 1000);
        rig.source.console = true;
        keys_clear(rig.bindings);
        // Help is Cursor Up plus one more byte, so after the pair 0, 72 a longer match is still
        // possible.
        keys_parse(":Cursor Up:\n#0#72\n:Help:\n#0#72A\n", rig.bindings, false);
        if (from_macro) {
            // With no caller the hangup does not end the run, so an ABORTTIME of one second does,
            // as TIMEOUT@1000.
            rig.source.remote = false;
            rig.settings.ABORTTIME = 1;
            rig.decoder().push_input(bytes({0, 72}).data(), 2, false);
        }
        std::string end = from_macro ? "TIMEOUT@1000" : "LOST@1000";
        EXPECT_EQ(rig.decode_all(), (std::vector<std::string>{"CURSOR UP@0", end})) << from_macro;
    }
}

TEST(DecodeConsole, UnboundF10StartsTheChatOnlyWithACaller) {
    TempDir dir;
    KeyNames names;
    Macros macros;
    // The file defines one macro, F0, which plays back as "h", "i" and Enter.
    ASSERT_EQ(macros_load(macros, names, dir.write("MACROS.LCL", "F0\"\r\nhi\r\n\"F0\r\n").c_str()), 1);
    struct Case {
        bool remote;
        bool macros;
        bool from_macro; // pushed as keys instead of pressed
        std::vector<std::string> expected;
        int chats;
    };
    // The cases in order: with a caller, a pressed F10 starts the chat and not the macro; without
    // one it plays macro F0; with macros off as well it is dropped. Pushed as keys it plays the
    // macro even though a caller is there, and the chat stays closed. The "a" behind it must
    // survive each time.
    const Case cases[] = {
        {true, true, false, {"REDISPLAY SCREEN@0", "'a'@0", "TIMEOUT@60000"}, 1},
        {false, true, false, {"'h'@0", "'i'@0", "ENTER@0", "'a'@0", "TIMEOUT@60000"}, 0},
        {false, false, false, {"'a'@0", "TIMEOUT@60000"}, 0},
        {true, true, true, {"'h'@0", "'i'@0", "ENTER@0", "'a'@0", "TIMEOUT@60000"}, 0},
    };
    for (const Case& c : cases) {
        // The pair 0, 68 is F10, followed by an ordinary key.
        std::string typed = bytes({0, 68, 'a'});
        std::vector<Arrival> pressed;
        if (!c.from_macro) pressed.push_back({0, typed, From::console});
        // The hangup lies far beyond ABORTTIME, so every case ends in TIMEOUT at 60000 whether or
        // not a caller is present.
        Rig rig(pressed, 1000000);
        rig.source.console = true;
        rig.source.remote = c.remote;
        rig.settings.ABORTTIME = 60;
        rig.settings.SCRIVLETMACROS = c.macros;
        int chats = 0;
        KeyDecoder& decoder = rig.decoder();
        decoder.set_macro_keys(&names, &macros);
        // The hooks are given by position: chat, shell, macro. The macro hook pushes its text in
        // front of the queue, so "hi" and Enter come out before the waiting "a", and returns
        // whether a macro was played.
        decoder.set_hooks({[&] { ++chats; }, nullptr, [&](const char* name) {
                               const LocalMacro* macro = macro_by_name(macros, name);
                               EXPECT_NE(macro, nullptr);
                               if (macro == nullptr) return false;
                               decoder.push_input(macro->text.data(), macro->length(), macro->kind == kMacroLiteral);
                               return true;
                           }});
        // The length is given explicitly because the text begins with a zero byte.
        if (c.from_macro) decoder.push_input(typed.data(), 3, false);
        EXPECT_EQ(rig.decode_all(), c.expected) << c.remote << c.macros << c.from_macro;
        EXPECT_EQ(chats, c.chats);
    }
}

// A macro whose keys name its own key runs once for each real key: the
// keys a macro fed never start a macro again.
TEST(DecodeConsole, AMacroNamingItsOwnKeyRunsOncePerRealKey) {
    KeyNames names;
    // Two real presses of F1, 10 ms apart.
    Rig rig({{0, bytes({0, 59}), From::console}, {10, bytes({0, 59}), From::console}}, 1000);
    rig.source.console = true;
    rig.settings.SCRIVLETMACROS = 1;
    keys_clear(rig.bindings); // F1 is bound by default
    KeyDecoder& decoder = rig.decoder();
    decoder.set_macro_keys(&names, nullptr);
    int runs = 0;
    DecoderHooks hooks;
    // Feeds "x" and then F1 itself. If that fed F1 called the hook again, each run would start
    // another without end.
    hooks.run_macro = [&](const char* name) {
        EXPECT_STREQ(name, "F1");
        ++runs;
        decoder.push_input(bytes({'x', 0, 59}).data(), 3, false);
        return true;
    };
    decoder.set_hooks(hooks);
    // One "x" per press: the F1 that the macro feeds is dropped both times.
    EXPECT_EQ(rig.decode_all(), (std::vector<std::string>{"'x'@0", "'x'@10", "LOST@1000"}));
    EXPECT_EQ(runs, 2);
}

TEST(DecodeConsole, MouseClickWhenMouseIsOn) {
    for (int mouse : {0, 1}) {
        // The empty packet at 0 is an event without bytes, so the console read at that moment
        // yields the click alone. The "q" at 5 shows that typing goes on normally afterwards.
        Rig rig({{0, "", From::console}, {5, "q", From::console}}, 1000);
        rig.source.console = true;
        rig.source.clicks = {{true, 12, 3}};
        rig.settings.MOUSE = mouse;
        std::vector<std::string> expected = {"'q'@5", "LOST@1000"};
        // With MOUSE off the click leaves no trace in the decisions; with it on, the click comes
        // first, at 0.
        if (mouse) expected.insert(expected.begin(), "*MOUSE@0");
        EXPECT_EQ(rig.decode_all(), expected);
        if (mouse) {
            // The position can be asked for after the decision was returned, here even after the
            // run has ended.
            EXPECT_EQ(rig.decoder().mouse_column(), 12);
            EXPECT_EQ(rig.decoder().mouse_row(), 3);
        }
    }
}

// Holding the modifiers of CHATKEY or DOSKEY runs the hot key once; it runs
// again only after every modifier was let go.
TEST(DecodeConsole, HotKeysLatchUntilAllModifiersAreReleased) {
    struct Case {
        const char* name;
        bool remote;
        std::vector<Modifiers> held;
        std::vector<std::string> expected;
        int chats;
        int shells;
    };
    // In the first case Alt starts the chat at 100. Adding Ctrl at 300 and going back to Alt at
    // 500 does nothing, because the state was never 0 in between, and the shell key is held off by
    // the same latch. In the second case the 0 at 300 releases the latch, so Alt works again at
    // 500.
    const Case cases[] = {
        {"AltHeldStartsTheChatOnce",
         true,
         {{100, kModAlt}, {300, kModAlt | kModCtrl}, {500, kModAlt}},
         {"REDISPLAY SCREEN@100", "LOST@1000"},
         1,
         0},
        {"AgainAfterRelease",
         true,
         {{100, kModAlt}, {300, 0}, {500, kModAlt}},
         {"REDISPLAY SCREEN@100", "REDISPLAY SCREEN@500", "LOST@1000"},
         2,
         0},
        {"NoChatWithoutACaller", false, {{100, kModAlt}}, {"TIMEOUT@1000"}, 0, 0},
        {"ShellNeedsNoCaller",
         false,
         {{100, kModCtrl}, {200, kModCtrl | kModLeftShift}, {300, 0}, {400, kModCtrl}},
         {"REDISPLAY SCREEN@100", "REDISPLAY SCREEN@400", "TIMEOUT@1000"},
         0,
         2},
    };
    for (const Case& c : cases) {
        Rig rig({}, 1000);
        rig.source.console = true;
        rig.source.remote = c.remote;
        rig.source.modifiers = c.held;
        rig.settings.CHATKEY = kModAlt;
        rig.settings.DOSKEY = kModCtrl;
        rig.settings.ABORTTIME = 1;
        int chats = 0;
        int shells = 0;
        // A hook that runs makes read_key report REDISPLAY SCREEN, so the lists and the two
        // counters have to agree.
        rig.decoder().set_hooks({[&] { ++chats; }, [&] { ++shells; }, nullptr});
        EXPECT_EQ(rig.decode_all(), c.expected) << c.name;
        EXPECT_EQ(chats, c.chats) << c.name;
        EXPECT_EQ(shells, c.shells) << c.name;
    }
}

TEST(DecodeConsole, HotKeysWithoutHooksDoNothing) {
    Rig rig({}, 1000);
    rig.source.console = true;
    rig.source.modifiers = {{100, kModAlt}};
    rig.settings.CHATKEY = kModAlt;
    // Both hot keys use the same modifier, so one held key tests both missing hooks. Neither may
    // produce a REDISPLAY SCREEN.
    rig.settings.DOSKEY = kModAlt;
    EXPECT_EQ(rig.decode_all(), (std::vector<std::string>{"LOST@1000"}));
}

// ---------------------------------------------------------------- idle times and a lost caller

TEST(DecodeIdle, WarningOncePerIdlePeriodAcrossTheTickWrap) {
    // The tick count wraps 30 s into the run.
    Rig rig({{50000, "a"}}, 100000, 0xFFFFFFFFu - 30000);
    // WARNTIME is in seconds. The first warning is due at 45000, after the tick count has wrapped,
    // and is not repeated before the key at 50000. That key starts a new idle period, which warns
    // at 50000 + 45000 = 95000.
    rig.settings.WARNTIME = 45;
    EXPECT_EQ(rig.decode_all(), (std::vector<std::string>{"'a'@50000", "LOST@100000"}));
    EXPECT_EQ(rig.source.beeps, (std::vector<uint32_t>{45000, 95000}));
}

TEST(DecodeIdle, AbortTimeEndsWithTimeoutForGood) {
    // The key at 10000 restarts both times: warning at 10000 + 45000, timeout at 10000 + 60000.
    // The "b" at 80000 comes too late to be read.
    Rig rig({{10000, "a"}, {80000, "b"}}, 200000);
    rig.settings.WARNTIME = 45;
    rig.settings.ABORTTIME = 60;
    EXPECT_EQ(rig.decode_all(), (std::vector<std::string>{"'a'@10000", "TIMEOUT@70000"}));
    EXPECT_EQ(rig.source.beeps, (std::vector<uint32_t>{55000}));
    KeyDecoder& decoder = rig.decoder();
    EXPECT_TRUE(decoder.timed_out());
    // A timeout is final: even input already in the queue is refused, by read_key with KEY_TIMEOUT
    // and by the other readers with -1.
    decoder.push_input("x", 1, false);
    unsigned char ch = 0;
    EXPECT_EQ(decoder.read_key(ch), KEY_TIMEOUT);
    EXPECT_EQ(decoder.read_raw_byte(), -1);
    EXPECT_EQ(decoder.read_simple_key(), -1);
    EXPECT_EQ(decoder.input_pump(0), -1);
}

TEST(DecodeIdle, RestartingTheTimerPostponesTheWarning) {
    Rig rig({}, 100000);
    rig.settings.WARNTIME = 45;
    KeyDecoder& decoder = rig.decoder();
    // Lets 30 seconds pass; 0 means that nothing arrived and nothing failed.
    EXPECT_EQ(decoder.input_pump(30000), 0);
    decoder.restart_idle_timer();
    EXPECT_EQ(rig.decode_all(), (std::vector<std::string>{"LOST@100000"}));
    // Counted from the restart: 30000 + 45000 = 75000. Without the restart the bell would ring at
    // 45000.
    EXPECT_EQ(rig.source.beeps, (std::vector<uint32_t>{75000}));
}

TEST(DecodeLost, ReadFailureAndCarrierDropBothGiveKeyLost) {
    for (Hangup hangup : {Hangup::read_fails, Hangup::carrier_drops}) {
        Rig rig({{0, "a"}}, 400);
        rig.source.hangup = hangup;
        EXPECT_EQ(rig.decode_all(), (std::vector<std::string>{"'a'@0", "LOST@400"}));
        // With carrier_drops no read fails, so the source can be lost only because the decoder saw
        // the carrier go and called mark_lost.
        EXPECT_TRUE(rig.source.lost());
        // Bytes still queued are not handed out once the caller is gone.
        KeyDecoder& decoder = rig.decoder();
        // The push itself is allowed after the loss; the readers below must refuse it.
        decoder.push_input("b", 1, true);
        EXPECT_EQ(decoder.read_raw_byte(), -1);
        EXPECT_EQ(decoder.read_simple_key(), -1);
        EXPECT_EQ(decoder.input_pump(-1), -1);
    }
}

// ---------------------------------------------------------------- raw bytes and prompts

TEST(DecodeRaw, RawBytesSkipOnlyConsolePairs) {
    // The same pair 0, 72 comes from both terminals. As a local extended key it is skipped, while
    // from the link it is two ordinary raw bytes.
    Rig rig({{0, bytes({0, 72}), From::console}, {0, bytes({0, 72, 27})}}, 1000);
    rig.source.console = true;
    KeyDecoder& decoder = rig.decoder();
    std::vector<int> got;
    // Raw bytes are 0 or more, so a negative result ends the loop; here it is the hangup at 1000.
    for (int b; (b = decoder.read_raw_byte()) >= 0;) got.push_back(b);
    EXPECT_EQ(got, (std::vector<int>{0, 72, 27}));
    EXPECT_EQ(rig.source.elapsed(), 1000u);
}

TEST(DecodeRaw, SimpleKeysForPrompts) {
    Rig rig({{0, bytes({8, 0x7F, 9, 13, 'a', 0x15, 0x1A, 0x1B})}}, 1000);
    // With the mode on, 0x1A reaches a prompt as plain 26 instead of as the function bound to it.
    rig.decoder().set_end_mark_mode(true);
    std::vector<int> got;
    // The loop compares with -1 exactly, because functions come back as negative numbers too: 0x15
    // gives -FN_CURSOR_UP. Backspace and Del both arrive as 8.
    for (int k; (k = rig.decoder().read_simple_key()) != -1;) got.push_back(k);
    EXPECT_EQ(got, (std::vector<int>{8, 8, 9, 13, 'a', -FN_CURSOR_UP, 26, 27}));
}

// ---------------------------------------------------------------- the queue

TEST(DecodeQueue, FullQueueDropsWhatDoesNotFit) {
    Rig rig({{0, std::string(9000, 'x')}}, 1000);
    KeyDecoder& decoder = rig.decoder();
    // The caller sends faster than anyone reads.
    for (int i = 0; i < 40; ++i) decoder.input_pump(0);
    // Of the 9000 bytes sent, the queue holds exactly its capacity; the surplus is discarded.
    EXPECT_EQ(decoder.queued(), InputQueue::kCapacity);
    decoder.push_input("y", 1, true);
    // The result is the number of bytes taken, which is 0 for a full queue, at the front as well
    // as at the end.
    EXPECT_EQ(decoder.queue_input("z", 1, InputOrigin::console), 0);
    std::vector<std::string> keys = rig.decode_all();
    // One decision for each queued byte, plus the final LOST. Neither the "y" nor the "z" got in.
    ASSERT_EQ(keys.size(), static_cast<size_t>(InputQueue::kCapacity) + 1);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "'x'@0"), InputQueue::kCapacity);
}

TEST(DecodeQueue, PushTakesAsManyAsFitFromTheFront) {
    Rig rig({}, 1000);
    KeyDecoder& decoder = rig.decoder();
    // Leaves room for exactly two bytes.
    std::string tail(InputQueue::kCapacity - 2, 't');
    ASSERT_EQ(decoder.queue_input(tail.data(), static_cast<int>(tail.size()), InputOrigin::link),
              InputQueue::kCapacity - 2);
    decoder.push_input("abc", 3, true);
    EXPECT_EQ(decoder.queued(), InputQueue::kCapacity);
    EXPECT_EQ(decoder.read_raw_byte(), 'a');
    EXPECT_EQ(decoder.read_raw_byte(), 'b');
    // After "a" and "b" comes the old content: "c" was dropped, and nothing already queued was
    // pushed out to make room for it.
    EXPECT_EQ(decoder.read_raw_byte(), 't');
}

TEST(DecodeQueue, OriginsStayWithTheirBytesWhileTheQueueShifts) {
    // Runs random operations on the queue and on a plain model of it, a string for the bytes and a
    // vector for their origins, and compares the two after every step.
    InputQueue queue;
    std::string model;            // bytes
    std::vector<InputOrigin> tag; // their origins
    // A fixed seed makes each run the same, so a failing step can be repeated.
    unsigned seed = 7;
    // A linear congruential generator on wrapping unsigned arithmetic. Its low bits repeat after a
    // short period, which is why the uses below shift them away.
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (int step = 0; step < 4000; ++step) {
        // 0 appends, 1 prepends, 2 removes. Two of the three add bytes, so the queue tends to fill
        // and the partly fitting case comes up.
        int op = static_cast<int>(next() >> 16) % 3;
        int n = static_cast<int>(next() >> 16) % 3000;
        auto origin = static_cast<InputOrigin>(1 + (next() >> 16) % 4);
        // The letter changes with the step, so a block that is shifted wrongly shows up as wrong
        // content.
        std::string data(static_cast<size_t>(n), static_cast<char>('A' + step % 26));
        if (op == 0) {
            int taken = queue.append(reinterpret_cast<const unsigned char*>(data.data()), n, origin);
            // The most that can be taken: all n bytes or the room left, whichever is less.
            int fit = std::min<int>(n, InputQueue::kCapacity - static_cast<int>(model.size()));
            ASSERT_EQ(taken, fit);
            model.append(data, 0, static_cast<size_t>(fit));
            tag.insert(tag.end(), static_cast<size_t>(fit), origin);
        } else if (op == 1) {
            int taken = queue.prepend(reinterpret_cast<const unsigned char*>(data.data()), n, origin);
            int fit = std::min<int>(n, InputQueue::kCapacity - static_cast<int>(model.size()));
            ASSERT_EQ(taken, fit);
            // When not everything fits, the first `fit` bytes of the data are kept, in their
            // order.
            model.insert(0, data, 0, static_cast<size_t>(fit));
            tag.insert(tag.begin(), static_cast<size_t>(fit), origin);
        } else {
            queue.remove(n);
            // The queue is asked to remove n even if it holds fewer; the expected result is then
            // an empty queue.
            size_t gone = std::min(model.size(), static_cast<size_t>(n));
            model.erase(0, gone);
            tag.erase(tag.begin(), tag.begin() + static_cast<long>(gone));
        }
        ASSERT_EQ(queue.count(), static_cast<int>(model.size()));
        // Reads count() bytes in one piece from bytes(), so the content must lie contiguous from
        // there, however often the queue has shifted.
        ASSERT_EQ(std::string(reinterpret_cast<const char*>(queue.bytes()), model.size()), model);
        // The bytes are compared in full, the origins at every 97th place, which keeps 4000 steps
        // quick.
        for (int i = 0; i < queue.count(); i += 97) ASSERT_EQ(queue.origin(i), tag[static_cast<size_t>(i)]);
    }
}

} // namespace
