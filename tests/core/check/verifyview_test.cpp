/*
 * Tests the functions that turn a check plan's outcomes into what the verify view shows and
 * copies: the cells of a row, the status word, the problem entries, digest differences, the copied
 * result text and the summary line. Each test builds a TCheckFixture and reads the view before and
 * after SettleCheckPlan or SettleCheckItem brings in results. Unsettled entries read as waiting
 * and give no copied text. Texts come from a TVerifyTexts; a test overwrites single fields to act
 * as a translation, and every field it leaves alone keeps its English default.
 */
#include "core/check/verifyview.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/textutil.h"
#include "support/checkplan.h"

using namespace dorvane;
using dorvane::test::SettleCheckItem;
using dorvane::test::SettleCheckPlan;
using dorvane::test::TCheckFixture;

namespace {

// The digests are held as std::string so they compare directly with TCells entries and can be
// passed to AsciiUpper.
const std::string kMd5Abc(test::kMd5Abc);
const std::string kMd5Abd(test::kMd5Abd);
const std::string kSha1Abc(test::kSha1Abc);

using TCells = std::array<std::string, vcColumnCount>;

} // namespace

// Cells run status, name, algorithm, expected digest, computed digest, as the expected tuples
// below show.
TEST(VerifyView, RowOfEachOutcome) {
    TCheckFixture fixture;
    const TCheckPlan& plan = fixture.Plan;
    // The table below addresses entries by the fixture's indices, so the plan must hold exactly
    // the fixture's entries.
    ASSERT_EQ(plan.Entries().size(), size_t(TCheckFixture::EntryCount));
    const TVerifyTexts texts;
    // Before any result every line is waiting, with nothing computed.
    EXPECT_EQ(VerifyRowCells(plan, TCheckFixture::Good, false, false, texts),
              (TCells{"Waiting", "good.txt", "MD5", kMd5Abc, ""}));
    // Every entry gets its final outcome here; the rows checked below are read only after this.
    SettleCheckPlan(fixture.Plan);

    struct Case {
        size_t entry;
        TCells cells;
    } cases[] = {
        {TCheckFixture::Good, {"OK", "good.txt", "MD5", kMd5Abc, kMd5Abc}},
        {TCheckFixture::Changed, {"FAILED", "changed.txt", "MD5", kMd5Abc, kMd5Abd}},
        {TCheckFixture::Gone, {"MISSING", "gone.txt", "MD5", kMd5Abc, ""}},
        {TCheckFixture::GoodSha1, {"OK", "good.txt", "SHA1", kSha1Abc, kSha1Abc}},
        // One row stays one line: the break is shown as a symbol.
        {TCheckFixture::LineBreak, {"OK", "line\u240Abreak.txt", "MD5", kMd5Abc, kMd5Abc}},
        // The reason takes the place of the digest that could not be computed.
        {TCheckFixture::Folder, {"ERROR", "folder.txt", "MD5", kMd5Abc, "Is a directory"}},
    };
    // With false as the third argument the digests stay in the lower case the table gives them;
    // the entry index is streamed so a failing case names its row.
    for (const Case& c : cases)
        EXPECT_EQ(VerifyRowCells(plan, c.entry, false, false, texts), c.cells) << c.entry;

    // Digests follow the letter case asked for; names and reasons do not.
    EXPECT_EQ(VerifyRowCells(plan, TCheckFixture::Changed, true, false, texts),
              (TCells{"FAILED", "changed.txt", "MD5", AsciiUpper(kMd5Abc), AsciiUpper(kMd5Abd)}));
    // The computed cell of an error holds the reason, which upper-casing leaves as it is.
    EXPECT_EQ(VerifyRowCells(plan, TCheckFixture::Folder, true, false, texts)[vcComputed], "Is a directory");
}

