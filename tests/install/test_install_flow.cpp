// The installation program on a pty with scripted keys, its screen read
// through a terminal emulator.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/pty_program.h"
#include "support/temp_dir.h"
#include "support/vterm_terminal.h"

namespace fs = std::filesystem;

namespace {

// LICENSE.DOC from this list is left out in one test and the program asks whether to go on.
// SCRIVLET.DIC is not in it, and its absence is reported later, when it is to be copied.
// MACROS.LCL and NOTAG.BBS are here but not in kCopyList, because they are copied under their own
// rule: an existing one is replaced after a question.
const std::vector<std::string> kCheckList = {
    "SCRIVLET.EXE", "SCRIVLET.KEY", "SCRIVLET.HLP", "LOCAL.DEF",    "LOCAL.KEY",  "DEFAULT.DEF",
    "DEFAULT.KEY",  "MACROS.LCL",   "LICENSE.DOC",  "KEY.DOC",      "NOTAG.BBS",  "ECLIPSE.DEF",
    "SCRIVLET.DOC", "CONFIG.DOC",   "FOSSIL.DEF",   "DOS.DEF",      "OTHER.KEY",  "SCRIVLET.STR"};

// Copy list: source and destination below the installation directory.
const std::vector<std::pair<std::string, std::string>> kCopyList = {
    {"SCRIVLET.EXE", "SCRIVLET.EXE"},       {"SCRIVLET.KEY", "SCRIVLET.KEY"},     {"SCRIVLET.HLP", "SCRIVLET.HLP"},
    {"LOCAL.DEF", "CONFIG/LOCAL.DEF"},      {"LOCAL.KEY", "CONFIG/LOCAL.KEY"},    {"OTHER.KEY", "CONFIG/OTHER.KEY"},
    {"DEFAULT.DEF", "CONFIG/DEFAULT.DEF"},  {"DEFAULT.KEY", "CONFIG/DEFAULT.KEY"}, {"ECLIPSE.DEF", "CONFIG/ECLIPSE.DEF"},
    {"DOS.DEF", "CONFIG/DOS.DEF"},          {"FOSSIL.DEF", "CONFIG/FOSSIL.DEF"},  {"COM.DEF", "CONFIG/COM.DEF"},
    {"LICENSE.DOC", "DOC/LICENSE.DOC"},     {"KEY.DOC", "DOC/KEY.DOC"},           {"SCRIVLET.DOC", "DOC/SCRIVLET.DOC"},
    {"SCRIVLET.STR", "SCRIVLET.STR"},       {"DUZ-HANG.MOD", "DOC/DUZ-HANG.MOD"}, {"SCRIVLET.DIC", "DICT/SCRIVLET.DIC"},
    {"HASH", "DICT/HASH"},                  {"CONFIG.DOC", "DOC/CONFIG.DOC"},     {"SOCKET.DEF", "CONFIG/SOCKET.DEF"},
    {"MODERN.KEY", "CONFIG/MODERN.KEY"}};

// Stand-in contents: each file's own text; the program spans several
// blocks and MACROS.LCL is exactly one block.
std::map<std::string, std::string> distribution() {
    std::map<std::string, std::string> files;
    for (const auto& [source, destination] : kCopyList) files[source] = "stand-in " + source + "\r\n";
    // Adds the names that kCopyList lacks, which are MACROS.LCL and NOTAG.BBS; the first gets its
    // final contents further down.
    for (const std::string& name : kCheckList) {
        if (!files.count(name)) files[name] = "stand-in " + name + "\r\n";
    }
    std::string program;
    // The size is 3 * 5120 + 17 = 15377 bytes, so the last block is a short one. The values repeat
    // every 251 bytes, which does not divide 5120, so blocks that were swapped, repeated or
    // dropped would change the contents.
    for (int i = 0; i < 3 * 5120 + 17; ++i) program.push_back(static_cast<char>(i * 7 % 251));
    files["SCRIVLET.EXE"] = program;
    files["MACROS.LCL"] = std::string(5120, 'm');
    return files;
}

// Names are used in the letter case given, which lets a test lay out a file in lower case. Binary
// mode keeps the bytes as they are.
void lay_out(const std::string& dir, const std::map<std::string, std::string>& files) {
    fs::create_directories(dir);
    for (const auto& [name, bytes] : files) {
        std::ofstream out(dir + "/" + name, std::ios::binary);
        out << bytes;
    }
}

// A board directory whose CONFIG.DAT names DATA\ as its data directory.
std::string make_board(const TempDir& root) {
    // There is no EDITORS.DAT in the new board; a test that needs an existing list writes it
    // itself. The field at 204 is cleared before the name is put in, so a zero follows the text.
    std::string board = root.file("board");
    fs::create_directories(board + "/DATA");
    std::string config(366, 'c');
    config.replace(204, 81, std::string(81, '\0'));
    config.replace(204, 5, "DATA\\");
    std::ofstream(board + "/CONFIG.DAT", std::ios::binary) << config;
    return board;
}

// The text has to be at most 80 characters here: it is not cut, and a longer one would lose its
// ending zero or make the field longer than 81 bytes. That also limits how long the installation
// path in an expected record can be.
std::string field(const std::string& text) {
    std::string bytes(81, '\0');
    bytes.replace(0, text.size(), text);
    return bytes;
}

// Gives -1 where the screen has no such cell, a value that equals none of the expected attributes.
// In an attribute the high digit is the background and the low digit the text colour, so 0x4F is
// bright white on red.
int attr_at(const InstallRun& run, int col, int row) {
    auto cell = run.vt().cell(col, row);
    return cell ? cell->attr : -1;
}

TEST(InstallFlow, WholeInstallationIntoANewDirectory) {
    TempDir root;
    std::string dist = root.file("dist");
    auto files = distribution();
    // The distribution's names are matched in any letter case.
    files["scrivlet.hlp"] = files["SCRIVLET.HLP"];
    files.erase("SCRIVLET.HLP");
    lay_out(dist, files);
    std::string board = make_board(root);
    std::string install = board + "/SV";
    // Group execute is set on the source so that the check near the end can tell copied
    // permissions from default ones.
    fs::permissions(dist + "/SCRIVLET.EXE", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);

    InstallRun run(dist);
    ASSERT_TRUE(run.wait_for("Where is your BBS directory?")) << run.screen();
    // The frame, its title and the default on red.
    EXPECT_EQ(run.vt().cell(0, 0)->ch, 201);
    // The codes are the double-line frame characters of code page 437: 201 and 188 are opposite
    // corners, 186 is the side and 205 the bottom edge.
    EXPECT_EQ(run.vt().cell(79, 24)->ch, 188);
    EXPECT_EQ(run.vt().cell(0, 12)->ch, 186);
    EXPECT_EQ(run.vt().cell(40, 24)->ch, 205);
    EXPECT_EQ(attr_at(run, 0, 0), 0x1E);
    // The title has 42 characters and a frame piece on each side, 44 in all. Centred on 80 columns
    // it starts at (80 - 44) / 2 = 18.
    EXPECT_EQ(run.row(0).substr(18, 44), "\xB5Scrivlet Version 2.5A Installation Program\xC6");
    EXPECT_EQ(attr_at(run, 40, 10), 0x1F);
    int question = run.find_row("Where is your BBS directory?");
    EXPECT_EQ(run.row(question).find("Where"), 2u);
    EXPECT_EQ(attr_at(run, 2, question), 0x1E);
    EXPECT_NE(run.row(question + 1).find("VANTOR"), std::string::npos);
    // The answer field starts at column 5 of the row below the question, and its offered value is
    // drawn in 0x4F until it is edited.
    EXPECT_EQ(attr_at(run, 5, question + 1), 0x4F);

    // Typing replaces the offered value, so the answer can be sent without clearing the field
    // first.
    run.send(board + "\r");
    ASSERT_TRUE(run.wait_for("Where do you want to install Scrivlet?"));
    // The second default is built from the first answer, so it follows the board directory just
    // typed.
    EXPECT_TRUE(run.wait_for("   " + board + "/SCRIVLET"));
    run.send(install + "\r");
    ASSERT_TRUE(run.wait_for("delete each file as it is copied"));
    run.send("n");
    ASSERT_TRUE(run.wait_for("setup the SCRIVLET command lines for you? ")) << run.screen();
    // MACROS.LCL, 5120 bytes: two bar characters, both filled.
    int copying = run.find_row("Copying MACROS.LCL to " + install + "/MACROS.LCL");
    ASSERT_GT(copying, 0) << run.screen();
    EXPECT_EQ(run.row(copying + 1).substr(2, 3), "\xDB\xDB ");
    // Earlier messages may have scrolled away by now, so they are looked up with was_shown and not
    // on the current screen.
    EXPECT_TRUE(run.was_shown(install + " created"));
    EXPECT_TRUE(run.was_shown(install + "/CONFIG created"));
    // The message gives the source as it is spelled on disk and the destination in the list's
    // upper case.
    EXPECT_TRUE(run.was_shown("Copying scrivlet.hlp to " + install + "/SCRIVLET.HLP"));

    run.send("y");
    ASSERT_TRUE(run.wait_for("Description to be displayed to users:"));
    int description = run.find_row("Scrivlet -- Highly Recommended");
    ASSERT_GT(description, 0);
    EXPECT_EQ(attr_at(run, 2, description), 0x4F);
    // One Enter each for the description, the remote command and the local command, which keeps
    // the offered values.
    run.send("\r\r\r");
    ASSERT_TRUE(run.wait_for("Save entry to disk? "));
    EXPECT_TRUE(run.wait_for("  " + install + "/SCRIVLET %1 %2 %3 %4 "));
    run.send("y");
    ASSERT_TRUE(run.wait_for("Press any key to exit to DOS."));
    EXPECT_TRUE(run.wait_for("the directory " + install + "/DOC"));
    run.send("x");
    EXPECT_EQ(run.finish(), 0);
    // Back on the sysop's own screen, the closing text.
    EXPECT_GE(run.find_row("Scrivlet has been set up with the optimal settings for Vantor 4.21a+."), 0) << run.screen();
    // The check run is named by the installed program's full path: the sysop
    // is still in the distribution folder, whose own copy SCRIVLET -F runs.
    EXPECT_NE(run.raw().find("\n" + install + "/SCRIVLET.EXE -F\r"), std::string::npos) << run.screen();
    EXPECT_EQ(run.raw().find("\nSCRIVLET -F"), std::string::npos);
    // The installer's frame is gone once the program has ended, so its title can't be on the
    // screen any more.
    EXPECT_EQ(run.find_row("Installation Program"), -1);

    for (const auto& [source, destination] : kCopyList) {
        SCOPED_TRACE(source);
        std::string from = dist + "/" + (source == "SCRIVLET.HLP" ? "scrivlet.hlp" : source);
        ASSERT_TRUE(fs::exists(install + "/" + destination));
        EXPECT_EQ(TempDir::read_file(install + "/" + destination), TempDir::read_file(from));
        // The copy takes over the source's modification time along with its contents.
        EXPECT_EQ(fs::last_write_time(install + "/" + destination), fs::last_write_time(from));
        EXPECT_TRUE(fs::exists(from)); // nothing deleted without the flag
    }
    EXPECT_EQ(TempDir::read_file(install + "/MACROS.LCL"), std::string(5120, 'm'));
    EXPECT_EQ(fs::status(install + "/SCRIVLET.EXE").permissions(),
              fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    EXPECT_EQ(TempDir::read_file(install + "/NOTAG.BBS"), files["NOTAG.BBS"]);
    EXPECT_TRUE(fs::is_directory(install + "/DICT"));
    // The board had no list, so the file is exactly one record of 366 bytes. The parts outside the
    // text fields are zeros.
    EXPECT_EQ(TempDir::read_file(board + "/DATA/EDITORS.DAT"),
              field("Scrivlet -- Highly Recommended") + field(install + "/SCRIVLET %1 %2 %3 %4") + std::string(4, '\0') +
                  field(install + "/SCRIVLET %1 %2 %3 %4 -key:local -set:local") + std::string(119, '\0'));
    // No temporary copies are left anywhere.
    for (const auto& entry : fs::recursive_directory_iterator(install)) {
        // A copy is written under a temporary name with this piece in it and put in place when it
        // is finished; one left over would mean a step was not cleaned up.
        EXPECT_EQ(entry.path().filename().string().find(".scrivlet-"), std::string::npos);
    }
}

TEST(InstallFlow, MissingFileAndNoAbortsOnAUtf8Terminal) {
    TempDir root;
    auto files = distribution();
    // The name is in kCheckList, so its absence is found before the first directory question.
    files.erase("LICENSE.DOC");
    lay_out(root.file("dist"), files);
    InstallRun run(root.file("dist"), true);
    ASSERT_TRUE(run.wait_for("Do you want to continue with installation? ")) << run.screen();
    int error = run.find_row("ERROR: Could not find LICENSE.DOC");
    ASSERT_GT(error, 0);
    EXPECT_EQ(attr_at(run, 2, error), 0x1C);
    EXPECT_EQ(run.find_row("Could not find"), error); // the only one
    EXPECT_GE(run.find_row("One or more files is missing from the distribution file."), 0);
    EXPECT_GE(run.find_row("If you did not recieve the complete archive, please get it before"), 0);
    // Code page 437 frame and title as Unicode.
    EXPECT_EQ(run.vt().code_point(0, 0), 0x2554u);
    EXPECT_EQ(run.vt().code_point(1, 0), 0x2550u);
    EXPECT_EQ(run.vt().code_point(79, 0), 0x2557u);
    EXPECT_EQ(run.vt().code_point(0, 5), 0x2551u);
    // The title's two frame pieces go the same way: byte 0xB5 at column 18 becomes U+2561, and
    // 0xC6 at column 61 becomes U+255E.
    EXPECT_EQ(run.vt().code_point(18, 0), 0x2561u);
    EXPECT_EQ(run.vt().code_point(61, 0), 0x255Eu);
    EXPECT_EQ(run.vt().code_point(0, 24), 0x255Au);
    EXPECT_EQ(run.vt().code_point(79, 24), 0x255Du);
    // The missing file is also announced with the bell.
    EXPECT_NE(run.raw().find('\a'), std::string::npos);
    run.send("n");
    EXPECT_EQ(run.finish(), 0);
    int banner = run.find_row("Installation Aborted!");
    ASSERT_GE(banner, 0) << run.screen();
    // The column is taken from the row's text, so the check does not depend on where the banner is
    // placed. 0x8C is bright red on black with the blink bit set.
    EXPECT_EQ(attr_at(run, static_cast<int>(run.row(banner).find("Installation")), banner), 0x8C);
    EXPECT_NE(run.vt().code_point(0, 0), 0x2554u);
    EXPECT_FALSE(fs::exists(root.file("dist/VANTOR")));
}

TEST(InstallFlow, InvalidBoardDirectoryAsksAgain) {
    TempDir root;
    lay_out(root.file("dist"), distribution());
    std::string board = make_board(root);
    InstallRun run(root.file("dist"));
    ASSERT_TRUE(run.wait_for("Where is your BBS directory?"));
    run.send(root.file("nowhere") + "\r");
    ASSERT_TRUE(run.wait_for(root.file("nowhere") + " is not a valid directory."));
    // A file is not a directory either; the last answer is offered again.
    run.send("\r");
    // The question is on its third round: the first asking, the one after the bad path, and the
    // one after Enter gave that path again. A plain wait would be met by an earlier round still on
    // the screen.
    ASSERT_TRUE(run.wait_for_count("Where is your BBS directory?", 3));
    run.send(root.file("dist/DOS.DEF") + "\r");
    ASSERT_TRUE(run.wait_for(root.file("dist/DOS.DEF") + " is not a valid directory."));
    int bells = 0;
    for (char c : run.raw()) bells += c == '\a';
    // Three answers were refused, two for the missing directory and one for the file, and each
    // rings the bell. More bells are allowed.
    EXPECT_GE(bells, 3);
    run.send(board + "\r");
    ASSERT_TRUE(run.wait_for("Where do you want to install Scrivlet?"));
    EXPECT_TRUE(run.was_shown(root.file("nowhere") + " is not a valid directory."));
    run.send("\x1b");
    EXPECT_EQ(run.finish(), 0);
    EXPECT_GE(run.find_row("Installation Aborted!"), 0);
    // Escape at the second question comes before anything is created, so the offered directory
    // does not exist.
    EXPECT_FALSE(fs::exists(board + "/SCRIVLET"));
}

TEST(InstallFlow, KeepIfPresentBothWaysConversionAndAnUnsavedEntry) {
    TempDir root;
    auto files = distribution();
    lay_out(root.file("dist"), files);
    std::string board = make_board(root);
    // This is the directory the program will offer, so a plain Enter later chooses the one
    // prepared here.
    std::string install = board + "/SCRIVLET";
    fs::create_directories(install + "/CONFIG");
    std::ofstream(install + "/MACROS.LCL") << "mine";
    std::ofstream(install + "/NOTAG.BBS") << "mine too";
    // These leftovers share their base names with configuration files that are about to be copied:
    // DEFAULT.DEF, SOCKET.DEF and LOCAL.KEY. They are expected to be gone afterwards, the
    // lower-case one too.
    std::ofstream(install + "/CONFIG/DEFAULT.SET") << "stale";
    std::ofstream(install + "/CONFIG/SOCKET.SET") << "stale";
    std::ofstream(install + "/CONFIG/local.kbd") << "stale";
    // An old tagline file with user 1 named.
    std::string old(800, '\0');
    // A length byte of 2 at offset 400, followed by the two letters of the name.
    old[400] = 2;
    old.replace(401, 2, "AB");
    std::ofstream(install + "/TAGLINES.CMN", std::ios::binary) << old;
    // The board already lists us, in lower case with trailing blanks.
    std::string entry = field("Old entry") + field("c:\\sv\\scrivlet %1 %2 %3 %4   ") + "abcd" + field("local") +
                        std::string(119, 'z');
    std::ofstream(board + "/DATA/EDITORS.DAT", std::ios::binary) << entry;

    InstallRun run(root.file("dist"));
    ASSERT_TRUE(run.wait_for("Where is your BBS directory?"));
    run.send(board + "\r");
    ASSERT_TRUE(run.wait_for("Where do you want to install Scrivlet?"));
    // Enter keeps the offered directory.
    run.send("\r");
    ASSERT_TRUE(run.wait_for("Would you like to convert this file now? "));
    EXPECT_NE(run.window_text().find("The file " + install + "/TAGLINES.CMN is no longer needed."), std::string::npos);
    run.send("y");
    ASSERT_TRUE(run.wait_for("delete each file"));
    EXPECT_GE(run.find_row("1*"), 0);
    run.send("n");
    ASSERT_TRUE(run.wait_for("A previous version of NOTAG.BBS was found."));
    ASSERT_TRUE(run.wait_for("Do you want to overwrite it? "));
    // A directory that is already there is reported as such and used, while the missing DOC below
    // it is created.
    EXPECT_TRUE(run.was_shown(install + " already exists."));
    EXPECT_TRUE(run.was_shown(install + "/DOC created"));
    // Yes for NOTAG.BBS and no for MACROS.LCL below, so one run covers both outcomes: the first
    // ends with the distribution's text, the second keeps "mine".
    run.send("y");
    ASSERT_TRUE(run.wait_for("A previous version of MACROS.LCL was found."));
    run.send("n");
    ASSERT_TRUE(run.wait_for("setup the SCRIVLET command lines"));
    run.send("y");
    ASSERT_TRUE(run.wait_for("Would you like to edit that entry or add a new one? [EA] "));
    EXPECT_GE(run.find_row("A Scrivlet entry was found in the editors list."), 0);
    run.send("e");
    ASSERT_TRUE(run.wait_for("Description to be displayed to users:"));
    // Choosing to edit loads the entry that was found, so its own description is offered and not
    // the standard one.
    EXPECT_TRUE(run.wait_for("Old entry"));
    run.send("\r\r\r");
    ASSERT_TRUE(run.wait_for("Save entry to disk? "));
    run.send("n");
    ASSERT_TRUE(run.wait_for("Press any key to exit to DOS."));
    run.send("\r");
    EXPECT_EQ(run.finish(), 0);

    EXPECT_EQ(TempDir::read_file(install + "/MACROS.LCL"), "mine");
    EXPECT_EQ(TempDir::read_file(install + "/NOTAG.BBS"), files["NOTAG.BBS"]);
    EXPECT_FALSE(fs::exists(install + "/CONFIG/DEFAULT.SET"));
    EXPECT_FALSE(fs::exists(install + "/CONFIG/SOCKET.SET"));
    EXPECT_FALSE(fs::exists(install + "/CONFIG/local.kbd"));
    // The new command lines were made and accepted, but the answer to the save question was no, so
    // the list keeps its old bytes.
    EXPECT_EQ(TempDir::read_file(board + "/DATA/EDITORS.DAT"), entry);
    EXPECT_EQ(fs::file_size(install + "/USER.TAG"), 800u);
    EXPECT_EQ(fs::file_size(install + "/INDEX1.TAG"), 8192u);
    // Converting writes new files beside the old one and does not remove it.
    EXPECT_TRUE(fs::exists(install + "/TAGLINES.CMN"));
}

TEST(InstallFlow, EditorListProblemsAreReportedAndNothingIsWritten) {
    // Each case runs a whole installation up to the editor list and then meets one obstacle there.
    // The list has to have the same bytes afterwards.
    struct Case {
        const char* what;
        bool config;        // CONFIG.DAT present
        std::string list;   // EDITORS.DAT contents
        std::string keys;   // after "setup the SCRIVLET command lines"
        std::string shown;  // expected on the screen
        bool aborted;
    };
    // 81 + 81 + 204 = 366 bytes, one whole record that names the program. With "xyz" added, the
    // list has 369 bytes and is refused.
    std::string ours = field("Mine") + field("SCRIVLET %1") + std::string(204, 'q');
    const Case cases[] = {
        {"no CONFIG.DAT", false, ours, "y", "ERROR: Could not read ", false},
        {"list of part records", true, ours + "xyz", "y", "does not hold whole editor records; nothing was written.", false},
        {"Escape at edit or add", true, ours, "y\x1b", "Installation Aborted!", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir root;
        lay_out(root.file("dist"), distribution());
        std::string board = make_board(root);
        if (!c.config) fs::remove(board + "/CONFIG.DAT");
        // The list is written even when CONFIG.DAT is missing, so that case can also show that it
        // was left alone.
        std::ofstream(board + "/DATA/EDITORS.DAT", std::ios::binary) << c.list;
        InstallRun run(root.file("dist"));
        ASSERT_TRUE(run.wait_for("Where is your BBS directory?"));
        run.send(board + "\r");
        ASSERT_TRUE(run.wait_for("Where do you want to install Scrivlet?"));
        run.send("\r");
        ASSERT_TRUE(run.wait_for("delete each file"));
        run.send("n");
        ASSERT_TRUE(run.wait_for("setup the SCRIVLET command lines"));
        // For the Escape case both keys go out together: "y" answers this question and the Escape
        // waits for the edit-or-add question.
        run.send(c.keys);
        if (c.aborted) {
            EXPECT_EQ(run.finish(), 0);
        } else {
            ASSERT_TRUE(run.wait_for("Press any key to continue."));
            EXPECT_NE(run.window_text().find(c.shown), std::string::npos) << run.screen();
            // A problem with the list does not end the installation. After a key the program goes
            // on to its normal closing screen and exits with 0.
            run.send(" ");
            ASSERT_TRUE(run.wait_for("Press any key to exit to DOS."));
            run.send("\r");
            EXPECT_EQ(run.finish(), 0);
        }
        EXPECT_NE(run.screen().find(c.aborted ? c.shown : "Scrivlet has been set up"), std::string::npos) << run.screen();
        EXPECT_EQ(TempDir::read_file(board + "/DATA/EDITORS.DAT"), c.list);
    }
}

TEST(InstallFlow, RunningFromTheInstallationDirectoryItself) {
    TempDir root;
    std::string install = root.file("SV");
    auto files = distribution();
    // The program file gets a lower-case name, so the check for a file being its own destination
    // has to work across letter cases.
    files["scrivlet.exe"] = files["SCRIVLET.EXE"];
    files.erase("SCRIVLET.EXE");
    lay_out(install, files);
    std::string board = make_board(root);

    InstallRun run(install);
    ASSERT_TRUE(run.wait_for("Where is your BBS directory?"));
    run.send(board + "\r");
    ASSERT_TRUE(run.wait_for("Where do you want to install Scrivlet?"));
    // The separator at the end of the typed path must not make the directory look like a different
    // one from the current folder.
    run.send(install + "/\r");
    ASSERT_TRUE(run.wait_for("delete each file"));
    // Deleting is switched on because it is the risky case here: source and destination are one
    // file for everything that stays in the main directory.
    run.send("y");
    // The distribution's own NOTAG.BBS is what is found as the previous version, since both
    // directories are the same.
    ASSERT_TRUE(run.wait_for("A previous version of NOTAG.BBS was found."));
    run.send("y");
    ASSERT_TRUE(run.wait_for("A previous version of MACROS.LCL was found."));
    run.send("y");
    ASSERT_TRUE(run.wait_for("setup the SCRIVLET command lines"));
    run.send("n");
    ASSERT_TRUE(run.wait_for("Press any key to exit to DOS."));
    run.send("q");
    EXPECT_EQ(run.finish(), 0);

    for (const char* same : {"scrivlet.exe", "SCRIVLET.KEY", "SCRIVLET.HLP", "SCRIVLET.STR", "NOTAG.BBS", "MACROS.LCL"}) {
        SCOPED_TRACE(same);
        EXPECT_TRUE(run.was_shown(std::string(same) + " already in correct place."));
        // Unchanged contents show that the file was neither emptied by being copied onto itself
        // nor deleted as a finished source.
        EXPECT_EQ(TempDir::read_file(install + "/" + same), files[same]);
    }
    EXPECT_FALSE(fs::exists(install + "/SCRIVLET.EXE")); // no second copy in another case
    // Files that belong in a subdirectory moved there.
    EXPECT_FALSE(fs::exists(install + "/LOCAL.DEF"));
    EXPECT_EQ(TempDir::read_file(install + "/CONFIG/LOCAL.DEF"), files["LOCAL.DEF"]);
    EXPECT_TRUE(run.was_shown("Deleted LOCAL.DEF"));
}

TEST(InstallFlow, DeleteFlagKeepsTheSourceOfAFailedCopy) {
    TempDir root;
    auto files = distribution();
    // The dictionary is not in kCheckList, so the run starts without a question and meets the gap
    // when it reaches that file.
    files.erase("SCRIVLET.DIC");
    lay_out(root.file("dist"), files);
    std::string board = make_board(root);
    std::string install = board + "/SV";
    // The destination of COM.DEF is taken by a directory: its copy fails
    // only when the finished copy is put in place.
    fs::create_directories(install + "/CONFIG/COM.DEF/inside");

    InstallRun run(root.file("dist"));
    ASSERT_TRUE(run.wait_for("Where is your BBS directory?"));
    run.send(board + "\r");
    ASSERT_TRUE(run.wait_for("Where do you want to install Scrivlet?"));
    run.send(install + "\r");
    ASSERT_TRUE(run.wait_for("delete each file"));
    run.send("y");
    ASSERT_TRUE(run.wait_for("setup the SCRIVLET command lines"));
    run.send("n");
    ASSERT_TRUE(run.wait_for("Press any key to exit to DOS."));
    run.send("q");
    EXPECT_EQ(run.finish(), 0);

    // Just the first 20 characters of the path are compared, because a long path may not fit on
    // the message's row.
    EXPECT_TRUE(run.was_shown("ERROR: Could not copy COM.DEF to " + install.substr(0, 20)));
    EXPECT_TRUE(run.was_shown("ERROR: Could not open SCRIVLET.DIC for reading."));
    // A source is deleted after its copy succeeded, so COM.DEF stays while LOCAL.DEF, which was
    // copied, is gone.
    EXPECT_TRUE(fs::exists(root.file("dist/COM.DEF")));
    EXPECT_TRUE(fs::is_directory(install + "/CONFIG/COM.DEF"));
    EXPECT_FALSE(fs::exists(root.file("dist/LOCAL.DEF")));
    EXPECT_EQ(TempDir::read_file(install + "/CONFIG/LOCAL.DEF"), files["LOCAL.DEF"]);
    EXPECT_EQ(TempDir::read_file(install + "/SCRIVLET.EXE"), files["SCRIVLET.EXE"]);
    EXPECT_TRUE(run.was_shown("Deleted SCRIVLET.EXE"));
    // The copy of COM.DEF was complete before it failed, so its temporary file has to be removed
    // on that path too.
    for (const auto& entry : fs::recursive_directory_iterator(install)) {
        EXPECT_EQ(entry.path().filename().string().find(".scrivlet-"), std::string::npos);
    }
}

TEST(InstallFlow, EscapeDuringCopyingLeavesNoPartialFile) {
    TempDir root;
    auto files = distribution();
    lay_out(root.file("dist"), files);
    std::string board = make_board(root);
    std::string install = board + "/SV";
    InstallRun run(root.file("dist"));
    ASSERT_TRUE(run.wait_for("Where is your BBS directory?"));
    run.send(board + "\r");
    ASSERT_TRUE(run.wait_for("Where do you want to install Scrivlet?"));
    run.send(install + "\r");
    ASSERT_TRUE(run.wait_for("delete each file"));
    // Escape is already waiting when copying starts.
    run.send("y\x1b");
    EXPECT_EQ(run.finish(), 0);
    EXPECT_GE(run.find_row("Installation Aborted!"), 0) << run.screen();
    // The directories are made before the first copy, so they may remain, but nothing other than a
    // directory may be below them.
    for (const auto& entry : fs::recursive_directory_iterator(install)) {
        EXPECT_TRUE(entry.is_directory()) << entry.path();
    }
    // Deleting was switched on, so this shows that no source is removed for a copy that was broken
    // off.
    for (const auto& [name, bytes] : files) EXPECT_EQ(TempDir::read_file(root.file("dist/" + name)), bytes);
}

TEST(InstallFlow, LineEditorKeysAndCursorShapes) {
    TempDir root;
    lay_out(root.file("dist"), distribution());
    InstallRun run(root.file("dist"));
    ASSERT_TRUE(run.wait_for("Where is your BBS directory?"));
    int question = run.find_row("Where is your BBS directory?");
    // Takes the offered value from column 5 of the answer row up to the first blank; the expected
    // text further down is built from it.
    std::string offered = run.row(question + 1).substr(5);
    offered = offered.substr(0, offered.find(' '));
    ASSERT_NE(offered.find("VANTOR"), std::string::npos);
    // Insert (a key that is not typing) keeps the value: overwrite mode
    // with a block cursor.
    run.send("\x1b[2~");
    ASSERT_TRUE(run.wait_for(offered));
    // The offered value was on the screen before the key was sent, so the wait above can be met at
    // once. The block cursor sequence shows that Insert has been handled.
    run.pump_until([&] { return run.raw().find("\x1b[1 q") != std::string::npos; });
    EXPECT_NE(run.raw().find("\x1b[1 q"), std::string::npos);
    // The first key ends the red marking of an untouched default, and the field is then drawn in
    // 0x1F.
    EXPECT_EQ(attr_at(run, 5, question + 1), 0x1F);
    // Home, overwrite one character, Delete the next, End, append, Left,
    // Backspace, Insert back to the underline and insert.
    run.send("\x1bOH");
    run.send("Z");
    run.send("\x1b[3~\x1b[F!\x1b[D\x7f\x1b[2~+");
    // With "ABCDEF" offered: Z over A gives "ZBCDEF", Delete takes the B, and End with ! gives
    // "ZCDEF!". Left and Backspace take the F, and the inserted + makes "ZCDE+!". What stays of
    // the original is therefore the text from index 2, three characters shorter than the whole.
    std::string expected = "Z" + offered.substr(2, offered.size() - 3) + "+!";
    ASSERT_TRUE(run.wait_for("   " + expected + " ")) << run.screen() << expected;
    // The last underline sequence is compared, since the shape may also have been set before the
    // first Insert.
    size_t underline = run.raw().rfind("\x1b[3 q");
    EXPECT_GT(underline, run.raw().find("\x1b[1 q"));
    run.send("\x1b");
    EXPECT_EQ(run.finish(), 0);
    // The terminal is given back as it was found.
    size_t leave = run.raw().rfind("\x1b[?1049l");
    ASSERT_NE(leave, std::string::npos);
    // The cursor shape is reset to the terminal's default after the last underline was set, so the
    // program's own shape does not stay behind.
    EXPECT_NE(run.raw().find("\x1b[0 q", run.raw().rfind("\x1b[3 q")), std::string::npos);
    // The cursor has to be shown again after the last time it was hidden; if it was never hidden,
    // the search starts at the beginning.
    EXPECT_NE(run.raw().find("\x1b[?25h", run.raw().rfind("\x1b[?25l") == std::string::npos ? 0 : run.raw().rfind("\x1b[?25l")),
              std::string::npos);
}

TEST(InstallFlow, TerminationSignalWhileCopyingLeavesNoPartialFile) {
    TempDir root;
    auto files = distribution();
    // A program large enough that the signal lands while it is copied.
    files["SCRIVLET.EXE"] = std::string(24 * 1024 * 1024, 'e');
    lay_out(root.file("dist"), files);
    std::string board = make_board(root);
    std::string install = board + "/SV";
    InstallRun run(root.file("dist"));
    ASSERT_TRUE(run.wait_for("Where is your BBS directory?"));
    run.send(board + "\r");
    ASSERT_TRUE(run.wait_for("Where do you want to install Scrivlet?"));
    run.send(install + "\r");
    ASSERT_TRUE(run.wait_for("delete each file"));
    run.send("y");
    // The message tells that this copy has begun, so the signal is not sent during the questions.
    ASSERT_TRUE(run.wait_for("Copying SCRIVLET.EXE"));
    kill(run.pid(), SIGTERM);
    // A run ended by a signal gives -1, unlike an abort with Escape, which exits with 0.
    EXPECT_EQ(run.finish(), -1);
    EXPECT_NE(run.raw().find("\x1b[?1049l"), std::string::npos);
    // The copy is either complete or not there, and its source is kept
    // unless the copy was complete.
    bool copied = fs::exists(install + "/SCRIVLET.EXE");
    if (copied) {
        // A file under the final name must have its full length, as unfinished data belongs under
        // the temporary name.
        EXPECT_EQ(fs::file_size(install + "/SCRIVLET.EXE"), files["SCRIVLET.EXE"].size());
    }
    EXPECT_TRUE(fs::exists(root.file("dist/SCRIVLET.EXE")) || copied);
    for (const auto& entry : fs::recursive_directory_iterator(install)) {
        EXPECT_EQ(entry.path().filename().string().find(".scrivlet-"), std::string::npos) << entry.path();
    }
    // This file comes after the program in kCopyList; its source still being there shows that the
    // run did not go on copying and deleting after the signal.
    EXPECT_TRUE(fs::exists(root.file("dist/SCRIVLET.KEY")));
}

TEST(InstallFlow, TerminationSignalRestoresTheTerminal) {
    // Each signal gets its own directory and its own run, because it ends the program.
    for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal_number);
        TempDir root;
        lay_out(root.file("dist"), distribution());
        InstallRun run(root.file("dist"));
        ASSERT_TRUE(run.wait_for("Where is your BBS directory?"));
        termios raw_modes{};
        // The modes are read through the master side, which stays open after the program has
        // ended, so the same call works before and after the signal.
        ASSERT_EQ(tcgetattr(run.master(), &raw_modes), 0);
        // Echo and line input have to be off at this point; otherwise finding them on at the end
        // would not prove that they were restored.
        EXPECT_EQ(raw_modes.c_lflag & (ECHO | ICANON), 0u);
        kill(run.pid(), signal_number);
        EXPECT_EQ(run.finish(), -1);
        EXPECT_NE(run.raw().find("\x1b[?1049l"), std::string::npos);
        // Automatic wrapping at the right edge is switched on again, along with the return from
        // the alternate screen.
        EXPECT_NE(run.raw().find("\x1b[?7h"), std::string::npos);
        termios after{};
        ASSERT_EQ(tcgetattr(run.master(), &after), 0);
        EXPECT_EQ(after.c_lflag & (ECHO | ICANON), ECHO | ICANON);
    }
}

} // namespace
