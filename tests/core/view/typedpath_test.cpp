#include "core/view/typedpath.h"

#include <gtest/gtest.h>

using namespace dorvane;

TEST(TypedPath, EmptyWhenOnlyBlanksAndControls) {
    EXPECT_TRUE(TypedPathIsEmpty(""));
    EXPECT_TRUE(TypedPathIsEmpty("   \t\r\n"));
    EXPECT_FALSE(TypedPathIsEmpty("  a "));
    EXPECT_FALSE(TypedPathIsEmpty("\xc3\xa4")); // non-ASCII letters are text
}
