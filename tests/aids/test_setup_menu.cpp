// The setup menu answered from a script: each item's effect on the caller's
// defaults, the key file list and reload, the new height and the save
// question.
#include "aids/setup_menu.h"
#include "aids/setup_menu_dos.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "support/scripted_prompts.h"
#include "support/temp_dir.h"

namespace {

// Drives the menu with scripted keys against a temporary configuration directory and one user's
// defaults. A test sets the fields it cares about in p.user or c, calls run, and reads the result
// back from p.user, the bindings, the screen or the user's INI file.
class SetupMenu : public ::testing::Test {
protected:
    SetupMenu() {
        std::filesystem::create_directory(dir.file("CONFIG"));
        std::filesystem::create_directory(dir.file("USERS"));
        dir.write("CONFIG/DEFAULT.KEY", "DESCRIPTION: [Everyday keys]\n:Cursor Up:\n^U\n\n");
        // LOCALONLY keeps this file from a remote caller, whatever the security level.
        dir.write("CONFIG/LOCAL.KEY", "DESCRIPTION: [Sysop keys]\nLOCALONLY: [1]\n:Cursor Up:\n^E\n\n");
        // MINSL hides this file from a caller at level 100, the level the fixture sets.
        dir.write("CONFIG/HIGH.KEY", "DESCRIPTION: [High keys]\nMINSL: [200]\n:Cursor Up:\n^W\n\n");
        // A directory whose name ends in .KEY; the key file list must leave it out.
        std::filesystem::create_directory(dir.file("CONFIG/DIR.KEY"));
        // The context points into p, so a test can change a setting or a default directly and the
        // menu sees it on its next run.
        c.prompts = &p.ctx;
        c.user = &p.user;
        c.settings = &p.settings;
        c.keys = &p.keys;
        c.config_dir = dir.path() + "/CONFIG/";
        c.user_dir = dir.file("USERS");
        c.user_number = 7;
        c.key_name = "DEFAULT";
        c.remote_present = true;
        c.security_level = 100;
    }
    // A script that runs dry drops the link, so the link is revived before each run. Assigning the
    // chunks also throws away answers the run before left unread.
    void run(std::initializer_list<std::string> keys, void (*menu)(SetupMenuContext&) = setup_menu) {
        p.link.revive();
        p.link.chunks.assign(keys.begin(), keys.end());
        menu(c);
    }
    // One item's answers and the field they leave as `after`.
    struct ItemCase {
        const char* name;
        std::initializer_list<std::string> keys;
        // A pointer to member lets one table cover different fields of the defaults, as long as
        // they are int32_t.
        int32_t UserDefaults::*field;
        int32_t before;
        int32_t after;
    };
    // The array size is deduced from the argument, so a case can be added to a table without
    // touching a count.
    template <size_t N>
    void check_items(const ItemCase (&cases)[N], void (*menu)(SetupMenuContext&)) {
        for (const ItemCase& k : cases) {
            SCOPED_TRACE(k.name);
            // Resetting first means that only the field under test differs from the defaults when
            // the menu opens.
            user_defaults_reset(p.user);
            p.user.*k.field = k.before;
            run(k.keys, menu);
            EXPECT_EQ(p.user.*k.field, k.after);
            // The cases either decline the save question or change nothing, so no file may appear
            // in either event.
            EXPECT_FALSE(saved());
        }
    }
    bool saved() const { return std::filesystem::exists(dir.file("USERS/7.INI")); }

