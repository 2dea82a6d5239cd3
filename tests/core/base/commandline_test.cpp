#include "core/base/commandline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace dorvane;

namespace {

TEST(PathArguments, DropProgramNameAndLanguageOption) {
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> paths;
    } cases[] = {
        {{"prog"}, {}},
        {{"prog", "a", "--lang", "fr", "b"}, {"a", "b"}},
        {{"prog", "--LANG", "de", "--lang", "fr"}, {}},
        {{"prog", "a", "--lang"}, {"a"}},
        {{"prog", "--Lang", "x", "--lang=fr"}, {"--Lang", "x", "--lang=fr"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PathArguments(c.args), c.paths) << testing::PrintToString(c.args);

    // "--verify": the arguments after it are check files, not paths to hash.
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> paths;
        std::vector<std::string> checkFiles;
        bool verify;
    } verifyCases[] = {
        {{"prog", "a", "b"}, {"a", "b"}, {}, false},
        {{"prog", "--verify", "x.md5", "SHA256SUMS"}, {}, {"x.md5", "SHA256SUMS"}, true},
        {{"prog", "a", "--verify", "x.sfv", "--lang", "de", "y.sfv"}, {"a"}, {"x.sfv", "y.sfv"}, true},
        // With no check file the option still counts: the verification window asks for them.
        {{"prog", "--verify"}, {}, {}, true},
        {{"prog", "a", "--verify", "--lang", "de"}, {"a"}, {}, true},
        // The value of "--lang" is never the option.
        {{"prog", "--lang", "--verify", "a"}, {"a"}, {}, false},
    };
    for (const auto& c : verifyCases) {
        EXPECT_EQ(PathArguments(c.args), c.paths) << testing::PrintToString(c.args);
        EXPECT_EQ(CheckFileArguments(c.args), c.checkFiles) << testing::PrintToString(c.args);
        EXPECT_EQ(HasVerifyOption(c.args), c.verify) << testing::PrintToString(c.args);
    }
}

} // namespace
