#include "core/view/comparemodes.h"

#include <gtest/gtest.h>

using namespace dorvane;

TEST(CompareModes, OverSeveralFiles) {
    // Ctrl with two files: the first switches compare-to-next on, the second is compared, then all off.
    TCompareModes modes;
    CheckCompareKeys(modes, false, true);
    EXPECT_FALSE(CompareStep(modes, false));
    EXPECT_TRUE(modes.ToNext);
    EXPECT_FALSE(modes.NextTwo);
    EXPECT_TRUE(CompareStep(modes, true));
    EXPECT_FALSE(modes.ToNext);
    EXPECT_FALSE(CompareStep(modes, true)); // a third file is not compared

    // Shift with nothing before: nothing compared, the mode waits for the next file.
    modes = {};
    CheckCompareKeys(modes, true, false);
    EXPECT_FALSE(CompareStep(modes, false));
    EXPECT_TRUE(modes.ToNext);
    EXPECT_TRUE(CompareStep(modes, true));
    EXPECT_FALSE(modes.ToNext);

    // Both keys: the first finished file is compared and compare-to-next stays on for the one after.
    modes = {};
    CheckCompareKeys(modes, true, true);
    EXPECT_TRUE(CompareStep(modes, true));
    EXPECT_TRUE(modes.ToNext);
    EXPECT_TRUE(CompareStep(modes, true));
    EXPECT_FALSE(modes.ToNext);

    // Keys never switch a mode off.
    modes = {true, true};
    CheckCompareKeys(modes, false, false);
    EXPECT_TRUE(modes.ToNext && modes.NextTwo);
}
