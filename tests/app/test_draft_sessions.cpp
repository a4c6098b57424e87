// Drafts end to end: the real editor, installed in a program directory of
// its own, with the caller on a real socket; the caller's line drops, the
// board ends the editor, the caller comes back.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "config/draft_file.h"
#include "support/caller_session.h"

namespace {

namespace fs = std::filesystem;

constexpr const char kDraftsOn[] = "RESULT: [1]\r\nDRAFTS: [Yes]\r\n";
constexpr const char kCaller7[] = "A test message\r\nAll\r\n7\r\nTester\r\nTest Caller\r\n100\r\n0\r\n";

std::string draft_path(const CallerSession& session) { return session.install().file("USERS/7.DFT"); }

bool draft_kept(const CallerSession& session, Draft& out) {
    return fs::exists(draft_path(session)) && draft_parse(TempDir::read_file(draft_path(session)), out);
}

std::string draft_text(const Draft& d) {
    std::string text;
    for (const DraftLine& line : d.lines) text += line.text + "|";
    return text;
}

unsigned permissions(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
}

// An earlier run's draft of this caller, as the editor would have left it.
void seed_draft(const CallerSession& session, const std::string& text) {
    Draft d;
    d.user_number = 7;
    d.alias = "Tester";
    d.real_name = "Test Caller";
    d.written = static_cast<int64_t>(time(nullptr)) - 600;
    d.title = "A test message";
    d.lines = {{text, "", true, false}};
    session.install().write("USERS/7.DFT", draft_render(d));
}

// The road the issue asks for: the caller types, the line drops, the caller
// starts again, answers Y and saves, and the message holds the typed text.
// The draft in between is the caller's alone, even where new files are
// readable by everybody.
TEST(DraftSessions, DroppedLineThenResumeAndSave) {
    CallerSession session;
    session.settings(kDraftsOn);
    const mode_t mask = umask(0);
    session.start("");
    session.type("Hello drafts\rSecond line");
    session.hang_up();
    EXPECT_EQ(session.finish(), 1);
    umask(mask);
    EXPECT_EQ(TempDir::read_file(session.message_path()), "");
    Draft kept;
    ASSERT_TRUE(draft_kept(session, kept));
    EXPECT_EQ(draft_text(kept), "Hello drafts|Second line|");
    EXPECT_EQ(kept.user_number, 7);
    EXPECT_EQ(permissions(draft_path(session)), 0600u);

    session.start("");
    ASSERT_TRUE(session.wait_for("Resume your unsent message of"));
    session.type("y");
    ASSERT_TRUE(session.wait_for("Second line"));
    ASSERT_TRUE(session.escape());
    session.type("S");
    EXPECT_EQ(session.finish(), 0);
    EXPECT_EQ(TempDir::read_file(session.message_path()), "Hello drafts\r\nSecond line\r\n");
    EXPECT_FALSE(fs::exists(draft_path(session)));
}

// Another user number, the same number with another name, and a run with
// no caller file never see the draft, and leave it where it is.
TEST(DraftSessions, OnlyTheSameCallerIsAsked) {
    CallerSession session;
    session.settings(kDraftsOn);
    seed_draft(session, "private words");
    const std::string seeded = TempDir::read_file(draft_path(session));
    const struct {
        const char* what;
        const char* caller_file; // null: none
    } others[] = {
        {"another user number", "A test message\r\nAll\r\n8\r\nTester\r\nTest Caller\r\n100\r\n0\r\n"},
        {"the same number, another name", "A test message\r\nAll\r\n7\r\nMallory\r\nMallory M\r\n100\r\n0\r\n"},
        {"no caller file", nullptr},
    };
    for (const auto& other : others) {
        SCOPED_TRACE(other.what);
        fs::remove(session.node().file("EDITOR.INF"));
        if (other.caller_file != nullptr) session.node().write("EDITOR.INF", other.caller_file);
        session.start("");
        session.type("my own");
        EXPECT_FALSE(session.screen_shows("unsent message"));
        ASSERT_TRUE(session.escape());
        session.type("S");
        EXPECT_EQ(session.finish(), 0);
        EXPECT_EQ(TempDir::read_file(session.message_path()), "my own\r\n");
        EXPECT_EQ(TempDir::read_file(draft_path(session)), seeded);
    }
    session.node().write("EDITOR.INF", kCaller7);
    session.start("");
    EXPECT_TRUE(session.wait_for("Resume your unsent message of"));
}

// With DRAFTS off (the built-in default) nothing is kept, and a draft left
// from a time it was on is neither offered nor touched.
TEST(DraftSessions, NothingIsKeptWithDraftsOff) {
    CallerSession session;
    session.start("");
    session.type("typed but never saved");
    session.hang_up();
    EXPECT_EQ(session.finish(), 1);
    EXPECT_FALSE(fs::exists(draft_path(session)));

    seed_draft(session, "from before");
    const std::string seeded = TempDir::read_file(draft_path(session));
    session.start("");
    EXPECT_FALSE(session.screen_shows("unsent message"));
    session.hang_up();
    EXPECT_EQ(session.finish(), 1);
    EXPECT_EQ(TempDir::read_file(draft_path(session)), seeded);
}

TEST(DraftSessions, DamagedDraftIsDiscardedWithAMessage) {
    CallerSession session;
    session.settings(kDraftsOn);
    session.install().write("USERS/7.DFT", "SCRIVLET DRAFT 1\r\nUSER=7\r\nH=cut off her");
    session.start("");
    EXPECT_TRUE(session.wait_for("Your unsent message could not be read and was discarded."));
    EXPECT_FALSE(fs::exists(draft_path(session)));
    session.hang_up();
    EXPECT_EQ(session.finish(), 1);
}

// Each case resumes an earlier draft (whose file a sysop left readable by
// all), types more, and ends: the endings the caller did not choose keep
// the whole text as the draft, readable by the board's user alone; a save
// or a deliberate abandon deletes it.  The exit code and the message file
// are what they are without drafts.
TEST(DraftSessions, EndingsThatKeepAndEndingsThatDelete) {
    const struct Case {
        const char* what;
        const char* extra_settings;
        std::function<void(CallerSession&)> end;
        int exit_code;
        bool kept;
        const char* message;
    } cases[] = {
        {"lost link", "", [](CallerSession& s) { s.hang_up(); }, 1, true, "board's"},
        {"termination signal", "", [](CallerSession& s) { s.signal(SIGTERM); }, 1, true, "board's"},
        {"hang-up signal", "", [](CallerSession& s) { s.signal(SIGHUP); }, 1, true, "board's"},
        {"idle time-out", "ABORTTIME: [2]\r\n", [](CallerSession&) {}, 1, true, "board's"},
        {"abort from the exit menu", "",
         [](CallerSession& s) {
             ASSERT_TRUE(s.escape());
             s.type("A");
             s.type("Y");
         },
         1, false, "board's"},
        {"/ABT", "", [](CallerSession& s) { s.type("\r/abt\r"); }, 1, false, "board's"},
        {"save", "",
         [](CallerSession& s) {
             ASSERT_TRUE(s.escape());
             s.type("S");
         },
         0, false, "board's\r\nearlier words and more\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CallerSession session;
        session.settings(std::string(kDraftsOn) + c.extra_settings);
        seed_draft(session, "earlier words");
        fs::permissions(draft_path(session), fs::perms(0644));
        session.start("board's\r\n");
        ASSERT_TRUE(session.wait_for("Resume your unsent message of"));
        session.type("y");
        session.type(" and more");
        c.end(session);
        EXPECT_EQ(session.finish(), c.exit_code);
        const std::string message = TempDir::read_file(session.message_path());
        EXPECT_EQ(message, c.exit_code == 0 ? c.message : "board's\r\n");
        Draft kept;
        EXPECT_EQ(draft_kept(session, kept), c.kept);
        if (c.kept) {
            EXPECT_EQ(draft_text(kept), "board's|earlier words and more|");
            EXPECT_EQ(permissions(draft_path(session)), 0600u);
        }
    }
}

// A board that kills the editor outright gives it no chance to write: the
// draft kept while the caller typed holds everything typed up to half a
// minute before.
TEST(DraftSessions, KilledOutrightAfterThirtyFiveSecondsOffersTheText) {
    CallerSession session;
    session.settings(kDraftsOn);
    session.start("");
    session.type("Typed before the node was killed");
    const auto last_key = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - last_key < std::chrono::seconds(35)) session.settle(500);
    session.signal(SIGKILL);
    EXPECT_EQ(session.finish(), -100 - SIGKILL);

    session.start("");
    ASSERT_TRUE(session.wait_for("Resume your unsent message of"));
    session.type("y");
    ASSERT_TRUE(session.escape());
    session.type("S");
    EXPECT_EQ(session.finish(), 0);
    EXPECT_EQ(TempDir::read_file(session.message_path()), "Typed before the node was killed\r\n");
}

} // namespace
