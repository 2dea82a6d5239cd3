#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>

#include "core/engine/folderwalk.h"
#include "support/deepfolder.h"
#include "support/privileges.h"
#include "support/tempdir.h"

using namespace dorvane;
using dorvane::test::RunWithoutPrivileges;
using dorvane::test::TempDir;
using dorvane::test::TooDeepChain;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> Walk(const std::string& folder, std::vector<std::string>* errors = nullptr) {
    std::vector<std::string> found;
    WalkFolder(
        folder, [&](const std::string& f) { found.push_back(f); },
        [&](const std::string& f, const std::string& reason) {
            if (errors)
                errors->push_back(f + ": " + reason);
        });
    return found;
}

size_t Position(const std::vector<std::string>& list, const std::string& item) {
    return static_cast<size_t>(std::find(list.begin(), list.end(), item) - list.begin());
}

TEST(FolderWalkTest, OwnFilesFirstThenEachSubfolderDepthFirst) {
    TempDir dir;
    const std::string root = dir.path().string();
    const std::vector<std::string> own = {dir.write("a", "1"), dir.write(".hidden", "2"),
                                          dir.write("b c", "3")};
    const std::string s1 = dir.write("s1/x", "4");
    const std::string s1deep = dir.write("s1/deep/y", "5");
    const std::string s1after = dir.write("s1/z", "6");
    const std::string s2 = dir.write("s2/w", "7");
    fs::create_directory(dir.path() / "empty");

    const std::vector<std::string> found = Walk(root);
    ASSERT_EQ(found.size(), 7u);
    // The folder's own files, in whatever order the file system lists them, come first.
    std::vector<std::string> head(found.begin(), found.begin() + 3);
    std::sort(head.begin(), head.end());
    std::vector<std::string> sortedOwn = own;
    std::sort(sortedOwn.begin(), sortedOwn.end());
    EXPECT_EQ(head, sortedOwn);
    // Each subfolder's files come as one block: its own files, then its subfolders.
    const size_t x = Position(found, s1), y = Position(found, s1deep), z = Position(found, s1after),
                 w = Position(found, s2);
    EXPECT_LT(std::max(x, z), y);
    EXPECT_EQ(std::max(x, z) - std::min(x, z), 1u);
    EXPECT_EQ(y, std::max(x, z) + 1);
    EXPECT_TRUE(w == 3 || w == 6) << w;
    // The path given with a trailing delimiter gives the same paths.
    EXPECT_EQ(Walk(root + "/"), found);
}

TEST(FolderWalkTest, LinksToFoldersAreFollowedButNotInCircles) {
    TempDir dir;
    const std::string inside = dir.write("real/f", "1");
    fs::create_directory_symlink(dir.path() / "real", dir.path() / "link");
    fs::create_directory_symlink(dir.path(), dir.path() / "real" / "back-to-top");
    fs::create_symlink(dir.path() / "nowhere", dir.path() / "dangling");

    std::vector<std::string> found = Walk(dir.path().string());
    std::sort(found.begin(), found.end());
    // The dangling link counts as a file, so that hashing it reports it as missing. The folder and the
    // link to it are one folder: its file is listed once, under whichever path the walk reached first.
    ASSERT_EQ(found.size(), 2u) << testing::PrintToString(found);
    EXPECT_EQ(found[0], dir.file("dangling"));
    EXPECT_TRUE(found[1] == dir.file("link/f") || found[1] == inside) << found[1];
}

TEST(FolderWalkTest, EachFolderIsListedOnceHoweverManyLinksLeadToIt) {
    // Twelve levels of folders, each holding two links to the next one: 4,096 paths lead to the leaf.
    TempDir dir;
    const int levels = 12;
    const std::string leafFile = dir.write("d" + std::to_string(levels) + "/leaf", "1");
    for (int i = levels - 1; i >= 0; --i) {
        const fs::path level = dir.path() / ("d" + std::to_string(i));
        fs::create_directory(level);
        dir.write("d" + std::to_string(i) + "/own", "2");
        for (const char* link : {"a", "b"})
            fs::create_directory_symlink(dir.path() / ("d" + std::to_string(i + 1)), level / link);
    }
    const std::vector<std::string> found = Walk(dir.file("d0"));
    ASSERT_EQ(found.size(), static_cast<size_t>(levels + 1)) << testing::PrintToString(found);
    // Each folder's own file once, the leaf once, at the end of a twelve-link path.
    EXPECT_EQ(
        std::count_if(found.begin(), found.end(), [](const std::string& f) { return f.ends_with("/own"); }),
        levels);
    const std::string& leaf = found.back();
    EXPECT_TRUE(leaf.ends_with("/leaf")) << leaf;
    EXPECT_EQ(std::count(leaf.begin(), leaf.end(), '/') - std::count(leafFile.begin(), leafFile.end(), '/'),
              levels);
}

