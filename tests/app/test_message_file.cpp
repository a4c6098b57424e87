/*
 * GoogleTest cases for loading a message file into a Document and saving it again. The helpers at
 * the top build documents line by line or from a file, and turn them back into plain text for
 * comparison. Many tests go round the whole loop: bytes to lines, wrapped to the line width, and
 * back to bytes, with the settings deciding how soft line ends and colours are written. The rest
 * cover what a save adds, namely the reply line, taglines and result file, and what a failed save
 * must leave alone. Load and save need matching settings, and the line width must be set before
 * loading.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/message_file.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The defaults write soft line ends with a mark and keep colours out of the Ctrl-A form; tests
// that need it otherwise change SOFTCR or COLORFMT on their copy.
Settings defaults() {
    Settings s;
    settings_reset(s);
    return s;
}

// Fills text and colour in step, since each character has its own colour code. The text must fit
// the arrays of a Line; nothing here checks its length.
Line make_line(const std::string& text, int hard_end = 1, char code = '0') {
    Line line = new_line();
    for (size_t i = 0; i < text.size(); ++i) {
        line.text[i] = text[i];
        line.colour[i] = code;
    }
    line.length = static_cast<int16_t>(text.size());
    line.hard_end = static_cast<uint8_t>(hard_end);
    return line;
}

// Goes by the stored length and not by a terminator, because a line may contain NUL characters.
std::string text_of(const Line& line) { return std::string(line.text.data(), static_cast<size_t>(line.length)); }

// A document holding exactly these lines.
Document document_of(const std::vector<Line>& lines) {
    Document doc;
    for (size_t i = 0; i < lines.size(); ++i) doc.insert_line(static_cast<int>(i), lines[i]);
    // A new Document already has one empty line. Each insertion pushes it down, so after n
    // insertions it sits at index n and is removed there.
    doc.delete_line(static_cast<int>(lines.size()));
    return doc;
}

// A document holding the file's lines and nothing else.
Document load_only(const std::string& path, const Settings& settings, int width = 79, int* inserted = nullptr) {
    Document doc;
    // Has to come before the load, which wraps the text to this width.
    doc.line_width = width;
    int n = message_file_load(path.c_str(), doc, 0, settings);
    if (inserted) *inserted = n;
    // The document's own empty line ends up last, as the file went in above it. When nothing was
    // loaded it stays, so the result still has one line.
    if (n > 0) doc.delete_line(doc.line_count() - 1);
    return doc;
}

std::vector<std::string> texts(const Document& doc) {
    std::vector<std::string> out;
    for (int i = 0; i < doc.line_count(); ++i) out.push_back(text_of(doc.line(i)));
    return out;
}

// The text of a paragraph as written: soft lines cut at a blank get it back.
std::string glued(const Document& doc) {
    std::string out;
    for (int i = 0; i < doc.line_count(); ++i) {
        const Line& line = doc.line(i);
        out += text_of(line);
        // A wrap at a blank drops that blank, so it is added again here. A line cut inside a word
        // lost nothing and gets none.
        if (!line.hard_end && !line.split_in_word) out += ' ';
    }
    return out;
}

bool save(const std::string& path, const Document& doc, const Settings& settings, const SaveOptions& options = {},
          std::string* status = nullptr) {
    // The preset text lets a test tell a save that had nothing to report from one that wrote a
    // message.
    char message[600] = "untouched";
    bool ok = message_file_save(path.c_str(), doc, settings, options, message, sizeof message);
    if (status) *status = message;
    return ok;
}


TEST(MessageFileLoad, LineEndsAndMarks) {
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"one\r\ntwo\r\n", {"one", "two"}},
        {"one\ntwo", {"one", "two"}},                          // LF alone, no final line end
        {"one\r\n\x1a\r\ntwo\r\n", {"one"}},                   // a Ctrl-Z line ends the file
        {"one\r\ntwo\x1a", {"one", "two"}},                    // a final Ctrl-Z byte is dropped
        {"one\rtwo\r\n", {"one\rtwo"}},                        // CR alone is a character
        {std::string("a\0b\r\n", 5), {std::string("a\0b", 3)}}, // NUL is a character
        {"\r\n\r\n", {"", ""}},
        {"", {}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        int inserted = -1;
        Document doc = load_only(dir.write("MSG", c.bytes), defaults(), 79, &inserted);
        EXPECT_EQ(inserted, static_cast<int>(c.lines.size()));
        // For an empty file the document still has its own empty line, so its texts would be one
        // empty string and not the empty list of the case.
        if (!c.lines.empty()) {
            EXPECT_EQ(texts(doc), c.lines);
        }
    }
}

TEST(MessageFileLoad, MissingFileInsertsNothing) {
    TempDir dir;
    Document doc;
    EXPECT_EQ(message_file_load(dir.file("NONE").c_str(), doc, 0, defaults()), 0);
    // A directory is treated like a missing file: nothing is inserted and no error is raised.
    EXPECT_EQ(message_file_load(dir.path().c_str(), doc, 0, defaults()), 0);
    EXPECT_EQ(doc.line_count(), 1);
}

TEST(MessageFileLoad, InsertsAtIndexAndKeepsCursor) {
    TempDir dir;
    Document doc = document_of({make_line("first"), make_line("last")});
    // The cursor starts on "last" at column 2. It keeps its line number and not its text, so after
    // the insertion at index 1 it is on "a", where column 2 is cut to 1.
    doc.set_cursor(1, 2);
    EXPECT_EQ(message_file_load(dir.write("MSG", "a\r\nb\r\n").c_str(), doc, 1, defaults()), 2);
    EXPECT_EQ(texts(doc), (std::vector<std::string>{"first", "a", "b", "last"}));
    EXPECT_EQ(doc.cursor_line, 1);
    EXPECT_EQ(doc.cursor_column, 1); // restored, then clamped to line "a"
}

TEST(MessageFileLoad, OverlongLines) {
    TempDir dir;
    // Beyond 4095 bytes the rest of the line is lost; the next line is whole.
    Document doc = load_only(dir.write("MSG", std::string(5000, 'x') + "\r\nnext\r\n"), defaults(), 160);
    // Of the 5000 bytes 4095 are kept, and 4095 is 25 times 160 plus 95.
    ASSERT_EQ(doc.line_count(), 27); // 25 lines of 160, one of 95, then "next"
    int total = 0;
    for (int i = 0; i < 26; ++i) {
        total += doc.line(i).length;
        // Only the last piece carries the line end from the file; the 25 before it are soft, so a
        // later reflow can join them again.
        EXPECT_EQ(doc.line(i).hard_end, i == 25 ? 1 : 0);
    }
    EXPECT_EQ(total, 4095);
    EXPECT_EQ(text_of(doc.line(26)), "next");

    // A CR that happens to be the last byte kept is a character of the line
    // when more bytes follow it; only a CR right before the LF is dropped.
    doc = load_only(dir.write("MSG1", std::string(4094, 'x') + "\ryz\r\n"), defaults(), 160);
    ASSERT_EQ(doc.line_count(), 26);
    EXPECT_EQ(doc.line(25).length, 95);
    // The 4094 letters and the CR make up the 4095 bytes. The last piece starts at byte 4000, so
    // the CR is at its index 94, and "yz" is dropped.
    EXPECT_EQ(doc.line(25).text[94], '\r');

    // Words longer than a line are cut where they fall, and the re-wrap to
    // the screen width neither adds nor loses a character.
    std::string words;
    while (words.size() < 400) words += "word" + std::to_string(words.size()) + " ";
    // Without its last blank the text ends in a word, which matches glued: it adds no blank after
    // a hard line.
    words.pop_back();
    doc = load_only(dir.write("MSG2", words + "\r\n"), defaults(), 40);
    EXPECT_GT(doc.line_count(), 10);
    for (int i = 0; i < doc.line_count(); ++i) EXPECT_LE(doc.line(i).length, 40);
    EXPECT_EQ(glued(doc), words);
}

TEST(MessageFileLoad, CtrlAColoursRunOnWithinOneFile) {
    TempDir dir;
    Settings settings = defaults();
    settings.COLORFMT = 1;
    Document doc = load_only(dir.write("MSG", "\x01H\x01Yyellow\r\nstill\r\n"), settings);
    EXPECT_EQ(doc.line(0).colour[0], '2');
    // The second line has no code of its own. Its colour shows that a line end does not reset the
    // colour.
    EXPECT_EQ(doc.line(1).colour[0], '2');
    // A new file starts over in the normal colour.
    doc = load_only(dir.write("MSG2", "plain\r\n"), settings);
    EXPECT_EQ(doc.line(0).colour[0], '0');
}

TEST(MessageFileSave, SoftEndsRoundTrip) {
    TempDir dir;
    Document doc = document_of({make_line("alpha beta gamma delta eps")});
    // At width 12 "alpha beta" takes 10 columns and has no room for "gamma"; "gamma delta" takes
    // 11, which leaves "eps" for the third line.
    doc.line_width = 12;
    doc.reflow(0);
    ASSERT_EQ(doc.line_count(), 3);
    auto path = dir.file("MSG");
    ASSERT_TRUE(save(path, doc, defaults()));
    // A soft end is written as a Ctrl-A right before the CR LF. The last line is hard and has no
    // mark.
    EXPECT_EQ(dir.read("MSG"), "alpha beta\x01\r\ngamma delta\x01\r\neps\r\n");

    // Loaded at the same width of 12 so that the lines break in the same places; a wider document
    // would join them.
    Document back = load_only(path, defaults(), 12);
    ASSERT_EQ(back.line_count(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(text_of(back.line(i)), text_of(doc.line(i)));
        EXPECT_EQ(back.line(i).hard_end, doc.line(i).hard_end);
    }

    // Without SOFTCR every line simply ends in CR LF.
    Settings plain = defaults();
    plain.SOFTCR = 0;
    ASSERT_TRUE(save(path, doc, plain));
    EXPECT_EQ(dir.read("MSG"), "alpha beta\r\ngamma delta\r\neps\r\n");
}

// A word longer than the line is cut by the wrap without a blank; the save
// keeps its pieces together so that the reload does not put one in.
TEST(MessageFileSave, WordLongerThanTheLineSurvivesSaveAndReload) {
    TempDir dir;
    struct Case {
        int colour_format;
        int softcr;
    } cases[] = {{0, 1}, {0, 0}, {1, 0}};
    for (const Case& c : cases) {
        Document doc = document_of({make_line("see abcdefghijklmnopqrstuvwxyz end")});
        doc.line_width = 10;
        doc.reflow(0);
        // The 26 letters fill two lines of 10, and the remaining 6 share the third with " end",
        // which makes exactly 10 again.
        ASSERT_EQ(texts(doc), (std::vector<std::string>{"see", "abcdefghij", "klmnopqrst", "uvwxyz end"}));
        Settings settings = defaults();
        settings.COLORFMT = c.colour_format;
        settings.SOFTCR = c.softcr;
        auto path = dir.file("MSG");
        ASSERT_TRUE(save(path, doc, settings));
        Document back = load_only(path, settings, 10);
        if (c.softcr) {
            // Only the break at the blank after "see" gets a mark and a line end. The three pieces
            // of the word are written on one line, which the load cuts again at the width.
            EXPECT_EQ(dir.read("MSG"), "see\x01\r\nabcdefghijklmnopqrst" "uvwxyz end\r\n");
            ASSERT_EQ(texts(back), texts(doc)) << c.colour_format;
            for (int i = 0; i < doc.line_count(); ++i) {
                EXPECT_EQ(back.line(i).hard_end, doc.line(i).hard_end) << i;
                // If this flag were lost, the pieces would look like lines broken at a blank, and
                // joining them would put blanks into the word.
                EXPECT_EQ(back.line(i).split_in_word, doc.line(i).split_in_word) << i;
            }
        } else {
            // Without soft ends the paragraph's lines come back hard, but the
            // word still comes back whole.
            EXPECT_NE(glued(back).find("abcdefghijklmnopqrstuvwxyz"), std::string::npos) << c.colour_format;
        }
    }
}

TEST(MessageFileSave, ContentRoundTrips) {
    struct Case {
        // The literals are split after the control bytes because a hex escape takes in every hex
        // digit that follows: "\x03" joined to "3" would be the single character 0x33. The text
        // with the NUL needs its length of 12 spelled out, or the string would end at the NUL.
        std::string bytes;
        bool ctrl_a;
    } cases[] = {
        {"\x03" "3Hi\x03" "0 there\r\nline\rwith CR\r\n", false},
        {std::string("nul\0inside\r\n", 12), false},
        {"\x01N\x01H\x01W\x01" "4blue\x01N\r\n", true},
        {"a\x01\x01" "b\r\n", true},
        {"literal \x03" "x code\r\n", false},
    };
    for (const Case& c : cases) {
        TempDir dir;
        Settings settings = defaults();
        // The same settings serve the load and the save, so codes are written in the form they
        // were read in. The codes and the literal control bytes must all come back unchanged.
        settings.COLORFMT = c.ctrl_a;
        Document doc = load_only(dir.write("IN", c.bytes), settings);
        ASSERT_TRUE(save(dir.file("OUT"), doc, settings));
        EXPECT_EQ(dir.read("OUT"), c.bytes);
    }
}

TEST(MessageFileSave, TrailingEmptyLinesNotWritten) {
    TempDir dir;
    // The empty line between "a" and "c" is content and stays, while the two at the end are
    // dropped.
    Document doc = document_of({make_line("a"), make_line(""), make_line("c"), make_line(""), make_line("")});
    ASSERT_TRUE(save(dir.file("MSG"), doc, defaults()));
    EXPECT_EQ(dir.read("MSG"), "a\r\n\r\nc\r\n");

    // With nothing but empty lines the save still succeeds and leaves a file of zero bytes.
    ASSERT_TRUE(save(dir.file("EMPTY"), document_of({make_line(""), make_line("")}), defaults()));
    EXPECT_TRUE(fs::exists(dir.file("EMPTY")));
    EXPECT_EQ(dir.read("EMPTY"), "");
}

// Records how the save called tagline_hook. It is passed as the untyped context and must outlive
// the save.
struct HookLog {
    int calls = 0;
    bool anonymous = false;
    bool quiet = false;
};

// Writes straight into the message file while the save has it open, so its text lands after the
// reply line. The context must point to a HookLog.
int tagline_hook(std::FILE* file, bool anonymous, bool quiet, void* context) {
    auto* log = static_cast<HookLog*>(context);
    ++log->calls;
    log->anonymous = anonymous;
    log->quiet = quiet;
    std::fputs("-- tag\r\n", file);
    return 1;
}

TEST(MessageFileSave, ReplyLineAndTaglines) {
    const std::string body = "text\r\n";
    // The reply line is set off by an empty line and uses the colours 2, 3 and 1 for the label,
    // the colon and the answer.
    const std::string reply = "\r\n\x03" "2Reply \x03" "3: \x03" "1";
    struct Case {
        SaveExtras extras;
        ReplyChoice choice;
        bool anonymous;
        std::string tail;
        int hook_calls;
    } cases[] = {
        {SaveExtras::normal, ReplyChoice::yes, false, reply + "Requested\r\n-- tag\r\n", 1},
        {SaveExtras::normal, ReplyChoice::no, true, reply + "Not needed\r\n-- tag\r\n", 1},
        {SaveExtras::quiet, ReplyChoice::maybe, false, reply + "If you want to\r\n-- tag\r\n", 1},
        {SaveExtras::normal, ReplyChoice::none, false, "-- tag\r\n", 1},
        {SaveExtras::none, ReplyChoice::yes, false, "", 0},
    };
    for (const Case& c : cases) {
        TempDir dir;
        HookLog log;
        SaveOptions options;
        options.extras = c.extras;
        options.reply = c.choice;
        options.anonymous = c.anonymous;
        options.tagline = tagline_hook;
        options.tagline_context = &log;
        ASSERT_TRUE(save(dir.file("MSG"), document_of({make_line("text")}), defaults(), options));
        EXPECT_EQ(dir.read("MSG"), body + c.tail);
        // With SaveExtras::none the hook is not called and the reply line is left out as well,
        // even though a choice was made. The quiet mode still writes both and only passes the flag
        // on to the hook.
        EXPECT_EQ(log.calls, c.hook_calls);
        if (c.hook_calls) {
            EXPECT_EQ(log.anonymous, c.anonymous);
            EXPECT_EQ(log.quiet, c.extras == SaveExtras::quiet);
        }
    }
}

TEST(MessageFileSave, ReplyLineInCtrlAForm) {
    TempDir dir;
    Settings settings = defaults();
    settings.COLORFMT = 1;
    SaveOptions options;
    options.extras = SaveExtras::normal;
    options.reply = ReplyChoice::yes;
    ASSERT_TRUE(save(dir.file("MSG"), document_of({make_line("x")}), settings, options));
    std::string bytes = dir.read("MSG");
    // Each colour begins with an N code, which clears the brightness set by an earlier H. Without
    // it the colon, which has no H, would stay bright. The closing N returns to the normal colour.
    EXPECT_EQ(bytes, "x\r\n\r\n"
                     "\x01N\x01H\x01YReply "
                     "\x01N\x01M: "
                     "\x01N\x01H\x01" "CRequested\x01N\r\n");
    Document back = load_only(dir.file("MSG"), settings);
    ASSERT_EQ(back.line_count(), 3);
    EXPECT_EQ(text_of(back.line(2)), "Reply : Requested");
    EXPECT_EQ(back.line(2).colour[0], '2');
    // "Reply " takes up columns 0 to 5, so the colon is at 6 and the answer starts at 8.
    EXPECT_EQ(back.line(2).colour[6], '3');
    EXPECT_EQ(back.line(2).colour[8], '1');
}

TEST(MessageFileSave, ResultFileOnlyOnFinalSave) {
    TempDir dir;
    Settings settings = defaults();
    settings.RESULT = 1;
    SaveOptions options;
    options.exchange_dir = dir.path().c_str();
    options.title = "Topic";
    options.anonymous = true;
    ASSERT_TRUE(save(dir.file("MSG"), document_of({make_line("x")}), settings, options));
    // The setting and the directory are both given, but the save is not the final one, so no
    // result file may appear yet.
    EXPECT_FALSE(fs::exists(dir.file("RESULT.ED")));
    options.final = true;
    ASSERT_TRUE(save(dir.file("MSG"), document_of({make_line("x")}), settings, options));
    EXPECT_EQ(dir.read("RESULT.ED"), "1\r\nTopic\r\nScrivlet 2.5/Win32 r1 2026-10-25\r\n");

    // A result file that can't be written does not fail the save, but it
    // is told.
    std::string status;
    // The message itself goes to the usual directory, so only the result file fails. The save
    // still returns true, and the status text is the only sign of it.
    options.exchange_dir = "/nonexistent-scrivlet-dir";
    EXPECT_TRUE(save(dir.file("MSG"), document_of({make_line("y")}), settings, options, &status));
    EXPECT_EQ(dir.read("MSG"), "y\r\n");
    EXPECT_EQ(status, "\x03" "6The message is saved, but the result file could not be written.\x03" "0");
    // Written, or not wanted: nothing to tell.
    for (int32_t result : {1, 0}) {
        settings.RESULT = result;
        options.exchange_dir = dir.path().c_str();
        EXPECT_TRUE(save(dir.file("MSG"), document_of({make_line("z")}), settings, options, &status));
        // The preset text is still there, so a save that wrote the result file, or had none to
        // write, leaves the status buffer alone.
        EXPECT_EQ(status, "untouched");
    }
}

TEST(MessageFileLoad, WholeDocumentKeepsNoExtraLineAndASoftEndStaysSoft) {
    TempDir dir;
    struct Case {
        const char* bytes;
        int lines;
        bool last_hard;
    } cases[] = {
        {"Hello\r\n", 1, true},
        {"one\x01\r\ntwo\x01\r\n", 1, false}, // a paragraph still open at the end
        {"", 1, true},                            // nothing loaded: the empty document stays
    };
    for (const Case& c : cases) {
        Document doc;
        doc.line_width = 79;
        // Unlike message_file_load, this call removes the spare empty line itself. The two soft
        // lines come back as one because together they fit in 79 columns.
        int loaded = message_file_load_document(dir.write("MSG", c.bytes).c_str(), doc, defaults());
        EXPECT_EQ(doc.line_count(), c.lines) << c.bytes;
        // An empty file counts as 0 lines loaded, although the document then still has its one
        // empty line.
        EXPECT_EQ(loaded, c.bytes[0] ? c.lines : 0);
        EXPECT_EQ(doc.line(doc.line_count() - 1).hard_end == 1, c.last_hard) << c.bytes;
    }
    Document doc;
    message_file_load_document(dir.write("MSG", "one\x01\r\ntwo\x01\r\n").c_str(), doc, defaults());
    // The blank that the soft end stood for is put back when the lines are joined.
    EXPECT_EQ(std::string(doc.line(0).text.data(), static_cast<size_t>(doc.line(0).length)), "one two");
}

// A failed save reports the path, keeps the caller's old message byte for
// byte and leaves no temporary file behind.
class FailedSave : public ::testing::Test {
protected:
    // Runs before each test, after the members are built, so old_bytes is ready when the file is
    // written.
    void SetUp() override { path = dir.write("MSG", old_bytes); }
    Document big() {
        std::vector<Line> lines(200, make_line(std::string(60, 'n')));
        return document_of(lines);
    }

    TempDir dir;
    std::string path;
    const std::string old_bytes = "the caller's message\r\n";
};

TEST_F(FailedSave, TargetIsDirectory) {
    // The file made by SetUp has to go before a directory can take its name. The inner directory
    // keeps that directory from being empty, so a plain remove could not clear it away.
    fs::remove(path);
    fs::create_directory(path);
    fs::create_directory(path + "/inner");
    std::string status;
    EXPECT_FALSE(save(path, big(), defaults(), {}, &status));
    EXPECT_EQ(status, "Could not open " + path);
    EXPECT_TRUE(fs::is_directory(path + "/inner"));
    // The listing shows just the target, so no temporary file was left next to it.
    EXPECT_EQ(dir.names(), std::vector<std::string>{"MSG"});
}

TEST_F(FailedSave, MissingDirectory) {
    std::string status;
    // The parent directories don't exist and the save does not create them. It fails with the full
    // path in the status, and the message one level up keeps its bytes.
    std::string missing = dir.file("no/such/MSG");
    EXPECT_FALSE(save(missing, big(), defaults(), {}, &status));
    EXPECT_EQ(status, "Could not open " + missing);
    EXPECT_EQ(dir.read("MSG"), old_bytes);
}

} // namespace
