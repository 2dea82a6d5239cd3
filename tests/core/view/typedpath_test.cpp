#include "core/view/typedpath.h"

#include <gtest/gtest.h>

using namespace dorvane;

TEST(TypedPath, EmptyWhenOnlyBlanksAndControls) {
    EXPECT_TRUE(TypedPathIsEmpty(""));
    EXPECT_TRUE(TypedPathIsEmpty("   \t\r\n"));
    EXPECT_FALSE(TypedPathIsEmpty("  a "));
    EXPECT_FALSE(TypedPathIsEmpty("\xc3\xa4")); // non-ASCII letters are text
}

TEST(TypedPath, ResolvedAsPeoplePastePaths) {
    const struct {
        const char* typed;
        const char* path;
    } cases[] = {
        {"/tmp/a.txt", "/tmp/a.txt"},
        {"  /tmp/a.txt \t\r\n", "/tmp/a.txt"},        // blanks and a line break around it
        {"\"/tmp/my file.txt\"", "/tmp/my file.txt"}, // quoted, as file managers copy it
        {"'/tmp/my file.txt' ", "/tmp/my file.txt"},  // single quotes, a blank after
        {"\"/tmp/a.txt'", "\"/tmp/a.txt'"},           // quotes that do not pair stay
        {"/tmp/it's here", "/tmp/it's here"},         // a quote inside the name stays
        {"file:///tmp/my%20file%C3%A4.txt", "/tmp/my file\xc3\xa4.txt"},
        {"FILE://localhost/tmp/a.txt", "/tmp/a.txt"},
        {"file:///tmp/100%", "/tmp/100%"},                          // a lone % is no escape
        {"file://server/share/a.txt", "file://server/share/a.txt"}, // another host: left alone
        {"~", "/home/u"},
        {"~/docs/a.txt", "/home/u/docs/a.txt"},
        {"~other/a.txt", "~other/a.txt"}, // another user's home is not guessed
        {"a ~/b", "a ~/b"},
        {"relative/name", "relative/name"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResolveTypedPath(c.typed, "/home/u/"), c.path) << c.typed;
    EXPECT_EQ(ResolveTypedPath("~/a", ""), "~/a"); // no home known: nothing to expand
}
