#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <thread>

#include "core/engine/pathintake.h"
#include "support/privileges.h"
#include "support/tempdir.h"

using namespace dorvane;
using dorvane::test::RunWithoutPrivileges;
using dorvane::test::TempDir;
using namespace std::chrono_literals;

namespace {

std::vector<std::string> Drain(TFileQueue& queue) {
    std::vector<std::string> names;
    std::string name;
    while (queue.Pop(name))
        names.push_back(name);
    return names;
}

// Collects the intake's reports, which arrive on its own thread.
struct TReports {
    std::mutex Lock;
    std::vector<TIntakeReport> Items;
    void Add(const TIntakeReport& r) {
        std::lock_guard lock(Lock);
        Items.push_back(r);
    }
};

TEST(PathIntake, MixedBatchKeepsItsOrderAcrossBatches) {
    TempDir dir;
    const std::string a = dir.write("a.txt", "1");
    const std::string inFolder = dir.write("folder/x", "2");
    const std::string deeper = dir.write("folder/sub/y", "3");
    const std::string b = dir.write("b.txt", "4");
    const std::string c = dir.write("c.txt", "5");
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);

    TFileQueue queue;
    TPathIntake intake(queue);
    TReports reports;
    intake.SetOnReport([&](const TIntakeReport& r) { reports.Add(r); });
    intake.Add({a, dir.file("folder"), dir.file("missing"), b, dir.file("fifo")});
    intake.Add({c});
    ASSERT_TRUE(intake.WaitIdle(10s));

    // A folder's files come where the folder stood; a pipe is queued for the
    // worker to refuse, as when a walk finds one; a missing path is reported.
    EXPECT_EQ(Drain(queue), (std::vector<std::string>{a, inFolder, deeper, b, dir.file("fifo"), c}));
    EXPECT_EQ(intake.Queued(), 6);
    ASSERT_EQ(reports.Items.size(), 1u);
    EXPECT_EQ(reports.Items[0].Kind, TIntakeReport::irNotFound);
    EXPECT_EQ(reports.Items[0].Path, dir.file("missing"));
    EXPECT_EQ(reports.Items[0].Reason, "No such file or directory");
    EXPECT_EQ(reports.Items[0].QueuedBefore, 3); // a and the folder's two files
    EXPECT_FALSE(intake.Busy());
}

TEST(PathIntake, NamesAreBytesNotText) {
    TempDir dir;
    const std::string latin1 = dir.write("caf\xe9.txt", "1"); // not valid UTF-8
    TFileQueue queue;
    TPathIntake intake(queue);
    intake.Add({dir.path().string(), latin1});
    ASSERT_TRUE(intake.WaitIdle(10s));
    EXPECT_EQ(Drain(queue), (std::vector<std::string>{latin1, latin1}));
}

TEST(PathIntake, UnreadableFolderIsReportedWithTheReasonAndTheRestIsTaken) {
    TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    const std::string before = dir.write("a", "1");
    dir.write("closed/g", "3");
    ASSERT_EQ(::chmod(dir.file("closed").c_str(), 0), 0);
    const std::string after = dir.write("z/f", "2");
    // As an ordinary user: root lists any folder.
    EXPECT_TRUE(RunWithoutPrivileges([&] {
        TFileQueue queue;
        TPathIntake intake(queue);
        TReports reports;
        intake.SetOnReport([&](const TIntakeReport& r) { reports.Add(r); });
        intake.Add({dir.path().string()});
        EXPECT_TRUE(intake.WaitIdle(10s));

        std::vector<std::string> queued = Drain(queue);
        std::sort(queued.begin(), queued.end());
        EXPECT_EQ(queued, (std::vector<std::string>{before, after}));
        EXPECT_EQ(reports.Items.size(), 1u);
        if (reports.Items.size() == 1) {
            EXPECT_EQ(reports.Items[0].Kind, TIntakeReport::irFolderUnreadable);
            EXPECT_EQ(reports.Items[0].Path, dir.file("closed"));
            EXPECT_EQ(reports.Items[0].Reason, "Permission denied");
        }
        return true;
    }));
}

TEST(PathIntake, CancelDropsWaitingPathsAndNothingArrivesAfterIt) {
    TempDir dir;
    for (int i = 0; i < 400; ++i)
        dir.write("big/" + std::to_string(i % 20) + "/" + std::to_string(i), "");
    const std::string after = dir.write("after.txt", "1");

    // Cancelled from the report of the first path: the paths behind it were
    // waiting and are dropped.
    {
        TFileQueue queue;
        TPathIntake intake(queue);
        intake.SetOnReport([&](const TIntakeReport&) { intake.Cancel(); });
        intake.Add({dir.file("missing"), dir.file("big"), after});
        ASSERT_TRUE(intake.WaitIdle(10s));
        EXPECT_EQ(queue.Count(), 0);
        // The intake takes new work after a cancel.
        intake.Add({after});
        ASSERT_TRUE(intake.WaitIdle(10s));
        EXPECT_EQ(Drain(queue), std::vector<std::string>{after});
    }

    // Cancelled in the middle of a walk (from the report of a folder inside
    // it): from the moment Cancel returns nothing more reaches the queue, the
    // path behind the folder never arrives, and the intake turns idle once.
    // (As an ordinary user, who cannot list the folder that brings the report.)
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    dir.write("big/closed/g", "");
    ASSERT_EQ(::chmod(dir.file("big/closed").c_str(), 0), 0);
    EXPECT_TRUE(RunWithoutPrivileges([&] {
        TFileQueue queue;
        auto intake = std::make_unique<TPathIntake>(queue);
        int atCancel = -1;
        std::atomic<int> idles{0};
        intake->SetOnReport([&](const TIntakeReport& r) {
            EXPECT_EQ(r.Kind, TIntakeReport::irFolderUnreadable);
            intake->Cancel();
            atCancel = queue.Count();
        });
        intake->SetOnIdle([&] { ++idles; });
        intake->Add({dir.file("big"), after});
        EXPECT_TRUE(intake->WaitIdle(10s));
        EXPECT_EQ(intake->Queued(), atCancel);
        intake.reset(); // its thread has finished every call by now
        EXPECT_GE(atCancel, 0);
        EXPECT_EQ(queue.Count(), atCancel);
        const std::vector<std::string> queued = Drain(queue);
        EXPECT_EQ(std::count(queued.begin(), queued.end(), after), 0);
        EXPECT_EQ(idles.load(), 1);
        return true;
    }));
}