// Only Failed and NotChecked are overwritten, so the other statuses still show English; for them
// the second flag changes nothing.
TEST(VerifyView, StatusWords) {
    TVerifyTexts texts;
    texts.Failed = "FEHLER";
    texts.NotChecked = "nicht geprüft";
    EXPECT_EQ(VerifyStatusWord(csFailed, false, texts), "FEHLER");
    EXPECT_EQ(VerifyStatusWord(csMissing, true, texts), "MISSING");
    EXPECT_EQ(VerifyStatusWord(csError, false, texts), "ERROR");
    EXPECT_EQ(VerifyStatusWord(csOK, true, texts), "OK");
    // A line never reached once the check has ended (cancelled) is not "waiting" any more.
    EXPECT_EQ(VerifyStatusWord(csWaiting, false, texts), "Waiting");
    // Waiting with the second flag set reads the NotChecked text, here the overwritten one.
    EXPECT_EQ(VerifyStatusWord(csWaiting, true, texts), "nicht geprüft");
    // Waiting and OK are not problems; failed, missing, error and unlisted are.
    EXPECT_FALSE(IsCheckProblem(csWaiting));
    EXPECT_FALSE(IsCheckProblem(csOK));
    EXPECT_TRUE(IsCheckProblem(csFailed) && IsCheckProblem(csMissing) && IsCheckProblem(csError));
    // A file no line names is a problem of the check file, shown with the problems.
    EXPECT_EQ(VerifyStatusWord(csUnlisted, true, texts), "UNLISTED");
    EXPECT_TRUE(IsCheckProblem(csUnlisted));
    // An unsupported line is not listed among the problems.
    EXPECT_FALSE(IsCheckProblem(csUnsupported));
}

// AddUnlisted appends after the fixture's entries, so the new row's index is EntryCount. The row
// fills only status and name; the algorithm and both digest cells stay empty.
TEST(VerifyView, AnUnlistedFileIsARowWithItsNameOnly) {
    TCheckFixture fixture;
    fixture.Plan.AddUnlisted("sub/extra.txt", fixture.Dir.file("sub/extra.txt"));
    const size_t unlisted = TCheckFixture::EntryCount;
    const TVerifyTexts texts;
    EXPECT_EQ(VerifyRowCells(fixture.Plan, unlisted, true, false, texts),
              (TCells{"UNLISTED", "sub/extra.txt", "", "", ""}));
    SettleCheckPlan(fixture.Plan);
    // Problem entries come in index order, so the appended unlisted file is last.
    EXPECT_EQ(ProblemEntries(fixture.Plan), (std::vector<size_t>{TCheckFixture::Changed, TCheckFixture::Gone,
                                                                 TCheckFixture::Folder, unlisted}));
    EXPECT_EQ(CheckResultText(fixture.Plan, {unlisted}), "sub/extra.txt: UNLISTED\n");
    // The summary gains an Unlisted field because its count is now nonzero.
    EXPECT_EQ(VerifySummaryText(fixture.Plan.Counts(), texts),
              "OK: 3   Failed: 1   Missing: 1   Errors: 1   Improperly formatted lines: 1   Unlisted: 1");
}

// Positions where the two digests differ, with letters compared without case. Past the end of the
// shorter text every position counts: "abcd" against "ab" gives {2, 3}.
TEST(VerifyView, DigestDifferencesFoldLettersAndCountWhatIsMissing) {
    struct Case {
        std::string a, b;
        std::vector<size_t> positions;
    } cases[] = {
        {"00ff", "00FF", {}},   {"00ff", "01ff", {1}}, {"abcdef", "abXdeY", {2, 5}},
        {"abcd", "ab", {2, 3}}, {"", "ab", {0, 1}},    {"", "", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DigestDifferences(c.a, c.b), c.positions) << c.a << " " << c.b;
        // Swapping the arguments must give the same positions.
        EXPECT_EQ(DigestDifferences(c.b, c.a), c.positions) << c.b << " " << c.a;
    }
}