TEST(FolderWalkTest, UnreadableFoldersAreReportedAndSkipped) {
    TempDir dir;
    std::vector<std::string> errors;
    EXPECT_TRUE(Walk(dir.file("missing"), &errors).empty());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], dir.file("missing") + ": No such file or directory");

    // As an ordinary user, since root lists any folder.
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    const std::string kept = dir.write("open/f", "1");
    dir.write("closed/g", "2");
    ASSERT_EQ(chmod(dir.file("closed").c_str(), 0), 0);
    EXPECT_TRUE(RunWithoutPrivileges([&] {
        errors.clear();
        EXPECT_EQ(Walk(dir.path().string(), &errors), std::vector<std::string>{kept});
        EXPECT_EQ(errors, std::vector<std::string>{dir.file("closed") + ": Permission denied"});
        return true;
    }));
}

TEST(FolderWalkTest, FoldersDeeperThanPathMaxAreEnteredAndNamedWhole) {
    TempDir dir;
    // Forty-five levels of 200-character names: over twice as long as one path may be.
    const TooDeepChain chain(dir.file("tree"), 45);
    const std::string top = dir.write("tree/top", "1");
    const std::vector<std::string> deep = chain.WriteInEveryFolder("f", "2");
    ASSERT_EQ(deep.size(), 45u);
    ASSERT_GT(deep.back().size(), 2u * PATH_MAX);

    std::vector<std::string> errors;
    const std::vector<std::string> found = Walk(dir.file("tree"), &errors);
    EXPECT_TRUE(errors.empty()) << testing::PrintToString(errors);
    std::vector<std::string> expected = deep;
    expected.insert(expected.begin(), top);
    // One file per level, each level after the one above it.
    EXPECT_EQ(found, expected);
}

TEST(FolderWalkTest, AVeryDeepTreeIsWalkedWholeAlsoThroughALink) {
    // 300 levels, each with its own file, the next level "c" and a side folder "s" that
    // the walk enters before or after the deeper levels (the listing order decides). Halfway
    // the chain goes on through a link to a folder elsewhere, whose ".." is not the link's folder.
    TempDir dir;
    const int levels = 300;
    std::vector<std::string> expected;
    fs::path level = dir.path() / "tree";
    fs::create_directory(level);
    for (int i = 0; i < levels; ++i) {
        const std::string own = (level / "own").string();
        std::ofstream(own) << i;
        expected.push_back(own);
        const fs::path side = level / "s";
        const fs::path next = level / "c";
        for (int k = 0; k < 2; ++k) {
            if ((k == 0) == (i % 2 == 0)) {
                fs::create_directory(side);
                std::ofstream((side / "f").string()) << i;
                expected.push_back((side / "f").string());
            } else if (i == levels / 2) {
                fs::create_directory(dir.path() / "elsewhere");
                fs::create_directory_symlink(dir.path() / "elsewhere", next);
            } else {
                fs::create_directory(next);
            }
        }
        level = next;
    }

    std::vector<std::string> errors;
    std::vector<std::string> found = Walk(dir.file("tree"), &errors);
    EXPECT_TRUE(errors.empty()) << testing::PrintToString(errors);
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
}

TEST(FolderWalkTest, StopQueryEndsTheWalkAtOnce) {
    TempDir dir;
    for (const char* name : {"a", "b", "c", "s1/d", "s1/e", "s2/f"})
        dir.write(name, "x");
    std::vector<std::string> found;
    int errors = 0;
    WalkFolder(
        dir.path().string(), [&](const std::string& f) { found.push_back(f); },
        [&](const std::string&, const std::string&) { ++errors; }, [&] { return found.size() >= 2; });
    EXPECT_EQ(found.size(), 2u);
    EXPECT_EQ(errors, 0);
}

} // namespace
