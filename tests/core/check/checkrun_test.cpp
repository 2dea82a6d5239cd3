#include "core/check/checkrun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/tempdir.h"

using namespace dorvane;
using dorvane::test::TempDir;

namespace {

const std::string kMd5Abc = "900150983cd24fb0d6963f7d28e17f72";
const std::string kSha1Abc = "a9993e364706816aba3e25717850c26c9cd0d89d";

// A plan checked through a client of a hash job, its notices taken in batches
// as a receiver takes them.
class CheckRunTest : public ::testing::Test {
protected:
    // Takes the client's notices until the run is finished and the client idle.
    void Run(TCheckRun& run, const std::function<void(const THashingNotice&)>& onNotice = {}) {
        bool idle = false;
        std::vector<THashingNotice> batch;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!(run.Finished() && idle) && std::chrono::steady_clock::now() < deadline) {
            batch.clear();
            client->WaitAndTakeNotices(batch, std::chrono::milliseconds(50));
            for (const THashingNotice& notice : batch) {
                if (notice.Kind == heBusy || notice.Kind == heIdle)
                    idle = notice.Kind == heIdle;
                if (notice.Kind == heFileStarted)
                    started.push_back(notice.File->FileName());
                run.Handle(notice);
                if (onNotice)
                    onNotice(notice);
            }
        }
    }

    int Started(const std::string& path) const {
        return static_cast<int>(std::count(started.begin(), started.end(), path));
    }

    TempDir dir;
    THashJob job;
    std::unique_ptr<TJobClient> client = job.NewClient();
    std::vector<std::string> started;
};

// A matching file, a changed byte, a file that is gone and one that cannot be read, each
// line settled from the worker's notices; another client's file read in between is none
// of the run's.
TEST_F(CheckRunTest, EachLineIsSettledByTheWorker) {
    const std::string same = dir.write("same.txt", "abc");
    dir.write("changed.txt", "abd");
    std::filesystem::create_directory(dir.file("folder.txt"));
    auto other = job.NewClient();
    other->SetHashTypes({htMD5});
    other->QueueFile(dir.write("foreign.txt", "abc"));
    TCheckPlan plan;
    plan.Add(ParseCheckFile("MD5 (same.txt) = " + kMd5Abc + "\nMD5 (changed.txt) = " + kMd5Abc +
                                "\nSHA1 (same.txt) = " + kSha1Abc + "\nMD5 (gone.txt) = " + kMd5Abc +
                                "\nMD5 (folder.txt) = " + kMd5Abc + "\n",
                            dir.file("check.txt")));
    ASSERT_EQ(plan.Items().size(), 4u);
    plan.MeasureItems();
    EXPECT_EQ(plan.TotalBytes(), 6); // same.txt and changed.txt; nothing for the missing and the folder
    // One item ahead: the next is queued as the one before settles.
    TCheckRun run(plan, *client, 1);
    run.Start();
    EXPECT_FALSE(run.Finished());
    Run(run);
    EXPECT_TRUE(run.Finished());
    EXPECT_FALSE(run.Cancelled());
    EXPECT_EQ(run.Settled(), 4u);
    EXPECT_EQ(run.BytesDone(), 6);
    const TCheckStatus expected[] = {csOK, csFailed, csOK, csMissing, csError};
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(plan.Outcome(i).Status, expected[i]) << plan.Entries()[i].Name;
    EXPECT_NE(plan.Outcome(4).Reason.find("Is a directory"), std::string::npos) << plan.Outcome(4).Reason;
    // The file of two lines was read once, for both of their algorithms.
    EXPECT_EQ(Started(same), 1);
    EXPECT_EQ(plan.Counts().OK, 2);
    EXPECT_EQ(started.size(), 4u); // the other client's file is not among them
}