    TempDir dir;
    ScriptedPrompts p{80, 24, false};
    SetupMenuContext c;
};

TEST_F(SetupMenu, ItemsChangeTheDefaults) {
    // The list answers count from 1 and the fields from 0, so "3" stores 2. For the height 0 is a
    // real choice, automatic, while 5, 101 and an empty answer leave the 30 that was there. The
    // Esc case adds a "Y" that would save if leaving without a change still asked.
    const ItemCase cases[] = {
        {"header mode", {"1", "3", "Q", "N"}, &UserDefaults::HEADER, 0, 2},
        {"header: Q keeps it", {"1", "Q", "Q"}, &UserDefaults::HEADER, 4, 4},
        {"height 50", {"2", "50\r", "Q", "N"}, &UserDefaults::HEIGHT, 0, 50},
        {"height 0 is automatic", {"2", "0\r", "Q", "N"}, &UserDefaults::HEIGHT, 30, 0},
        {"height 5 is ignored", {"2", "5\r", "Q", "Q"}, &UserDefaults::HEIGHT, 30, 30},
        {"height 101 is ignored", {"2", "101\r", "Q", "Q"}, &UserDefaults::HEIGHT, 30, 30},
        {"height empty is ignored", {"2", "\r", "Q", "Q"}, &UserDefaults::HEIGHT, 30, 30},
        {"insert toggles", {"3", "Q", "N"}, &UserDefaults::INSERT, 1, 0},
        {"key speed", {"4", "120\r", "Q", "N"}, &UserDefaults::KEYSPEED, 0, 120},
        {"key speed 0: system default", {"4", "0\r", "Q", "N"}, &UserDefaults::KEYSPEED, 90, 0},
        {"key speed empty keeps it", {"4", "\r", "Q", "Q"}, &UserDefaults::KEYSPEED, 90, 90},
        {"reply always", {"6", "3", "Q", "N"}, &UserDefaults::REPLY, 0, 2},
        {"tagline prompt toggles", {"7", "Q", "N"}, &UserDefaults::TAGPROMPT, 0, 1},
        {"Esc leaves", {"\x1b", "Y"}, &UserDefaults::TAGPROMPT, 0, 0},
    };
    check_items(cases, setup_menu);
}

// The DOS build's face of the same menu: lettered items and lists, the
// height's 0 keeping it, the key speed in hundreds up to 255, the reply by
// digit, and the choices kept through the store it is handed.
TEST_F(SetupMenu, DosFaceAsksItsOwnWay) {
    // The third letter, C, stores 2. Q is no choice in the header list, so it is passed over and E
    // then stores 4. A key speed of 3 is stored as 300, while 256 is out of range and leaves the
    // field at 0. A height of 0 keeps the 30, where the other menu would set it to automatic.
    const ItemCase cases[] = {
        {"lettered header", {"A", "C", "Q", "N"}, &UserDefaults::HEADER, 0, 2},
        {"header: no Q in its list", {"A", "Q", "E", "Q", "N"}, &UserDefaults::HEADER, 0, 4},
        {"height 0 keeps it", {"B", "0\r", "Q"}, &UserDefaults::HEIGHT, 30, 30},
        {"height 12", {"B", "12\r", "Q", "N"}, &UserDefaults::HEIGHT, 0, 12},
        {"key speed in hundreds", {"D", "3\r", "Q", "N"}, &UserDefaults::KEYSPEED, 0, 300},
        {"key speed past 255 is ignored", {"D", "256\r", "Q"}, &UserDefaults::KEYSPEED, 0, 0},
        {"reply by digit", {"F", "3", "Q", "N"}, &UserDefaults::REPLY, 0, 2},
    };
    check_items(cases, dos_setup_menu);
    EXPECT_TRUE(p.frames.any_row("A>Lines of message header"));

    // Kept through the store, never in an INI file.
    struct Kept {
        int calls = 0;
        // A value the toggle cannot produce, so a store that was not called shows up.
        int32_t tagprompt = -1;
    } kept;
    // The lambda captures nothing and so converts to a plain function pointer. It copies out the
    // one field the test needs, and true reports that the defaults were kept.
    c.store = [](const UserDefaults& user, void* context) {
        Kept& k = *static_cast<Kept*>(context);
        ++k.calls;
        k.tagprompt = user.TAGPROMPT;
        return true;
    };
    c.store_context = &kept;
    user_defaults_reset(p.user);
    run({"G", "Q", "Y"}, dos_setup_menu);
    EXPECT_EQ(kept.calls, 1);
    EXPECT_EQ(kept.tagprompt, 1);
    EXPECT_FALSE(saved());
}

TEST_F(SetupMenu, SaveQuestion) {
    // The question depends on whether the defaults differ from how they were when the menu opened,
    // not on whether an item was used: 7 twice goes 0, 1, 0 and leaves without asking, so the "Y"
    // has no effect. When the link drops after a change, nothing is written but the new value
    // remains.
    struct Case {
        const char* name;
        std::initializer_list<std::string> keys;
        bool saved;
        int32_t tagprompt_after;
    } cases[] = {
        {"a change saved", {"7", "Q", "Y"}, true, 1},
        {"Enter saves", {"7", "Q", "\r"}, true, 1},
        {"a change not saved", {"7", "Q", "N"}, false, 1},
        {"toggled twice: no question", {"7", "7", "Q", "Y"}, false, 0},
        {"link lost: nothing written", {"7"}, false, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The file of an earlier case would otherwise make saved() true for this one.
        std::filesystem::remove(dir.file("USERS/7.INI"));
        user_defaults_reset(p.user);
        run(k.keys);
        EXPECT_EQ(saved(), k.saved);
        // The change stays in force either way.
        EXPECT_EQ(p.user.TAGPROMPT, k.tagprompt_after);
    }
    // There is no reset before this run. The last case left TAGPROMPT at 1, so the toggle brings
    // it to 0, and that is the value looked for in the file.
    run({"7", "Q", "Y"});
    EXPECT_NE(dir.read("USERS/7.INI").find("TAGPROMPT=0\r\n"), std::string::npos);
}

TEST_F(SetupMenu, ChangesThatCannotBeWrittenAreToldAndStayInForce) {
    // A directory where the file should go: the file can't be replaced.
    std::filesystem::create_directories(dir.file("USERS/7.INI/keep"));
    user_defaults_reset(p.user);
    run({"7", "Q", "Y", " "});
    EXPECT_TRUE(p.frames.any_row("Your defaults could not be saved. Press any key to continue."));
    EXPECT_EQ(p.user.TAGPROMPT, 1);
    // The failed save must not have cleared away what stood in its place.
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("USERS/7.INI/keep")));
    EXPECT_TRUE(p.link.chunks.empty()); // the key after the message was taken by it
}

