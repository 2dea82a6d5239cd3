#include "core/base/textutil.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace dorvane;

namespace {

TEST(TrimControls, RemovesOnlyTheEnds) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {" \t\r\n", ""},
        {std::string("\0\x1f ab cd \x7f\r\n", 12), "ab cd \x7f"},
        {"  AB\tCD  ", "AB\tCD"},
        {"\xc3\xa9 ", "\xc3\xa9"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(TrimControls(in), out) << in;
}

// Blanks are spaces and tabs only: a line break or another control stays, as it
// is part of a name or a value where these are used.
TEST(TrimBlanks, SpacesAndTabsOnly) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {" \t ", ""},
        {" \ta b\t ", "a b"},
        {"\na\r", "\na\r"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(TrimBlanks(in), out) << in;
    EXPECT_EQ(TrimBlanksLeft(" \tx "), "x ");
    EXPECT_EQ(TrimRightOf("name \t\r", " \t\r"), "name");
    EXPECT_EQ(TrimRightOf("name", ""), "name");
}

} // namespace
