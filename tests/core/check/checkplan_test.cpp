#include "core/check/checkplan.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/checkplan.h"
#include "support/tempdir.h"

using namespace dorvane;
using dorvane::test::SettleCheckPlan;
using dorvane::test::TempDir;

namespace {

const std::string kMd5Abc(test::kMd5Abc);

// The names and statuses of a plan's entries in order, as "name=STATUS".
std::vector<std::string> entryList(const TCheckPlan& plan) {
    std::vector<std::string> list;
    for (size_t i = 0; i < plan.Entries().size(); ++i)
        list.push_back(plan.Entries()[i].Name + "=" + CheckStatusText(plan.Status(i)));
    return list;
}

TCheckPlanOptions listingUnlisted() {
    TCheckPlanOptions options;
    options.ListUnlisted = true;
    return options;
}

} // namespace

// Two check files in two folders: after the lines of each come the files below its folder that
// none of its lines names, however a line spells the path, the check files themselves left out.
TEST(CheckPlanUnlisted, FilesNoLineNamesFollowTheirCheckFilesLines) {
    TempDir dir;
    dir.write("a/good.txt", "abc");
    dir.write("a/dotted.txt", "abc");
    dir.write("a/extra.txt", "x");
    dir.write("a/sub/more.txt", "y");
    dir.write("a/sub/named.txt", "abc");
    dir.write("b/only.txt", "abc");
    const std::string first =
        dir.write("a/check.md5", kMd5Abc + "  good.txt\n" + kMd5Abc + "  ./dotted.txt\n" + kMd5Abc +
                                     "  sub/../sub/named.txt\n" + kMd5Abc + "  gone.txt\n");
    // The second check file lies in the first one's folder tree: it is no unlisted file of it.
    const std::string second = dir.write("a/sub/check.md5", kMd5Abc + "  named.txt\n");
    const std::string third = dir.write("b/check.md5", kMd5Abc + "  only.txt\n");

    const TCheckPlanRead read = ReadCheckPlan({first, second, third}, {}, listingUnlisted());
    ASSERT_FALSE(read.Cancelled);
    const TCheckPlan& plan = *read.Plan;
    const std::vector<std::string> expected = {"good.txt=",  "./dotted.txt=",      "sub/../sub/named.txt=",
                                               "gone.txt=",  "extra.txt=UNLISTED", "sub/more.txt=UNLISTED",
                                               "named.txt=", "more.txt=UNLISTED",  "only.txt="};
    EXPECT_EQ(entryList(plan), expected);
    EXPECT_EQ(plan.Counts().Unlisted, 3);
    EXPECT_EQ(plan.Counts().Waiting, 6);
    // Each belongs to its own check file, which the read names by its entries.
    EXPECT_EQ(plan.CheckFileOf(5), 0u);
    EXPECT_EQ(plan.CheckFileOf(7), 1u);
    ASSERT_EQ(read.Files.size(), 3u);
    EXPECT_EQ(read.Files[0].End, 6u);
    EXPECT_EQ(read.Files[1].Begin, 6u);
    EXPECT_EQ(read.Files[1].End, 8u);
    // Named relative to the check file's folder, found at their own path; nothing reads them.
    EXPECT_EQ(plan.Entries()[5].Path, dir.file("a/sub/more.txt"));
    EXPECT_TRUE(plan.Entries()[5].Digest.empty());
    EXPECT_EQ(plan.FindItem(dir.file("a/extra.txt")), TCheckPlan::npos);
    EXPECT_EQ(plan.Items().size(), 6u);

    // The check runs past them: they stay what they are, however it ends.
    SettleCheckPlan(*read.Plan);
    read.Plan->SetRestNotChecked();
    EXPECT_EQ(plan.Status(4), csUnlisted);
    EXPECT_EQ(plan.Counts().OK, 5);
    EXPECT_EQ(plan.Counts().Missing, 1);
    EXPECT_EQ(plan.Counts().Unlisted, 3);
    EXPECT_EQ(plan.ResultLine(5), "sub/more.txt: UNLISTED");
}

TEST(CheckPlanUnlisted, OnlyWhenAskedForAndNotForACheckFileThatCouldNotBeRead) {
    TempDir dir;
    dir.write("good.txt", "abc");
    dir.write("extra.txt", "x");
    const std::string check = dir.write("check.md5", kMd5Abc + "  good.txt\n");
    const std::string broken = dir.write("broken.md5", "no checksum here\n");

    EXPECT_EQ(entryList(*ReadCheckPlan({check}, {}, true).Plan), (std::vector<std::string>{"good.txt="}));
    const TCheckPlanRead read = ReadCheckPlan({broken, check}, {}, listingUnlisted());
    EXPECT_FALSE(read.Files[0].Error.empty());
    // The file that cannot be used is one of the check files, not an unlisted one.
    EXPECT_EQ(entryList(*read.Plan), (std::vector<std::string>{"good.txt=", "extra.txt=UNLISTED"}));
}

TEST(CheckPlanUnlisted, CancelStopsTheWalk) {
    TempDir dir;
    for (int i = 0; i < 50; ++i)
        dir.write("many/f" + std::to_string(i), "x");
    const std::string check = dir.write("check.md5", kMd5Abc + "  good.txt\n");
    std::atomic<bool> cancel{true};
    TCheckReadOptions options;
    options.Cancel = &cancel;
    // Asked to stop before the walk: the read ends cancelled, its plan incomplete.
    EXPECT_TRUE(ReadCheckPlan({check}, options, listingUnlisted()).Cancelled);
}

TEST(CheckPlanUnlisted, AddedOnlyToACheckFileAndBeforeTheFirstResult) {
    TCheckPlan plan;
    EXPECT_THROW(plan.AddUnlisted("x", "x"), std::logic_error);
    TempDir dir;
    dir.write("good.txt", "abc");
    plan.Add(ReadCheckFile(dir.write("check.md5", kMd5Abc + "  good.txt\n")));
    plan.AddUnlisted("other.txt", dir.file("other.txt"));
    EXPECT_EQ(plan.Outcome(1).Status, csUnlisted);
    EXPECT_EQ(plan.Outcome(1).Type, htNone);
    SettleCheckPlan(plan);
    EXPECT_THROW(plan.AddUnlisted("late.txt", dir.file("late.txt")), std::logic_error);
    EXPECT_EQ(plan.Entries().size(), 2u);
}