TEST_F(SetupMenu, MenuShowsEveryItem) {
    // A key speed of 0 is shown as the system default with this number in brackets.
    p.settings.ESCTICKS = 350;
    run({}); // the link drops at the menu's question
    const std::string shown = p.shown_text();
    const std::pair<const char*, const char*> items[] = {
        {"Lines of message header", "All"},     {"Screen height", "Automatic"},
        {"Default Insert State", "Insert Mode"}, {"Key Speed", "System default (350)"},
        {"Keyboard definitions", "DEFAULT"},    {"Reply Requested Prompt", "Never"},
        {"Tagline Prompt", "No"},
    };
    // Numbers are given out in table order, so the table also fixes the order of the items in the
    // menu.
    int n = 1;
    for (const auto& [label, value] : items) {
        std::string line = std::to_string(n++) + ") " + label;
        // The 31 columns are the three of "1) " and the 28 of the label.
        line.resize(31, ' '); // the label padded to 28 columns
        // The closing blank pins the end of the value, so a longer word starting the same way
        // doesn't match.
        line += std::string(": ") + value + " ";
        EXPECT_NE(shown.find(line), std::string::npos) << line << "\n" << shown;
    }
    EXPECT_NE(shown.find("Q) Quit"), std::string::npos);
    EXPECT_NE(shown.find("Scrivlet Defaults Section"), std::string::npos);
}

