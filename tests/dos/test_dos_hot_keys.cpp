// The sysop's hot keys as the DOS shift-state byte holds them.
#include <gtest/gtest.h>

#include <vector>

#include "dos/keyboard.h"
#include "dos/tables.h"

namespace {

TEST(DosHotKeys, AllOfTheKeysHeldOthersWithThemOrNot) {
    struct Case {
        int32_t held; // as the console reports them
        int32_t key;  // as the compiled settings hold CHATKEY or DOSKEY
        bool counts;
    };
    constexpr int32_t kDosRightShift = 1;
    constexpr int32_t kDosLeftShift = 2;
    const std::vector<Case> cases = {
        {kModAlt, kModAlt, true},
        {kModAlt | kModCtrl, kModAlt, true},
        {kModCtrl, kModAlt | kModCtrl, false},
        // The console's Shift bits stand the other way round.
        {kModLeftShift | kModAlt, kDosLeftShift | kModAlt, true},
        {kModLeftShift | kModAlt, kDosRightShift | kModAlt, false},
        {kModRightShift, kDosRightShift, true},
        // A setting that names no key is never held.
        {0, 0, false},
        {kModAlt, 0, false},
        {kModAlt | kModCtrl | kModLeftShift | kModRightShift, kNoModifier, false},
    };
    for (const Case& c : cases) EXPECT_EQ(dos_hot_key_held(c.held, c.key), c.counts) << c.held << " " << c.key;
}

} // namespace