// A file the user skips is SKIPPED, not FAILED, and the check goes on with the next.
TEST_F(CheckRunTest, ASkippedFileIsSkippedAndTheCheckGoesOn) {
    const std::string big = dir.file("big.bin");
    std::filesystem::resize_file(dir.write("big.bin", ""), int64_t{16} << 30);
    dir.write("next.txt", "abc");
    TCheckPlan plan;
    plan.Add(ParseCheckFile("00000000  big.bin\n" + kMd5Abc + "  next.txt\n", dir.file("sums")));
    TCheckRun run(plan, *client);
    run.Start();
    bool skipped = false;
    Run(run, [&](const THashingNotice& notice) {
        if (notice.Kind == heProgress && notice.Number > 0 && !skipped) {
            skipped = true;
            run.Skip();
        }
    });
    EXPECT_TRUE(run.Finished());
    EXPECT_EQ(plan.Outcome(0).Status, csSkipped);
    EXPECT_EQ(plan.Outcome(1).Status, csOK);
    EXPECT_EQ(plan.ResultLine(0), "big.bin: SKIPPED");
    EXPECT_EQ(Started(big), 1);
}

// A cancel ends the check once the file being read is stopped: the lines of
// the files never reached are NOT CHECKED and counted so; another client's
// files are read as if nothing happened.
TEST_F(CheckRunTest, ACancelledCheckCountsEveryLine) {
    std::filesystem::resize_file(dir.write("big16.zero", ""), int64_t{16} << 30);
    std::string lines = "00000000  big16.zero\n";
    for (int i = 0; i < 1000; ++i)
        lines += kMd5Abc + "  f" + std::to_string(i) + "\n";
    TCheckPlan plan;
    plan.Add(ParseCheckFile(lines, dir.file("SLOW.md5")));
    auto window = job.NewClient();
    window->SetHashTypes({htCRC32});
    TCheckRun run(plan, *client, 100);
    run.Start();
    bool cancelled = false;
    Run(run, [&](const THashingNotice& notice) {
        if (notice.Kind == heProgress && notice.Number > 0 && !cancelled) {
            cancelled = true;
            // The window's cancel first: it touches nothing of the check.
            window->QueueFile(dir.write("w.txt", "w"));
            window->Cancel();
            run.Cancel();
        }
    });
    EXPECT_TRUE(run.Finished());
    EXPECT_TRUE(run.Cancelled());
    const TCheckCounts& counts = plan.Counts();
    EXPECT_EQ(counts.Skipped, 1);
    EXPECT_EQ(counts.NotChecked, 1000);
    EXPECT_EQ(counts.Waiting, 0);
    EXPECT_EQ(plan.ResultLine(0), "big16.zero: SKIPPED");
    EXPECT_EQ(plan.ResultLine(1), "f0: NOT CHECKED");
    EXPECT_FALSE(client->State().Active());
}

// Cancelled after the worker has read every file but before their notices were
// taken, the run still settles each of them from its notices and ends with the
// last one.
TEST_F(CheckRunTest, FilesReadBeforeACancelStillSettleFromTheirNotices) {
    constexpr int kFiles = 20;
    std::string lines;
    for (int i = 0; i < kFiles; ++i) {
        lines += kMd5Abc + "  f" + std::to_string(i) + "\n";
        dir.write("f" + std::to_string(i), "abc");
    }
    TCheckPlan plan;
    plan.Add(ParseCheckFile(lines, dir.file("sums.md5")));
    TCheckRun run(plan, *client);
    run.Start();
    for (int i = 0; i < 3000 && client->State().Active(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(client->State().Active());
    run.Cancel();
    EXPECT_FALSE(run.Finished()); // the notices of the files read are still to come
    Run(run);
    EXPECT_TRUE(run.Finished());
    EXPECT_EQ(run.Settled(), static_cast<size_t>(kFiles));
    EXPECT_EQ(plan.Counts().OK, kFiles);
    EXPECT_EQ(plan.Counts().NotChecked, 0);
}

// A plan without items is finished at once, and a cancel of a finished run changes nothing.
TEST_F(CheckRunTest, NothingToReadIsFinishedAtOnce) {
    TCheckPlan plan;
    TCheckRun run(plan, *client);
    run.Start();
    EXPECT_TRUE(run.Finished());
    run.Cancel();
    EXPECT_FALSE(run.Cancelled());
    EXPECT_FALSE(client->State().Active());
}

} // namespace
