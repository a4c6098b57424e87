// The DOS program's command line: positionals by where they stand, its
// switches anywhere, and absolute paths, which begin with the same "/" as
// its switches, taken as the paths they are.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos/command_line.h"

namespace {

TEST(DosCommandLine, PositionalsSwitchesAndAbsolutePaths) {
    struct Case {
        std::vector<std::string> arguments;
        bool edits;
        std::string message_file;
        int width, height, max_lines;
        std::string set_name, key_name, handle, name;
    };
    const std::vector<Case> cases = {
        {{"/bbs/node1/MSGTMP", "79", "25", "0", "-SET:NODE"}, true, "/bbs/node1/MSGTMP", 79, 25, 0, "NODE", "DEFAULT", "", ""},
        {{"MSGTMP", "/key:other", "30", "/set:sock"}, true, "MSGTMP", 0, 30, 0, "SOCK", "OTHER", "", ""},
        // A switch in the first place leaves the message file's place empty.
        {{"-set:node", "/bbs/node1/MSGTMP"}, false, "", 0, 0, 0, "NODE", "DEFAULT", "", ""},
        // An absolute path in a number's place counts as that number (none).
        {{"/bbs/MSG", "/tmp/x", "25"}, true, "/bbs/MSG", 0, 25, 0, "DEFAULT", "DEFAULT", "", ""},
        // Check mode's switch and unknown "-" switches are passed over.
        {{"/bbs/MSG", "/f", "-x", "43"}, true, "/bbs/MSG", 0, 0, 43, "DEFAULT", "DEFAULT", "", ""},
        {{"/H:Robin#7", "/bbs/MSG"}, false, "", 0, 0, 0, "DEFAULT", "DEFAULT", "Robin#7", ""},
        {{"/srv/MSG", "80", "24", "99", "-h:Robin#7", "/N:\"Robin", "of", "Locksley\""},
         true, "/srv/MSG", 80, 24, 99, "DEFAULT", "DEFAULT", "Robin#7", "Robin of Locksley"},
        // An empty name keeps the default.
        {{"/srv/MSG", "/SET:"}, true, "/srv/MSG", 0, 0, 0, "DEFAULT", "DEFAULT", "", ""},
    };
    for (const Case& c : cases) {
        DosCommandLine got;
        const std::string shown = testing::PrintToString(c.arguments);
        EXPECT_EQ(parse_dos_command_line(c.arguments, got), c.edits) << shown;
        EXPECT_EQ(got.message_file, c.message_file) << shown;
        EXPECT_EQ(got.width, c.width) << shown;
        EXPECT_EQ(got.height, c.height) << shown;
        EXPECT_EQ(got.max_lines, c.max_lines) << shown;
        EXPECT_EQ(got.set_name, c.set_name) << shown;
        EXPECT_EQ(got.key_name, c.key_name) << shown;
        EXPECT_EQ(got.handle, c.handle) << shown;
        EXPECT_EQ(got.name, c.name) << shown;
    }
}

} // namespace