std::vector<TQueuedFile> DrainFiles(TFileQueue& queue) {
    std::vector<TQueuedFile> files;
    TQueuedFile file;
    while (queue.Pop(file))
        files.push_back(file);
    return files;
}

// With a bound the intake stops that many files ahead of a receiver that is not through
// with them, goes on as it is, and queues everything in the same order as without one.
TEST(PathIntake, ABoundKeepsTheIntakeThatFarAheadOfTheReceiver) {
    TempDir dir;
    for (int i = 0; i < 150; ++i)
        dir.write("tree/" + std::to_string(i % 4) + "/" + std::to_string(i), "");
    const std::string tree = dir.file("tree");
    TFileQueue unboundQueue;
    TPathIntake unbound(unboundQueue);
    unbound.Add({tree});
    ASSERT_TRUE(unbound.WaitIdle(10s));
    const std::vector<std::string> all = Drain(unboundQueue);
    ASSERT_EQ(all.size(), 150u);

    constexpr int64_t kBound = 16;
    TFileQueue queue;
    TPathIntake intake(queue, TIntakeOptions{kBound, false, false});
    intake.Add({tree});
    // The bound is reached, and the intake waits there (it never turns idle by itself).
    for (int i = 0; i < 1000 && intake.Queued() < kBound; ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_FALSE(intake.WaitIdle(100ms));
    EXPECT_EQ(intake.Queued(), kBound);

    // The receiver takes one file at a time and is through with it at once.
    std::vector<std::string> received;
    int64_t done = 0;
    while (done < 150) {
        std::string name;
        if (!queue.Pop(name)) {
            queue.WaitForWork(10s);
            continue;
        }
        received.push_back(name);
        ASSERT_LE(intake.Queued() - done, kBound);
        intake.Done();
        ++done;
    }
    EXPECT_TRUE(intake.WaitIdle(10s));
    EXPECT_EQ(received, all);

    // Cancelled while it waits for room: it drops the file it holds and turns idle.
    TFileQueue cancelQueue;
    TPathIntake cancelled(cancelQueue, TIntakeOptions{4, false, false});
    cancelled.Add({tree, dir.file("after")});
    for (int i = 0; i < 1000 && cancelled.Queued() < 4; ++i)
        std::this_thread::sleep_for(10ms);
    cancelled.Cancel();
    ASSERT_TRUE(cancelled.WaitIdle(10s));
    EXPECT_EQ(cancelQueue.Count(), 4);
}

// On a command line, "-" is standard input and a path given is read whatever it is; the
// files a walk finds are file paths, less those the filter leaves out.
TEST(PathIntake, CommandLinePathsAndTheFilter) {
    TempDir dir;
    const std::string given = dir.write("given.txt", "1");
    const std::string kept = dir.write("folder/kept", "2");
    dir.write("folder/left out", "3");
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    TFileQueue queue;
    TPathIntake intake(queue, TIntakeOptions{0, true, true});
    intake.SetFileFilter([](const std::string& path) { return path.find("left out") == std::string::npos; });
    intake.Add({given, "-", dir.file("folder"), dir.file("fifo")});
    ASSERT_TRUE(intake.WaitIdle(10s));

    const std::vector<TQueuedFile> files = DrainFiles(queue);
    ASSERT_EQ(files.size(), 4u);
    const std::pair<std::string, TFileSource> expected[] = {
        {given, TFileSource::NamedPath},
        {"-", TFileSource::StandardInput},
        {kept, TFileSource::Path},
        {dir.file("fifo"), TFileSource::NamedPath},
    };
    for (size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(files[i].Name, expected[i].first);
        EXPECT_EQ(files[i].Source, expected[i].second) << files[i].Name;
        EXPECT_FALSE(files[i].Types.has_value());
    }

    // Without those options "-" is a file name like any other.
    TPathIntake window(queue);
    TReports reports;
    window.SetOnReport([&](const TIntakeReport& r) { reports.Add(r); });
    window.Add({"-"});
    ASSERT_TRUE(window.WaitIdle(10s));
    EXPECT_EQ(queue.Count(), 0);
    ASSERT_EQ(reports.Items.size(), 1u);
    EXPECT_EQ(reports.Items[0].Kind, TIntakeReport::irNotFound);
}

} // namespace