// The two conditions are checked apart: a local user at 100 gains LOCAL but not HIGH, and level
// 200 brings HIGH in. The names are compared in order, so the list has to come out sorted.
TEST_F(SetupMenu, UsableKeyFiles) {
    struct Case {
        bool remote;
        int32_t level;
        std::vector<std::string> names;
    } cases[] = {
        {true, 100, {"DEFAULT"}},
        {false, 100, {"DEFAULT", "LOCAL"}},
        {false, 200, {"DEFAULT", "HIGH", "LOCAL"}},
    };
    for (const Case& k : cases) {
        std::vector<std::string> names;
        for (const UsableKeyFile& f : usable_key_files(c.config_dir, k.remote, k.level)) names.push_back(f.name);
        EXPECT_EQ(names, k.names);
    }
    // The brackets of the DESCRIPTION line are not part of the text. A file without MINSL is open
    // even at level 0, and at() throws if the list comes back empty.
    EXPECT_EQ(usable_key_files(c.config_dir, true, 0).at(0).description, "Everyday keys");
}

// An accepted name changes two things together, the stored name and the bindings in force; a
// refused one must change neither. The name is stored as listed, so "default" becomes "DEFAULT". A
// blank answer empties the stored name and loads the file named by key_name.
TEST_F(SetupMenu, KeyFileChoice) {
    struct Case {
        const char* name;
        const char* answer;
        const char* keyfile_after;
        const char* bindings_after; // the description of the bindings in force
    } cases[] = {
        {"listed, any case", "default\r", "DEFAULT", "Everyday keys"},
        {"not listed for a remote caller", "local\r", "OLD", "before"},
        {"no such file", "nosuch\r", "OLD", "before"},
        {"blank: the command line's", "\r", "", "Everyday keys"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        user_defaults_reset(p.user);
        std::strcpy(p.user.KEYFILE, "OLD");
        keys_builtin(p.keys); // a chosen file's bindings are in force at once: start each case afresh
        // This marker survives only if no bindings were loaded, which is how a refused answer is
        // told from an accepted one.
        std::strcpy(p.keys.description, "before");
        run({"5", k.answer, "Q", "N"});
        EXPECT_STREQ(p.user.KEYFILE, k.keyfile_after);
        EXPECT_STREQ(p.keys.description, k.bindings_after);
    }
}

TEST_F(SetupMenu, KeyFileThatCannotBeUsedLeavesBuiltinBindings) {
    // The command line names the sysop's file; a remote caller's blank
    // answer must not load it.
    c.key_name = "LOCAL";
    // The field starts filled so that the blank answer can be seen to empty it.
    std::strcpy(p.user.KEYFILE, "DEFAULT");
    run({"5", "\r", "Q", "N"});
    EXPECT_STREQ(p.user.KEYFILE, "");
    KeyBindings builtin;
    // A fresh set gives the text to compare with, so the test doesn't depend on the wording of the
    // built-in description.
    keys_builtin(builtin);
    EXPECT_STREQ(p.keys.description, builtin.description);
}

TEST_F(SetupMenu, NewHeightReallocatesTheScreen) {
    struct Case {
        const char* name;
        bool remote;
        std::initializer_list<std::string> keys;
        int height_after;
    } cases[] = {
        {"declined save still resizes", true, {"2", "50\r", "Q", "N"}, 50},
        {"no remote caller: unchanged", false, {"2", "50\r", "Q", "N"}, 24},
        {"automatic: unchanged", true, {"2", "0\r", "Q", "N"}, 24},
        {"link lost: unchanged", true, {"2", "50\r"}, 24},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // An earlier case may have left the screen at 50 rows; each one starts again from 24.
        screen_alloc(p.screen, 80, 24);
        user_defaults_reset(p.user);
        // Starting at 30 makes both 50 and 0 a real change. The screen stays at 24 until the menu
        // resizes it, so 24 afterwards means that it was left alone.
        p.user.HEIGHT = 30;
        c.remote_present = k.remote;
        run(k.keys);
        EXPECT_EQ(p.screen.height, k.height_after);
        EXPECT_EQ(p.screen.width, 80);
    }
}

} // namespace
