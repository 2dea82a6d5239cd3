#include "core/check/checkrun.h"
#include "core/engine/noticequeue.h"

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

// The worker's notices, with a hook that runs on the worker's thread as each is posted.
class THookedNotices : public TNoticeQueue {
public:
    std::function<void(const THashingNotice&)> Hook;
    void Post(THashingNotice notice) override {
        if (Hook)
            Hook(notice);
        TNoticeQueue::Post(std::move(notice));
    }
};

// A plan checked by the program's worker, its notices taken in batches as a receiver
// takes them.
class CheckRunTest : public ::testing::Test {
protected:
    // Runs the plan's items after the names queued before; returns the files begun whose
    // notices the run left to the caller.
    std::vector<std::string> Run(TCheckRun& run, size_t ahead) {
        run.Queue(queue, ahead);
        worker->SetQueue(&queue);
        worker->SetWindow(&notices);
        worker->Start();
        std::vector<std::string> left;
        std::vector<THashingNotice> batch;
        for (int idleWaits = 0; !run.Finished() && idleWaits < 100;) {
            batch.clear();
            if (notices.WaitAndTakeAll(batch, std::chrono::milliseconds(100)) == 0)
                ++idleWaits;
            for (const THashingNotice& notice : batch) {
                if (notice.Kind == heFileStarted)
                    started.push_back(notice.File->FileName());
                if (!run.Handle(notice) && notice.Kind == heFileStarted)
                    left.push_back(notice.File->FileName());
            }
        }
        worker.reset();
        return left;
    }

    int Started(const std::string& path) const {
        return static_cast<int>(std::count(started.begin(), started.end(), path));
    }

    TempDir dir;
    THookedNotices notices;
    TFileQueue queue;
    std::vector<std::string> started;
    std::unique_ptr<THashingThread> worker = std::make_unique<THashingThread>();
};

// A matching file, a changed byte, a file that is gone and one that cannot be read, each
// line settled from the worker's notices; a file someone else queued in between is not
// taken for one of the run's.
TEST_F(CheckRunTest, EachLineIsSettledByTheWorker) {
    const std::string same = dir.write("same.txt", "abc");
    dir.write("changed.txt", "abd");
    std::filesystem::create_directory(dir.file("folder.txt"));
    const std::string foreign = dir.write("foreign.txt", "abc");
    TCheckPlan plan;
    plan.Add(ParseCheckFile("MD5 (same.txt) = " + kMd5Abc + "\nMD5 (changed.txt) = " + kMd5Abc +
                                "\nSHA1 (same.txt) = " + kSha1Abc + "\nMD5 (gone.txt) = " + kMd5Abc +
                                "\nMD5 (folder.txt) = " + kMd5Abc + "\n",
                            dir.file("check.txt")));
    ASSERT_EQ(plan.Items().size(), 4u);
    queue.Push(foreign);
    TCheckRun run(plan);
    EXPECT_FALSE(run.Finished());

    // One item ahead: the next is queued as the one before settles.
    EXPECT_EQ(Run(run, 1), std::vector<std::string>{foreign});
    EXPECT_TRUE(run.Finished());
    EXPECT_EQ(run.Settled(), 4u);
    const TCheckStatus expected[] = {csOK, csFailed, csOK, csMissing, csError};
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(plan.Outcome(i).Status, expected[i]) << plan.Entries()[i].Name;
    EXPECT_NE(plan.Outcome(4).Reason.find("Is a directory"), std::string::npos) << plan.Outcome(4).Reason;
    // The file of two lines was read once, for both of their algorithms.
    EXPECT_EQ(Started(same), 1);
    EXPECT_EQ(plan.Counts().OK, 2);
}

// A file the user skips is an error of its own, and the check goes on with the next.
TEST_F(CheckRunTest, ASkippedFileIsAnError) {
    const std::string big = dir.write("big.bin", std::string(THashingThread::BufferSize * 3, 'x'));
    dir.write("next.txt", "abc");
    TCheckPlan plan;
    plan.Add(ParseCheckFile(kMd5Abc + "  big.bin\n" + kMd5Abc + "  next.txt\n", dir.file("sums.md5")));
    notices.Hook = [this](const THashingNotice& notice) {
        if (notice.Kind == heProgress && notice.Number > 0 && notice.Number < 100)
            worker->Skip();
    };
    TCheckRun run(plan);
    EXPECT_TRUE(Run(run, 0).empty());
    EXPECT_TRUE(run.Finished());
    EXPECT_EQ(plan.Outcome(0).Status, csError);
    EXPECT_EQ(plan.Outcome(0).Reason, sCheckFileSkipped.text());
    EXPECT_EQ(plan.Outcome(1).Status, csOK);
    EXPECT_EQ(Started(big), 1);
}

