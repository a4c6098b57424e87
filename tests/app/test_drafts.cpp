// Drafts in the editor's own rooms: the keeper on real files, where a
// resumed draft lands in the board's text, the offer's two layouts, and the
// sweep of old drafts.  The whole road over a real link is
// test_draft_sessions.cpp's.
#include "app/drafts.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/message_file.h"
#include "config/draft_file.h"
#include "platform/platform.h"
#include "support/doc_lines.h"
#include "support/scripted_prompts.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The caller the drafts here are made for; the tests that need a stranger change one field of a
// copy.
const DraftOwner kOwner{7, "Tester", "Test Caller"};

// Builds a draft as an earlier run would have left it. Each line's second string is as long as its
// text, one '0' for each character.
Draft draft_with(const std::vector<std::string>& lines, uint64_t board) {
    Draft d;
    d.user_number = kOwner.user_number;
    d.alias = kOwner.alias;
    d.real_name = kOwner.real_name;
    // An hour before the real clock, so the draft is well inside the 30 days the keeper tests
    // allow.
    d.written = wall_clock_seconds() - 3600;
    d.board = board;
    d.title = "Kept title";
    for (const std::string& text : lines) d.lines.push_back({text, std::string(text.size(), '0'), true, false});
    return d;
}

// Where a resumed draft goes: in place of the board's text when the board
// gave the same text as that time (the draft holds it as the caller left
// it), else after it, where the caller would have started typing; never
// past the line limit.
TEST(DraftResume, LandsAfterTheBoardsTextOrInItsPlace) {
    // An empty last board line is taken over by the draft, while a last line with text stays and
    // the draft starts below it. With a limit of 3, "> quoted" leaves room for two lines, so a and
    // b go in and c and d are dropped. In the last case the board's text is already over the limit
    // of 2, so it is left as it was and the one draft line is dropped.
    const struct Case {
        const char* what;
        std::vector<std::string> board;
        bool same_board;
        std::vector<std::string> draft;
        int max_lines;
        std::vector<std::string> expected;
        // How many draft lines found no room, which is what draft_resume returns.
        int dropped;
    } cases[] = {
        {"a new message", {""}, false, {"Hello", "world"}, 100, {"Hello", "world"}, 0},
        {"a reply keeps its quotes", {"> quoted", ""}, false, {"My answer"}, 100, {"> quoted", "My answer"}, 0},
        {"text the caller did not start below", {"board"}, false, {"mine"}, 100, {"board", "mine"}, 0},
        {"the same board text", {"> quoted", ""}, true, {"> quo", "", "My answer"}, 100, {"> quo", "", "My answer"}, 0},
        {"cut to the line limit", {"> quoted", ""}, false, {"a", "b", "c", "d"}, 3, {"> quoted", "a", "b"}, 2},
        {"no room at all", {"x", "y", ""}, false, {"a"}, 2, {"x", "y", ""}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Document doc;
        fill_texts(doc, c.board);
        // Taken before draft_resume changes the document, because it has to stand for the text as
        // the board gave it.
        const uint64_t board = document_fingerprint(doc);
        // Adding one gives a fingerprint that is sure to differ, which puts the draft after the
        // board's text.
        const Draft draft = draft_with(c.draft, c.same_board ? board : board + 1);
        EXPECT_EQ(draft_resume(doc, draft, board, c.max_lines), c.dropped);
        EXPECT_EQ(texts(doc), c.expected);
        // When everything fitted, the cursor must be at the end of the last line, ready for the
        // caller to type on.
        if (c.dropped == 0) {
            EXPECT_EQ(doc.cursor_line, doc.line_count() - 1);
            EXPECT_EQ(doc.cursor_column, doc.line(doc.cursor_line).length);
        }
    }
}

// A draft is wrapped at the width of the run it is offered to, its soft
// line ends and colours kept.
TEST(DraftResume, WrapsAtTheDocumentsWidth) {
    Document wide;
    wide.line_width = 79;
    wide.insert_line(0, make_line("one two three four five six seven eight nine ten", 0, 0, '3'));
    wide.insert_line(1, make_line("eleven twelve", 1, 0, '3'));
    // The two insertions pushed the new document's own empty line down to index 2; it goes, so
    // that only the two texts are in the draft.
    wide.delete_line(2);
    const Draft draft = draft_of(wide, "t", kOwner, 1, 0);

    Document narrow;
    narrow.line_width = 20;
    narrow.max_length = 81;
    // The draft was made with board value 1 and is resumed with 2, so it takes the road for a
    // different board text. The narrow document has only an empty line, which leaves nothing in
    // front of the draft.
    draft_resume(narrow, draft, 2, 100);
    // The comparison is by paragraph, since the row breaks are bound to differ between widths of
    // 79 and 20.
    EXPECT_EQ(paragraphs(narrow), paragraphs(wide));
    for (int i = 0; i < narrow.line_count(); ++i) EXPECT_LE(narrow.line(i).length, 20) << i;
    // At 20 columns "one two three four" and "five six seven eight" fill two rows, and "nine ten
    // eleven twelve" is 22 characters, so at least four rows are needed.
    EXPECT_GT(narrow.line_count(), 3);
}

// Each test starts with a keeper that has begun on a quoted line and an empty one below it, with
// the title "Title", at time 0, and with no draft file yet.
class DraftKeeperTest : public testing::Test {
protected:
    DraftKeeperTest() {
        fill_texts(doc, {"> quoted", ""});
        board = document_fingerprint(doc);
        // The keeper gets two fingerprints: the text alone, which is stored in the draft as its
        // board, and text with title, against which later changes are judged.
        keeper.begin(path, kOwner, board, document_fingerprint(doc, "Title"), 0);
    }
    // Reads the draft back through the parser, so a file that is missing or cannot be parsed fails
    // the test at this point.
    Draft on_disk() {
        Draft d;
        EXPECT_TRUE(draft_parse(TempDir::read_file(path), d));
        return d;
    }

    // Must stay declared before path, whose initialiser asks it for the directory; members are
    // initialised in the order of declaration.
    TempDir users;
    std::string path = draft_file_name(users.path(), kOwner.user_number);
    Document doc;
    uint64_t board = 0;
    DraftKeeper keeper;
};

TEST_F(DraftKeeperTest, FileIsNamedByTheUserNumber) {
    EXPECT_EQ(fs::path(path).filename(), "7.DFT");
    // Numbers below 1 share the file of user 1.
    EXPECT_EQ(fs::path(draft_file_name(users.path(), 0)).filename(), "1.DFT");
    EXPECT_EQ(fs::path(draft_file_name(users.path(), -5)).filename(), "1.DFT");
}

// The file follows the document: written once the text changed, not again
// until it changes once more, and deleted when it is back to the board's.
TEST_F(DraftKeeperTest, SyncWritesOnlyWhatChanged) {
    // Nothing has changed since begin, so sync succeeds without making a file.
    EXPECT_TRUE(keeper.sync(doc, "Title", 100));
    EXPECT_FALSE(fs::exists(path));

    doc.set_cursor(1, 0);
    for (char c : std::string("My answer")) doc.type_character(c);
    EXPECT_TRUE(keeper.sync(doc, "Title", 100));
    EXPECT_EQ(keeper.writes(), 1);
    Draft d = on_disk();
    EXPECT_EQ(d.user_number, 7);
    EXPECT_EQ(d.alias, "Tester");
    EXPECT_EQ(d.real_name, "Test Caller");
    EXPECT_EQ(d.written, 100);
    EXPECT_EQ(d.board, board);
    EXPECT_EQ(d.title, "Title");
    ASSERT_EQ(d.lines.size(), 2u);
    EXPECT_EQ(d.lines[1].text, "My answer");

    // Only the time differs from the last call, and time alone is no reason to write.
    EXPECT_TRUE(keeper.sync(doc, "Title", 200));
    EXPECT_EQ(keeper.writes(), 1);
    // The title counts as part of what is kept, so changing it alone causes a second write.
    EXPECT_TRUE(keeper.sync(doc, "Another title", 300));
    EXPECT_EQ(keeper.writes(), 2);
    EXPECT_EQ(on_disk().title, "Another title");
    // The total covers both writes: the file now on disk is the second, and the first is rendered
    // again with its own title and time. That works because the lines have not changed in between.
    EXPECT_EQ(keeper.bytes_written(), fs::file_size(path) + draft_render(draft_of(doc, "Title", kOwner, board, 100)).size());

    // Empties the answer line. With the first title passed again as well, text and title equal
    // what begin was given, and the file goes.
    cut_line(doc.line(1), 0);
    EXPECT_TRUE(keeper.sync(doc, "Title", 400));
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(DraftKeeperTest, TickLooksOnceEveryCheckPeriod) {
    doc.set_cursor(1, 0);
    doc.type_character('x');
    // One millisecond short of the period, counted from the 0 given to begin, so the change is not
    // looked at yet.
    keeper.tick(DraftKeeper::kCheckMs - 1, doc, "Title");
    EXPECT_FALSE(fs::exists(path));
    keeper.tick(DraftKeeper::kCheckMs, doc, "Title");
    EXPECT_TRUE(fs::exists(path));
    doc.type_character('y');
    // The next period runs from the look at kCheckMs, so the file still holds "x" until twice that
    // time.
    keeper.tick(DraftKeeper::kCheckMs * 2 - 1, doc, "Title");
    EXPECT_EQ(on_disk().lines[1].text, "x");
    keeper.tick(DraftKeeper::kCheckMs * 2, doc, "Title");
    EXPECT_EQ(on_disk().lines[1].text, "xy");
    EXPECT_EQ(keeper.writes(), 2);
}

// What start-up finds, and what it leaves of the file.
TEST_F(DraftKeeperTest, ReadSortsWhatIsFound) {
    const int64_t now = wall_clock_seconds();
    const Draft mine = draft_with({"words"}, board);
    Draft other_number = mine;
    other_number.user_number = 8;
    Draft other_name = mine;
    other_name.real_name = "Somebody Else";
    Draft same_name_other_case = mine;
    same_name_other_case.alias = "TESTER";
    Draft old = mine;
    // One day past the 30 days passed to read below.
    old.written = now - 31 * 24 * 3600;
    const struct {
        const char* what;
        std::string bytes;
        DraftKeeper::Found found;
        // Whether the file is still there after read, which itself deletes expired and damaged
        // drafts.
        bool file_stays;
    } cases[] = {
        {"the caller's own", draft_render(mine), DraftKeeper::Found::offered, true},
        {"the names in another case", draft_render(same_name_other_case), DraftKeeper::Found::offered, true},
        {"another user number", draft_render(other_number), DraftKeeper::Found::foreign, true},
        {"the same number with another name", draft_render(other_name), DraftKeeper::Found::foreign, true},
        {"older than the days kept", draft_render(old), DraftKeeper::Found::expired, false},
        {"damaged", draft_render(mine).substr(0, 40), DraftKeeper::Found::damaged, false},
        {"not a draft at all", "HEADER=1\r\n", DraftKeeper::Found::damaged, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        users.write("7.DFT", c.bytes);
        // A fresh keeper for each case, so that what one read found cannot affect the next.
        DraftKeeper k;
        k.begin(path, kOwner, board, 1, 0);
        Draft found;
        EXPECT_EQ(k.read(found, now, 30), c.found);
        EXPECT_EQ(fs::exists(path), c.file_stays);
        // A run that saves deletes the caller's own draft, never another's.
        k.forget();
        // After forget only another caller's file may be left: the caller's own is deleted now,
        // and the expired and damaged ones went during read.
        EXPECT_EQ(fs::exists(path), c.found == DraftKeeper::Found::foreign);
    }
    // Makes sure there is no file for the last check; removing one that is already gone is no
    // error.
    fs::remove(path);
    DraftKeeper k;
    k.begin(path, kOwner, board, 1, 0);
    Draft found;
    EXPECT_EQ(k.read(found, now, 30), DraftKeeper::Found::none);
}

// A draft taken stands for the document as resumed: nothing is written
// until the caller changes it, and declining deletes it.
TEST_F(DraftKeeperTest, TakenAndDiscarded) {
    users.write("7.DFT", draft_render(draft_with({"words"}, board)));
    Draft found;
    ASSERT_EQ(keeper.read(found, wall_clock_seconds(), 30), DraftKeeper::Found::offered);
    // The draft carries the same board fingerprint, so it replaces the quoted text and is not
    // added below it.
    draft_resume(doc, found, board, 100);
    // Has to come after draft_resume, because the document as it stands now becomes the state that
    // later syncs compare with.
    keeper.taken(doc, "Kept title");
    EXPECT_TRUE(keeper.sync(doc, "Kept title", 100));
    EXPECT_EQ(keeper.writes(), 0);
    // The earlier run's file is untouched: it keeps its own time, not the 100 passed to sync.
    EXPECT_EQ(on_disk().written, found.written);
    keeper.discard();
    EXPECT_FALSE(fs::exists(path));
}

TEST(DraftSweep, DeletesOnlyOldDraftFiles) {
    TempDir users;
    // Uses the file system's own clock, as last_write_time takes its time points and their epoch
    // need not be that of the wall clock.
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24 * 31);
    for (const std::string name : {"1.DFT", "2.DFT", "3.dft", "4.INI", "NOTES.DFT", "12345678901.DFT"}) {
        users.write(name, "x");
        if (name != "2.DFT") fs::last_write_time(users.file(name), old);
    }
    // The two are 1.DFT and 3.dft, so the extension matches in either case. 2.DFT is too new,
    // 4.INI has another extension, NOTES is no number, and the eleven-digit name is left alone
    // although it is old.
    EXPECT_EQ(draft_sweep(users.path(), 30, wall_clock_seconds()), 2);
    EXPECT_EQ(users.names(), (std::vector<std::string>{"12345678901.DFT", "2.DFT", "4.INI", "NOTES.DFT"}));
    EXPECT_EQ(draft_sweep(users.path(), 40, wall_clock_seconds()), 0);
    // A directory that does not exist counts as nothing deleted.
    EXPECT_EQ(draft_sweep(users.file("MISSING"), 1, wall_clock_seconds()), 0);
}

// The question until it is answered: Y or Enter resume, N discards, Escape
// is no answer; a caller gone leaves it open.
TEST(DraftOffer, AnswersInBothLayouts) {
    // Escape and "q" leave the question standing, so the "n" after them still discards. A list
    // that runs out without an answer plays the caller who has gone.
    const struct {
        std::vector<std::string> keys;
        DraftAnswer answer;
    } cases[] = {
        {{"y"}, DraftAnswer::resume}, {{"\r"}, DraftAnswer::resume}, {{"N"}, DraftAnswer::discard},
        {{"\x1b", "q", "n"}, DraftAnswer::discard}, {{"\x1b"}, DraftAnswer::none}, {{}, DraftAnswer::none},
    };
    Draft draft = draft_with({"words"}, 1);
    draft.written = 1798200000;
    for (DraftLayout layout : {DraftLayout::editor, DraftLayout::dos}) {
        for (const auto& c : cases) {
            // Built anew for each case, because the scripted keys are used up by the offer.
            ScriptedPrompts p(80, 25, layout == DraftLayout::editor);
            for (const std::string& chunk : c.keys) p.link.chunks.push_back(chunk);
            EXPECT_EQ(draft_offer(p.ctx, draft, layout), c.answer) << c.keys.size();
        }
    }
}

TEST(DraftOffer, NamesTheUnsentMessageAndWhenItWasWritten) {
    Draft draft = draft_with({"words"}, 1);
    draft.written = 1798200000;
    const std::string editor_time = draft_time_text(draft.written, DraftLayout::editor);
    const std::string dos_time = draft_time_text(draft.written, DraftLayout::dos);
    // The expected date comes from the same local time conversion, so the test holds in whatever
    // time zone it runs.
    const LocalTime t = local_time_at(draft.written);
    char date[16];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d ", t.year, t.month, t.day);
    EXPECT_EQ(editor_time.substr(0, 11), date);
    // Ten characters of date, a space and five for the time make 16.
    EXPECT_EQ(editor_time.size(), 16u); // and the hour and minute
    // The other layout puts the month first and has a two-digit year, so date and space take 9
    // characters.
    std::snprintf(date, sizeof date, "%02d-%02d-%02d ", t.month, t.day, t.year % 100);
    EXPECT_EQ(dos_time.substr(0, 9), date);
    // This layout uses a 12-hour clock, with hours 0 to 11 marked AM.
    EXPECT_NE(dos_time.find(t.hour < 12 ? " AM" : " PM"), std::string::npos);

    ScriptedPrompts editor(80, 25, true);
    editor.script({"y"});
    draft_offer(editor.ctx, draft, DraftLayout::editor);
    EXPECT_TRUE(editor.frames.any_row("Resume your unsent message of " + editor_time + "? [Yn]"));

    ScriptedPrompts dos(80, 25, false);
    dos.script({"y"});
    draft_offer(dos.ctx, draft, DraftLayout::dos);
    // Looks at the last screen shown, where the notice starts on the top row.
    const std::vector<std::string>& shown = dos.frames.shown.back();
    EXPECT_EQ(shown[0], "You have an unsent message, written " + dos_time + ".");
    EXPECT_EQ(shown[1], "Title: Kept title");
    EXPECT_EQ(shown[3], "Resume it? [Yn]");
}

} // namespace