TEST(VerifyView, ProblemEntriesAsResultsArrive) {
    TCheckFixture fixture;
    TCheckPlan& plan = fixture.Plan;
    EXPECT_TRUE(ProblemEntries(plan).empty());
    // Only entry 1 is settled; the rest stay waiting, which is not a problem, so Changed is listed
    // alone.
    SettleCheckItem(plan, 1); // changed.txt
    EXPECT_EQ(ProblemEntries(plan), (std::vector<size_t>{TCheckFixture::Changed}));
    SettleCheckPlan(plan);
    EXPECT_EQ(ProblemEntries(plan),
              (std::vector<size_t>{TCheckFixture::Changed, TCheckFixture::Gone, TCheckFixture::Folder}));
    // A range, clipped to the plan.
    EXPECT_EQ(ProblemEntries(plan, 2, 4), (std::vector<size_t>{TCheckFixture::Gone}));
    EXPECT_EQ(ProblemEntries(plan, 3, 1000), (std::vector<size_t>{TCheckFixture::Folder}));
    // A start with no entries at or after it gives nothing, as does a plan with no entries at all.
    EXPECT_TRUE(ProblemEntries(plan, 6).empty());
    EXPECT_TRUE(ProblemEntries(TCheckPlan{}).empty());
}

TEST(VerifyView, SummaryCountsEveryOutcomeAndTheUnreadableLines) {
    TCheckFixture fixture;
    const TVerifyTexts texts;
    // Before any result only the unreadable line is counted, since it comes from reading the check
    // file, not from checking.
    EXPECT_EQ(VerifySummaryText(fixture.Plan.Counts(), texts),
              "OK: 0   Failed: 0   Missing: 0   Errors: 0   Improperly formatted lines: 1");
    SettleCheckPlan(fixture.Plan);
    EXPECT_EQ(VerifySummaryText(fixture.Plan.Counts(), texts),
              "OK: 3   Failed: 1   Missing: 1   Errors: 1   Improperly formatted lines: 1");

    // Large counts are grouped; a translation may put the counts in another order.
    TCheckCounts counts;
    // Fields not set here stay zero.
    counts.OK = 123456;
    counts.Failed = 2;
    TVerifyTexts reordered;
    // %N:d takes argument N, in the order OK, Failed, Missing, Errors, Improperly formatted; so %1
    // is 2 and %0 is 123456, shown grouped as 123,456.
    reordered.Summary = "%1:d failed, %0:d OK (%2:d, %3:d, %4:d)";
    EXPECT_EQ(VerifySummaryText(counts, reordered), "2 failed, 123,456 OK (0, 0, 0)");

    // Unsupported lines and unlisted files are counted when there are any, after the others.
    counts.Skipped = 1;
    // Not checked is printed though its count is zero, beside Skipped and Unsupported.
    counts.Unsupported = 2;
    counts.Unlisted = 1234;
    EXPECT_EQ(VerifySummaryText(counts, texts),
              "OK: 123,456   Failed: 2   Missing: 0   Errors: 0   Improperly formatted lines: 0   "
              "Skipped: 1   Not checked: 0   Unsupported: 2   Unlisted: 1,234");
}

TEST(VerifyView, CopiedLinesAreTheCommandLinesOutput) {
    TCheckFixture fixture;
    TCheckPlan& plan = fixture.Plan;
    std::vector<size_t> all;
    for (size_t i = 0; i < plan.Entries().size(); ++i)
        all.push_back(i);
    // No entry has a result yet, so no line is written.
    EXPECT_EQ(CheckResultText(plan, all), "");
    // Entries 0 and 3 both name good.txt and are settled together, so two OK lines appear.
    SettleCheckItem(plan, 0); // good.txt, both of its lines
    EXPECT_EQ(CheckResultText(plan, all), "good.txt: OK\ngood.txt: OK\n");
    SettleCheckPlan(plan);
    // Missing and error outcomes both read "FAILED open or read"; the name holding a line break is
    // written with a leading backslash and the break as \n.
    EXPECT_EQ(CheckResultText(plan, all), "good.txt: OK\n"
                                          "changed.txt: FAILED\n"
                                          "gone.txt: FAILED open or read\n"
                                          "good.txt: OK\n"
                                          "\\line\\nbreak.txt: OK\n"
                                          "folder.txt: FAILED open or read\n");
    // The entries given, in the order given.
    EXPECT_EQ(CheckResultText(plan, {TCheckFixture::Folder, TCheckFixture::Changed}),
              "folder.txt: FAILED open or read\nchanged.txt: FAILED\n");
    // An empty selection gives an empty text.
    EXPECT_EQ(CheckResultText(plan, {}), "");
}
