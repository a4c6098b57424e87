// Taglines: which personal tagline a save takes, what the appender writes
// into the message file from the board's files and the caller's defaults,
// and the caller's tagline screen.
#include "aids/taglines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/scripted_prompts.h"
#include "support/temp_dir.h"

namespace {

// Kept as a literal of its own because a hex escape takes in every hex digit after it: "\x031Red"
// would read the 1 as part of the escape. Joined as CC "1Red", the byte 3 and the digit 1 stay
// separate characters.
#define CC "\x03"

// Hands out the numbers it was given, then repeats the last.
class FixedRandom final : public RandomSource {
public:
    explicit FixedRandom(std::vector<uint32_t> values) : values_(std::move(values)) {}
    uint32_t next() override {
        // The empty check has to come first, since size() - 1 on an empty vector would wrap to a
        // huge index. With values {3}, each call returns 3, because at_ keeps growing but the
        // index is held at the last element.
        uint32_t v = values_.empty() ? 0 : values_[std::min(at_, values_.size() - 1)];
        ++at_;
        return v;
    }

private:
    std::vector<uint32_t> values_;
    size_t at_ = 0;
};

// The number is 1-based, as on the caller's screen, while the arrays are 0-based. Nothing is
// checked here, so a test must pass an existing number and lines that fit the fixed arrays. Only
// the count and the given lines are overwritten.
void set_tagline(UserDefaults& user, int number, std::vector<std::string> lines) {
    const int index = number - 1;
    user.tagline_lines[index] = static_cast<int32_t>(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        std::strcpy(user.taglines[index][i], lines[i].c_str());
    }
}

// In mode 4, ROTATE is the 0-based place where the search starts, and afterwards it holds the
// chosen number modulo 3. With taglines 1 and 3 defined and ROTATE 1, the search passes over empty
// tagline 2, takes 3 and leaves 0. An out-of-range 7 acts as 1, so tagline 2 is taken. In mode 5
// the random value is reduced by the count of defined taglines: with 1 and 3 defined, 1 % 2 picks
// the second of them, tagline 3, and 4 % 2 picks tagline 1.
TEST(TaglineChoice, ByModeAndRotation) {
    struct Case {
        const char* name;
        bool defined[3];
        int mode;
        int rotate;
        uint32_t random;
        int expected;
        int rotate_after;
    } cases[] = {
        {"mode 0 takes none", {true, true, true}, 0, 0, 0, 0, 0},
        {"mode 1 takes tagline 1", {true, true, false}, 1, 0, 0, 1, 0},
        {"mode 2 with tagline 2 empty takes none", {true, false, true}, 2, 0, 0, 0, 0},
        {"mode 3", {false, false, true}, 3, 2, 0, 3, 2},
        {"rotation skips an empty tagline", {true, false, true}, 4, 1, 0, 3, 0},
        {"rotation from the start", {true, false, true}, 4, 0, 0, 1, 1},
        {"rotation wraps round", {false, true, false}, 4, 2, 0, 2, 2},
        {"rotation beyond range is brought in", {true, true, false}, 4, 7, 0, 2, 2},
        {"negative rotation is brought in", {false, false, true}, 4, -1, 0, 3, 0},
        {"random among the defined ones", {true, false, true}, 5, 0, 1, 3, 0},
        {"random modulo their count", {true, false, true}, 5, 0, 4, 1, 0},
        {"unknown mode takes none", {true, true, true}, 6, 0, 0, 0, 0},
        {"nothing defined takes none", {false, false, false}, 4, 1, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UserDefaults user{};
        user_defaults_reset(user);
        for (int i = 0; i < 3; ++i) {
            if (c.defined[i]) set_tagline(user, i + 1, {"tag " + std::to_string(i + 1)});
        }
        user.TAGMODE = c.mode;
        user.ROTATE = c.rotate;
        FixedRandom random({c.random});
        bool rotated = false;
        EXPECT_EQ(choose_personal_tagline(user, random, &rotated), c.expected);
        EXPECT_EQ(user.ROTATE, c.rotate_after);
        // The flag tells the caller that ROTATE moved and needs storing, so it must stay false in
        // the other modes and also when mode 4 finds nothing to take.
        EXPECT_EQ(rotated, c.mode == 4 && c.expected != 0);
    }
}

// The match runs from file to destination: each line of the list is looked for inside the
// destination name, not the other way round. That is why "#" lists "Sysop #1".
TEST(TaglineLists, DestinationListed) {
    TempDir dir;
    dir.write("NOTAG.LST", "#\r\nFido Net\r\n");
    // The middle line is empty, and an empty string occurs in any string, so this one blank line
    // lists "All" although neither name does.
    dir.write("EMPTYLN.LST", "Nobody\r\n\r\nElse\r\n");
    struct Case {
        const char* name;
        const char* file;
        const char* destination;
        int expected;
    } cases[] = {
        {"fragment inside", "NOTAG.LST", "Sysop #1", 1},
        {"whole line as fragment", "NOTAG.LST", "the Fido Net echo", 1},
        {"letter case counts", "NOTAG.LST", "the fido net echo", 0},
        {"no line occurs", "NOTAG.LST", "All", 0},
        {"an empty line occurs everywhere", "EMPTYLN.LST", "All", 1},
        {"a missing file lists nothing", "NOSUCH.LST", "#", 0},
        {"no name lists nothing", "", "#", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(destination_listed(dir.path().c_str(), c.file, c.destination), c.expected);
    }
}

TEST(TaglineFiles, BoardFilesAreSortedAndSkipDirectories) {
    TempDir dir;
    // Written in reverse order, so that a result in creation order would not pass as sorted.
    dir.write("BBS2.TAG", "two\r\n");
    dir.write("BBS1.TAG", "one\r\n");
    dir.write("OTHER.TAG", "other\r\n");
    // The name fits the same pattern as the two files that are returned, so only its being a
    // directory can keep it out of the list.
    std::filesystem::create_directory(dir.file("BBSDIR.TAG"));
    EXPECT_EQ(board_tagline_files(dir.path().c_str()), (std::vector<std::string>{"BBS1.TAG", "BBS2.TAG"}));
}

// A level is the character itself, so 0 here is the null character meaning no level, not the digit
// '0'. The mark is byte 4 followed by the level character, and it needs both a level and OPTLINES.
// The literals are split after "\x02" and "\x04" because the C of "Centred" and the 9 are hex
// digits and would join the escape.
TEST(TaglineLine, MessageFileForm) {
    struct Case {
        const char* name;
        std::string line;
        char level;
        bool optlines;
        std::string expected;
    } cases[] = {
        {"plain", "Hello there", 0, false, "Hello there\r\n"},
        {"centring mark", "\x02" "Centred", 0, false, "/C:Centred\r\n"},
        {"level without OPTLINES", "x", '9', false, "x\r\n"},
        {"optional-line mark", "x", '9', true, "\x04" "9x\r\n"},
        {"no level, no mark", "x", 0, true, "x\r\n"},
        {"cut at 327 bytes", std::string(400, 'a'), 0, false, std::string(327, 'a') + "\r\n"},
        {"colour codes kept", CC "1Red", 0, false, CC "1Red\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings settings{};
        settings_reset(settings);
        settings.OPTLINES = c.optlines ? 1 : 0;
        TempDir dir;
        // Binary mode matters on Windows, where text mode would turn the "\n" of each "\r\n" into
        // a second "\r\n" pair and spoil the byte comparison.
        std::FILE* f = std::fopen(dir.file("out").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        write_tagline_line(f, c.line.c_str(), c.level, settings);
        // Closing flushes the buffered bytes, so it has to happen before the file is read back.
        std::fclose(f);
        EXPECT_EQ(dir.read("out"), c.expected);
    }
}

// With COLORFMT 1 the byte 3 colour codes come out as byte 1 codes. The 200 b's are long enough
// for the writer to work in more than one piece, and the test checks that the pieces join without
// a gap, a line break or a change of colour.
TEST(TaglineLine, CtrlAFormKeepsALongLineWhole) {
    Settings settings{};
    settings_reset(settings);
    settings.COLORFMT = 1;
    TempDir dir;
    const std::string text = CC "1" + std::string(200, 'b') + "end";
    std::FILE* f = std::fopen(dir.file("out").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    write_tagline_line(f, text.c_str(), 0, settings);
    std::fclose(f);
    const std::string out = dir.read("out");
    EXPECT_EQ(out.find('\x03'), std::string::npos);
    EXPECT_NE(out.find('\x01'), std::string::npos);
    // The colour goes on into the second piece: nothing but b's and their
    // colour codes before "end".
    const size_t first_b = out.find('b');
    ASSERT_NE(first_b, std::string::npos);
    std::string letters;
    // Each code is taken as byte 1 plus one character. Everything else goes into letters,
    // including the closing "\r\n", so a break put in the middle of the text would show up in the
    // comparison below.
    for (size_t i = first_b; i < out.size(); ++i) {
        if (out[i] == '\x01') {
            // An N code is acceptable only if another code follows before the text resumes. Four
            // b's straight after it would mean the rest of the run is written without its colour.
            if (out[i + 1] == 'N') {
                EXPECT_NE(out.substr(i + 2, 4), "bbbb") << "colour lost at " << i;
            }
            // Steps over the code's second character, which would otherwise be counted as message
            // text.
            ++i;
        } else {
            letters.push_back(out[i]);
        }
    }
    EXPECT_EQ(letters, std::string(200, 'b') + "end\r\n");
    EXPECT_EQ(out.substr(out.size() - 2), "\r\n");
}

// The appender over a program directory of its own.
class Appender : public ::testing::Test {
public:
    // The context holds pointers to the fixture's own members, so a test can change settings, user
    // or state directly and the next append sees it. User number 7 is what makes the defaults file
    // USERS/7.INI.
    Appender() {
        reset_settings();
        user_defaults_reset(user);
        std::filesystem::create_directory(dir.file("USERS"));
        context.settings = &settings;
        context.user = &user;
        context.state = &state;
        context.random = &random;
        context.program_dir = dir.path();
        context.user_dir = dir.file("USERS");
        context.user_number = 7;
        context.destination = "All";
    }
    // Optional-line marks off unless a case asks for them.
    void reset_settings() {
        settings_reset(settings);
        settings.OPTLINES = 0;
    }
    // What the appender writes, and its result in *written.
    std::string append(bool anonymous = false, bool quiet = false, int* written = nullptr) {
        // Opening with "wb" empties MSG, so each call returns only what that one append wrote,
        // even when a test appends several times.
        std::FILE* f = std::fopen(dir.file("MSG").c_str(), "wb");
        if (f == nullptr) return "<no file>";
        int r = append_taglines(f, context, anonymous, quiet);
        std::fclose(f);
        if (written != nullptr) *written = r;
        return dir.read("MSG");
    }

    TempDir dir;
    Settings settings{};
    UserDefaults user{};
    TaglineState state;
    FixedRandom random{{0}};
    TaglineContext context;
};

// The output order is divider, personal tagline, then the board's. The divider appears once, and
// only if at least one tagline follows. TAG and BBSTAG are off-switches, so 1 leaves the tagline
// out. With a caller flag set, BBSDISABLE 0 drops both taglines, 1 drops only the board's and 2
// drops only the personal one.
TEST_F(Appender, WhatEachSwitchLeavesOut) {
    struct Case {
        const char* name;
        void (*setup)(Appender&);
        bool anonymous;
        bool quiet;
        std::string expected;
    } cases[] = {
        {"both", [](Appender&) {}, false, false, "\r\nMine\r\nBoard 1\r\nBoard 2\r\n"},
        {"anonymous keeps the board's", [](Appender&) {}, true, false, "\r\nBoard 1\r\nBoard 2\r\n"},
        {"quiet keeps the board's", [](Appender&) {}, false, true, "\r\nBoard 1\r\nBoard 2\r\n"},
        {"TAG off-switch", [](Appender& a) { a.settings.TAG = 1; }, false, false, "\r\nBoard 1\r\nBoard 2\r\n"},
        {"BBSTAG off-switch", [](Appender& a) { a.settings.BBSTAG = 1; }, false, false, "\r\nMine\r\n"},
        {"message existed", [](Appender& a) { a.context.message_existed = true; }, false, false, "\r\nMine\r\n"},
        {"skip for now", [](Appender& a) { a.state.skip_personal = true; }, false, false,
         "\r\nBoard 1\r\nBoard 2\r\n"},
        {"NOTAG lists the destination",
         [](Appender& a) {
             // "Al" is a fragment of the destination "All", which is enough to list it.
             a.dir.write("NOTAG.LST", "Al\r\n");
             std::strcpy(a.settings.NOTAG, "NOTAG.LST");
         },
         false, false, "\r\nMine\r\n"},
        {"NOPERSON lists the destination",
         [](Appender& a) {
             // "Zed" does not occur in "All" but "ll" does, so the search has to go on past the
             // first line.
             a.dir.write("NOPERS.LST", "Zed\r\nll\r\n");
             std::strcpy(a.settings.NOPERSON, "NOPERS.LST");
         },
         false, false, "\r\nBoard 1\r\nBoard 2\r\n"},
        {"caller flag, BBSDISABLE 1 spares the personal one",
         [](Appender& a) {
             a.context.caller_flags = 1;
             a.settings.BBSDISABLE = 1;
         },
         false, false, "\r\nMine\r\n"},
        {"caller flag, BBSDISABLE 2 spares the board's",
         [](Appender& a) {
             a.context.caller_flags = 1;
             a.settings.BBSDISABLE = 2;
         },
         false, false, "\r\nBoard 1\r\nBoard 2\r\n"},
        {"caller flag, BBSDISABLE 0 leaves nothing",
         [](Appender& a) { a.context.caller_flags = 1; }, false, false, ""},
        {"divider file",
         [](Appender& a) {
             a.dir.write("DIVIDE.TXT", "---\r\n= =\r\n");
             std::strcpy(a.settings.DIVIDER, "DIVIDE.TXT");
         },
         false, false, "---\r\n= =\r\nMine\r\nBoard 1\r\nBoard 2\r\n"},
        {"missing divider file: an empty line", [](Appender& a) { std::strcpy(a.settings.DIVIDER, "NONE.TXT"); },
         false, false, "\r\nMine\r\nBoard 1\r\nBoard 2\r\n"},
        {"optional-line marks",
         [](Appender& a) {
             a.settings.OPTLINES = 1;
             // Both personal lines carry level 9, while the board's lines begin at 8 and drop by
             // one per line.
             set_tagline(a.user, 1, {"Mine", "\x02Mid"});
         },
         false, false, "\r\n\x04" "9Mine\r\n\x04" "9/C:Mid\r\n\x04" "8Board 1\r\n\x04" "7Board 2\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // List and divider files written by earlier cases stay in the directory. They take no
        // further part because the reset clears the settings that name them, so it must run before
        // each setup.
        reset_settings();
        user_defaults_reset(user);
        state = TaglineState{};
        context.caller_flags = 0;
        context.message_existed = false;
        set_tagline(user, 1, {"Mine"});
        user.TAGMODE = 1;
        // A Ctrl-Z line ends the board's tagline.
        dir.write("BBSONE.TAG", "Board 1\r\nBoard 2\r\n\x1aHidden\r\nHidden too\r\n");
        // Runs after the common values are in place, so that a case can override any of them.
        c.setup(*this);
        int written = -1;
        EXPECT_EQ(append(c.anonymous, c.quiet, &written), c.expected);
        // The result must agree with the file: 1 when anything was written and 0 when it was left
        // empty.
        EXPECT_EQ(written, c.expected.empty() ? 0 : 1);
    }
}

TEST_F(Appender, OptionalLineLevelsCountDownToOne) {
    settings.OPTLINES = 1;
    std::string board;
    for (int i = 1; i <= 10; ++i) board += "L" + std::to_string(i) + "\r\n";
    dir.write("BBS.TAG", board);
    std::string expected = "\r\n";
    // The eighth line reaches level 1, and the ninth and tenth stay there instead of going on to
    // 0. The count starts at 8 even though no personal tagline comes before it.
    const char levels[] = "8765432111";
    for (int i = 1; i <= 10; ++i) expected += std::string("\x04") + levels[i - 1] + "L" + std::to_string(i) + "\r\n";
    EXPECT_EQ(append(), expected);
}

TEST_F(Appender, RandomPicksAmongBoardFiles) {
    dir.write("BBSA.TAG", "from A\r\n");
    dir.write("BBSB.TAG", "from B\r\n");
    // Assigning to the member keeps the pointer in the context valid and starts the sequence
    // afresh. Of the two sorted files, 3 % 2 picks the second, BBSB.TAG, and 4 % 2 below picks the
    // first.
    random = FixedRandom({3});
    EXPECT_EQ(append(), "\r\nfrom B\r\n");
    random = FixedRandom({4});
    EXPECT_EQ(append(), "\r\nfrom A\r\n");
}

// The first append starts at empty tagline 2, takes 3 and stores 0; the second starts at 0, takes
// 1 and stores 1. The file is read after each append because the new place must be on disk by
// then, not only at the end of a session.
TEST_F(Appender, RotationIsWrittenBackAtOnce) {
    set_tagline(user, 1, {"One"});
    set_tagline(user, 3, {"Three"});
    user.TAGMODE = 4;
    user.ROTATE = 1;
    EXPECT_EQ(append(), "\r\nThree\r\n");
    EXPECT_NE(dir.read("USERS/7.INI").find("ROTATE=0\r\n"), std::string::npos);
    EXPECT_EQ(append(), "\r\nOne\r\n");
    EXPECT_NE(dir.read("USERS/7.INI").find("ROTATE=1\r\n"), std::string::npos);
}

TEST_F(Appender, RotationThatCannotBeWrittenIsTold) {
    ScriptedPrompts p{80, 24, false};
    // The one key that answers the notice. The check for an empty script at the end shows that it
    // was really waited for.
    p.script({" "});
    context.prompts = &p.ctx;
    // A directory that is not empty takes the place of 7.INI, so it can neither be opened as a
    // file nor replaced by renaming one over it, and the save has to fail.
    std::filesystem::create_directories(dir.file("USERS/7.INI/keep"));
    set_tagline(user, 1, {"One"});
    set_tagline(user, 3, {"Three"});
    user.TAGMODE = 4;
    user.ROTATE = 1;
    EXPECT_EQ(append(), "\r\nThree\r\n"); // the message still gets its tagline
    EXPECT_TRUE(p.frames.any_row("Your defaults could not be saved. Press any key to continue."));
    EXPECT_EQ(user.ROTATE, 0); // rotation goes on for this run
    EXPECT_TRUE(p.link.chunks.empty());
}

// The sample files shipped for sysops do what their notes say.
TEST_F(Appender, DistributedSamples) {
    const char* source = std::getenv("SCRIVLET_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const std::string dist = std::string(source) + "/dist/SAMPLES/";
    dir.write("BBSMAIN.TAG", TempDir::read_file(dist + "BBSMAIN.TAG"));
    dir.write("NOTAG.LST", TempDir::read_file(dist + "NOTAG.LST"));
    // The list has no effect merely by lying in the program directory; it applies once this
    // setting names it.
    std::strcpy(settings.NOTAG, "NOTAG.LST");
    const std::string posted = append();
    EXPECT_EQ(std::count(posted.begin(), posted.end(), '\n'), 3); // the empty divider line and two
    // Words in the sample addressed to the sysop must not reach the message. The search is
    // case-sensitive.
    EXPECT_EQ(posted.find("sysop"), std::string::npos);
    // No personal tagline is defined here, so once the list rules out the board's, nothing is left
    // and even the divider line must be missing.
    for (const char* destination : {"Sysop #1", "someone@example.org"}) {
        context.destination = destination;
        EXPECT_EQ(append(), "") << destination;
    }
}

TEST_F(Appender, RotationStoresOnlyRotate) {
    // On file: taglines 1 and 3.  In memory the caller has since erased
    // tagline 3 and declined to save that.
    set_tagline(user, 1, {"One"});
    set_tagline(user, 3, {"Three"});
    user.TAGMODE = 4;
    ASSERT_TRUE(user_defaults_write(kWin32Profile, user, context.user_dir.c_str(), 7));
    // From here memory and file differ in two ways, the erased tagline and HEADER. The append may
    // carry over neither of them when it stores the new ROTATE.
    user.tagline_lines[2] = 0;
    user.HEADER = 3;
    EXPECT_EQ(append(), "\r\nOne\r\n");
    UserDefaults stored{};
    user_defaults_read(stored, context.user_dir.c_str(), 7);
    EXPECT_EQ(stored.ROTATE, 1);
    // Tagline 3 still has its one line on file; writing the whole in-memory record would have
    // erased it.
    EXPECT_EQ(stored.tagline_lines[2], 1);
    EXPECT_EQ(stored.HEADER, 0);
}

// With no tagline of either kind, not even the empty divider line is written.
TEST_F(Appender, NothingAppliesWritesNothing) {
    int written = -1;
    EXPECT_EQ(append(false, false, &written), "");
    EXPECT_EQ(written, 0);
}

// Enter counts as yes, while a lost link counts as no, so a caller who drops out does not get a
// tagline unasked.
TEST_F(Appender, TagPromptQuestion) {
    struct Case {
        const char* answer;
        std::string expected;
    } cases[] = {{"Y", "\r\nMine\r\n"}, {"\r", "\r\nMine\r\n"}, {"N", ""}, {nullptr, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer != nullptr ? c.answer : "link lost");
        ScriptedPrompts prompts(80, 24, false);
        // A null answer leaves the script empty, which the prompts treat as a lost link.
        if (c.answer != nullptr) prompts.script({c.answer});
        // The prompts object lives for one pass of the loop, so the context must be pointed at the
        // new one before each append.
        context.prompts = &prompts.ctx;
        set_tagline(user, 1, {"Mine"});
        user.TAGMODE = 1;
        user.TAGPROMPT = 1;
        EXPECT_EQ(append(), c.expected);
    }
}

// The tagline screen, answered from a script.
class Menu : public ::testing::Test {
protected:
    Menu() {
        std::filesystem::create_directory(dir.file("USERS"));
        set_tagline(p.user, 1, {"First"});
    }
    void run() { tagline_menu(p.ctx, p.user, state, kWin32Profile, dir.file("USERS").c_str(), 7); }
    // The fixture creates only the USERS directory, so in tests that do not create 7.INI
    // themselves its presence means that the menu wrote it.
    bool saved() const { return std::filesystem::exists(dir.file("USERS/7.INI")); }

    TempDir dir;
    ScriptedPrompts p{80, 24, false};
    TaglineState state;
};

// Ctrl-Z after text keeps that line and ends the entry, and an empty line in the middle counts as
// a line, which makes three. The "2" is the number to store under, found at index 1.
TEST_F(Menu, MakeStoresLinesUnderTheChosenNumber) {
    p.script({"M", "one\r", "\r", "two\x1a", "2", "Q", "N"});
    run();
    ASSERT_EQ(p.user.tagline_lines[1], 3);
    EXPECT_STREQ(p.user.taglines[1][0], "one");
    EXPECT_STREQ(p.user.taglines[1][1], "");
    EXPECT_STREQ(p.user.taglines[1][2], "two");
    EXPECT_FALSE(saved()); // answered no: kept for this message only
}

// After the sixth line the entry closes by itself, so the next key is already the tagline number.
// Q at that question drops the lines, and a second Q leaves the menu. Escape goes straight back to
// the menu, so one Q is enough. Scripts that store nothing have no N, as no save question is due.
TEST_F(Menu, MakeEndings) {
    struct Case {
        const char* name;
        std::initializer_list<std::string> keys;
        int lines;
    } cases[] = {
        {"Ctrl-Z on an empty line ends without it", {"M", "a\r", "\x1a", "3", "Q", "N"}, 1},
        {"six lines end the entry", {"M", "1\r", "2\r", "3\r", "4\r", "5\r", "6\r", "3", "Q", "N"}, 6},
        {"Q discards the new lines", {"M", "a\r", "\x1a", "Q", "Q"}, 0},
        {"a cancelled line abandons the entry", {"M", "a\r", "\x1b", "Q"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture is shared by all the cases, so lines stored by the one before must be
        // cleared, or a discarded entry would seem to have been kept.
        p.user.tagline_lines[2] = 0;
        p.link.chunks.assign(c.keys.begin(), c.keys.end());
        run();
        EXPECT_EQ(p.user.tagline_lines[2], c.lines);
    }
}

TEST_F(Menu, EraseAndSave) {
    p.script({"E", "1", "Q", "Y"});
    run();
    EXPECT_EQ(p.user.tagline_lines[0], 0);
    ASSERT_TRUE(saved());
    // An erased tagline leaves no T1 entry in the file at all, not an empty one.
    EXPECT_EQ(dir.read("USERS/7.INI").find("T1="), std::string::npos);
}

TEST_F(Menu, ChangesThatCannotBeWrittenAreToldAndStayInForce) {
    std::filesystem::create_directories(dir.file("USERS/7.INI/keep"));
    // The last key answers the notice that the save failed.
    p.script({"E", "1", "Q", "Y", " "});
    run();
    EXPECT_TRUE(p.frames.any_row("Your defaults could not be saved. Press any key to continue."));
    EXPECT_EQ(p.user.tagline_lines[0], 0);
    // The failed save must not clear away what stood in its place.
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("USERS/7.INI/keep")));
    EXPECT_TRUE(p.link.chunks.empty());
}

// The list numbers are one above the mode they set: choice 4 gives TAGMODE 3. Choice 7 sets the
// skip flag in the state instead, and picking a real method later takes that flag back.
TEST_F(Menu, ChooseMethodAndSkip) {
    p.script({"C", "7", "Q", "N"});
    run();
    EXPECT_TRUE(state.skip_personal);
    p.script({"C", "4", "Q", "N"});
    run();
    EXPECT_FALSE(state.skip_personal);
    EXPECT_EQ(p.user.TAGMODE, 3);
}

TEST_F(Menu, ScreenShowsTaglinesAndMethod) {
    p.user.TAGMODE = 4;
    p.script({"Q"}); // the link drops at the save question's place: nothing changed, none asked
    run();
    std::string shown = p.shown_text();
    EXPECT_NE(shown.find("Tagline #1:"), std::string::npos);
    EXPECT_NE(shown.find("First"), std::string::npos);
    // Only tagline 1 is defined by the fixture, so the others show this text.
    EXPECT_NE(shown.find("<<<None Entered>>>"), std::string::npos);
    EXPECT_NE(shown.find("Method: Rotate among defined Taglines"), std::string::npos);

    p.script({"C"}); // the link drops inside the method list
    run();
    shown = p.shown_text();
    EXPECT_NE(shown.find("5) Rotate among defined Taglines <-- Currently Selected"), std::string::npos);
    EXPECT_NE(shown.find("7) Don't use Tagline for this message only"), std::string::npos);
    // Choice 7 ends in "only" and must never carry the selection mark, since it is not a stored
    // method.
    EXPECT_EQ(shown.find("only <--"), std::string::npos);
    EXPECT_FALSE(saved());
}

// The script ends before Q, so the link is lost with a change pending. The erasure holds in
// memory, but without a yes to the save question no file is written.
TEST_F(Menu, LostLinkSavesNothing) {
    p.script({"E", "1"});
    run();
    EXPECT_EQ(p.user.tagline_lines[0], 0);
    EXPECT_FALSE(saved());
}

} // namespace