// Cancelling takes back only the run's own names; a queue cleared by someone else ends the
// run when the worker goes idle, while an idle from before the run's names does not.
TEST_F(CheckRunTest, CancelAndAClearedQueueEndTheRun) {
    TCheckPlan plan;
    plan.Add(ParseCheckFile(kMd5Abc + "  a\n" + kMd5Abc + "  b\n" + kMd5Abc + "  c\n", dir.file("sums.md5")));
    queue.Push(dir.file("foreign"));
    TCheckRun run(plan);
    run.Queue(queue);
    EXPECT_EQ(queue.Count(), 4);
    EXPECT_FALSE(run.Idle());   // an idle notice posted before the names were queued
    EXPECT_FALSE(run.Cancel()); // nothing of the run is being read
    EXPECT_TRUE(run.Cancelled());
    EXPECT_EQ(queue.Count(), 1);
    std::string name;
    ASSERT_TRUE(queue.Pop(name));
    EXPECT_EQ(name, dir.file("foreign"));
    EXPECT_EQ(plan.Counts().Waiting, 3);

    TCheckPlan other;
    other.Add(ParseCheckFile(kMd5Abc + "  a\n", dir.file("sums.md5")));
    TCheckRun cleared(other);
    cleared.Queue(queue, 1);
    queue.Clear();
    EXPECT_TRUE(cleared.Idle());
    EXPECT_TRUE(cleared.Cancelled());
    EXPECT_FALSE(cleared.Finished());
}

// Cancelled after the worker has read the run's files but before their notices were taken,
// the run still settles each of them from its notices, which carry the run's owner (those of
// a file queued by someone else carry none), and is in flight until the last one.
TEST_F(CheckRunTest, FilesReadBeforeACancelStillSettleFromTheirOwnedNotices) {
    constexpr int kFiles = 20;
    std::string lines;
    for (int i = 0; i < kFiles; ++i) {
        lines += kMd5Abc + "  f" + std::to_string(i) + "\n";
        dir.write("f" + std::to_string(i), "abc");
    }
    TCheckPlan plan;
    plan.Add(ParseCheckFile(lines, dir.file("sums.md5")));
    const std::string foreign = dir.write("foreign.txt", "abc");
    queue.Push(foreign);
    std::atomic<bool> idle{false};
    notices.Hook = [&](const THashingNotice& notice) {
        if (notice.Kind == heIdle)
            idle = true;
    };
    TCheckRun run(plan);
    run.Queue(queue);
    worker->SetQueue(&queue);
    worker->SetWindow(&notices);
    worker->Start();
    for (int i = 0; i < 1000 && !idle; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(idle);

    EXPECT_TRUE(run.Cancel()); // every file was taken: nothing to take back, all in flight
    EXPECT_TRUE(run.InFlight());
    std::vector<THashingNotice> batch;
    notices.WaitAndTakeAll(batch, std::chrono::milliseconds(100));
    bool readingForeign = false;
    for (const THashingNotice& notice : batch) {
        if (notice.Kind == heFileStarted)
            readingForeign = notice.File->FileName() == foreign;
        const bool handled = run.Handle(notice);
        if (notice.File) {
            EXPECT_EQ(notice.Owner, readingForeign ? 0u : run.Owner()) << notice.File->FileName();
            EXPECT_EQ(handled, !readingForeign) << notice.File->FileName();
        } else if (readingForeign) {
            EXPECT_FALSE(handled) << notice.Kind;
        }
    }
    EXPECT_FALSE(run.InFlight());
    EXPECT_TRUE(run.Cancelled());
    EXPECT_EQ(run.Settled(), static_cast<size_t>(kFiles));
    EXPECT_EQ(plan.Counts().OK, kFiles);
}

} // namespace
