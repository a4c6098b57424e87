// The DOS setup menu's list of compiled key files a caller may choose.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "aids/setup_menu_dos.h"
#include "dos/tables.h"
#include "support/temp_dir.h"

namespace {

// Encodes small key tables into files in a temporary directory and lists that directory as callers
// of different standing. The listing has to give sorted names without extension, drop tables the
// caller may not use, and pass over a .KBD that does not decode and a file with another extension.
std::string compiled(const char* description, bool local_only, int minimum_level) {
    DosKeyTable table;
    table.description.set(description);
    table.local_only = local_only ? 1 : 0;
    table.minimum_level = static_cast<int16_t>(minimum_level);
    return encode_keys(table);
}

TEST(DosKeyFiles, ListedByNameWithoutWhatTheCallerMayNotPick) {
    TempDir dir;
    dir.write("DEFAULT.KBD", compiled("The default keys", false, 0));
    dir.write("SYSOP.KBD", compiled("Local keys", true, 0));
    dir.write("ELITE.KBD", compiled("For level 100", false, 100));
    dir.write("BROKEN.KBD", "not a key table");
    dir.write("OTHER.KEY", "DESCRIPTION: [text only]\r\n");
    struct Case {
        bool local;
        int level;
        std::vector<std::string> names;
    };
    // At level 50 ELITE is left out because it needs 100; at exactly 100 it appears, so the
    // minimum is inclusive. SYSOP depends on the local flag alone.
    const std::vector<Case> cases = {
        {false, 50, {"DEFAULT"}},
        {true, 50, {"DEFAULT", "SYSOP"}},
        {true, 100, {"DEFAULT", "ELITE", "SYSOP"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> names;
        for (const DosKeyFileEntry& entry : dos_key_files(dir.path() + "/", c.local, c.level)) names.push_back(entry.name);
        EXPECT_EQ(names, c.names) << c.local << " " << c.level;
    }
    const std::vector<DosKeyFileEntry> one = dos_key_files(dir.path() + "/", false, 0);
    // ASSERT stops the test here on a wrong count, before one[0] could index an empty list.
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].description, "The default keys");
}

} // namespace
