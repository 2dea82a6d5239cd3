#include "core/engine/hashjob.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/fakesink.h"
#include "support/tempdir.h"

using namespace dorvane;
using dorvane::test::DescribeNotice;
using dorvane::test::TempDir;
using Trace = std::vector<std::string>;

namespace {

constexpr auto kPatience = std::chrono::seconds(30);

// Takes a client's notices until until() holds for one of them (that one included).
class Receiver {
public:
    explicit Receiver(TJobClient& client) : m_client(client) {}

    /// Takes notices until one satisfies until; false when none did in time.
    bool TakeUntil(const std::function<bool(const THashingNotice&)>& until) {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (std::chrono::steady_clock::now() < deadline) {
            while (m_next < m_batch.size()) {
                const THashingNotice& notice = m_batch[m_next++];
                Notices.push_back(notice);
                Lines.push_back(DescribeNotice(notice));
                if (until(notice))
                    return true;
            }
            m_batch.clear();
            m_next = 0;
            m_client.WaitAndTakeNotices(m_batch, std::chrono::milliseconds(50));
        }
        return false;
    }
    bool TakeUntilIdle() {
        return TakeUntil([](const THashingNotice& n) { return n.Kind == heIdle; });
    }
    int Count(THashingEvent kind) const {
        int n = 0;
        for (const THashingNotice& notice : Notices)
            n += notice.Kind == kind ? 1 : 0;
        return n;
    }
    /// The record of the index-th heFileFinished.
    const THashFile& Finished(int index) const {
        for (const THashingNotice& notice : Notices)
            if (notice.Kind == heFileFinished && index-- == 0)
                return *notice.File;
        throw std::out_of_range("no such finished file");
    }
    /// The trace without the progress notices, whose number depends on the pieces.
    Trace Steps() const {
        Trace steps;
        for (const std::string& line : Lines)
            if (line.rfind("Progress", 0) != 0)
                steps.push_back(line);
        return steps;
    }

    std::vector<THashingNotice> Notices;
    Trace Lines;

private:
    TJobClient& m_client;
    std::vector<THashingNotice> m_batch;
    size_t m_next = 0;
};

// A file of that size that takes no room: reading it costs only the hashing.
std::string SparseFile(const TempDir& dir, const std::string& name, int64_t size) {
    const std::string path = dir.file(name);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
    return path;
}

bool IsProgressOf(const THashingNotice& n, int above) {
    return n.Kind == heProgress && n.Number > above;
}

// Every notice a client gets is about its own files, in the worker's order,
// framed by its own busy and idle, with heFileEnded after each file.
TEST(HashJob, EachClientGetsItsOwnNoticesFramedByItsOwnState) {
    TempDir dir;
    const std::string a = dir.write("a.txt", "abc"), b = dir.write("b.txt", "abd");
    const std::string c = dir.write("c.txt", "x");
    THashJob job;
    // A third client's file holds the worker while the others queue theirs.
    auto blocker = job.NewClient();
    blocker->SetHashTypes({htCRC32});
    blocker->QueueFile(SparseFile(dir, "blocker", int64_t{256} << 20));
    auto first = job.NewClient();
    auto second = job.NewClient();
    first->SetHashTypes({htMD5});
    second->SetHashTypes({htCRC32});
    first->QueueFile(a);
    second->QueueFile(c);
    first->QueueFile(b);

    Receiver one(*first), two(*second);
    ASSERT_TRUE(one.TakeUntilIdle());
    ASSERT_TRUE(two.TakeUntilIdle());
    EXPECT_EQ(one.Steps(),
              (Trace{"Busy", "FileStarted " + a, "FileInfo " + a, "FileFinished " + a, "Ended",
                     "FileStarted " + b, "FileInfo " + b, "FileFinished " + b, "Ended", "Idle"}));
    EXPECT_EQ(two.Steps(),
              (Trace{"Busy", "FileStarted " + c, "FileInfo " + c, "FileFinished " + c, "Ended", "Idle"}));
    // Each file was hashed for its own client's types.
    EXPECT_EQ(one.Finished(0).Hashes().Types(), THashTypes({htMD5}));
    EXPECT_EQ(two.Finished(0).Hashes().Types(), THashTypes({htCRC32}));
    for (const THashingNotice& n : one.Notices)
        EXPECT_EQ(n.Owner, first->Owner()) << DescribeNotice(n);
    const TJobState state = first->State();
    EXPECT_EQ(state.Queued, 2);
    EXPECT_EQ(state.Started, 2);
    EXPECT_EQ(state.Ended, 2);
    EXPECT_FALSE(state.Active());
}

// The cancel of one client stops only its own files: the file another client
// has the worker read goes on, and so do that client's waiting files.
TEST(HashJob, CancelAndSkipTouchOnlyTheirOwnFiles) {
    TempDir dir;
    THashJob job;
    auto check = job.NewClient();
    auto window = job.NewClient();
    check->SetHashTypes({htCRC32});
    window->SetHashTypes({htCRC32});
    // Large enough that it is still being read when the others act.
    const std::string big = SparseFile(dir, "big16.zero", int64_t{16} << 30);
    check->QueueFile(big);
    const std::string small = dir.write("small.txt", "abc");
    check->QueueFile(small);
    for (int i = 0; i < 3; ++i)
        window->QueueFile(dir.write("w" + std::to_string(i), "w"));

    Receiver checkNotices(*check), windowNotices(*window);
    ASSERT_TRUE(checkNotices.TakeUntil([](const THashingNotice& n) { return IsProgressOf(n, 0); }));
    window->Skip(); // the file being read is none of the window's
    window->Cancel();
    ASSERT_TRUE(windowNotices.TakeUntilIdle());
    EXPECT_EQ(windowNotices.Notices.back().Number, 1); // its work ended cancelled
    EXPECT_EQ(window->State().Queued, window->State().Ended);

    // The big file is still being read: more progress comes, then the check skips it.
    const int before = checkNotices.Notices.back().Number;
    ASSERT_TRUE(checkNotices.TakeUntil([&](const THashingNotice& n) { return IsProgressOf(n, before); }));
    check->Skip();
    ASSERT_TRUE(checkNotices.TakeUntilIdle());
    EXPECT_EQ(checkNotices.Count(heFileCancelled), 1);
    // Its next file was read as usual after the skipped one; the skip of a file
    // before the last does not make the whole work cancelled.
    EXPECT_EQ(checkNotices.Count(heFileFinished), 1);
    EXPECT_EQ(checkNotices.Notices.back().Number, 0);
    const Trace steps = checkNotices.Steps();
    EXPECT_NE(std::find(steps.begin(), steps.end(), "Ended skipped"), steps.end());
}

// The paths an intake cannot take are told in the order of the paths: after
// the files before them have ended, before the files after them begin.
TEST(HashJob, IntakeReportsComeInTheOrderOfThePaths) {
    TempDir dir;
    const std::string a = dir.write("a", "a"), b = dir.write("b", "b");
    const std::string gone = dir.file("gone");
    THashJob job;
    auto client = job.NewClient();
    client->SetHashTypes({htCRC32});
    client->AddPaths({a, gone, b});
    Receiver receiver(*client);
    ASSERT_TRUE(receiver.TakeUntilIdle());
    EXPECT_EQ(receiver.Steps(), (Trace{"Busy", "FileStarted " + a, "FileInfo " + a, "FileFinished " + a,
                                       "Ended", "NotTaken " + gone, "FileStarted " + b, "FileInfo " + b,
                                       "FileFinished " + b, "Ended", "Idle"}));
    const THashingNotice& report =
        *std::find_if(receiver.Notices.begin(), receiver.Notices.end(),
                      [](const THashingNotice& n) { return n.Kind == hePathNotTaken; });
    EXPECT_EQ(report.Report->Kind, TIntakeReport::irNotFound);
    EXPECT_FALSE(report.Report->Reason.empty());

    // Only missing paths: the work still begins and ends.
    Receiver again(*client);
    client->AddPaths({gone});
    ASSERT_TRUE(again.TakeUntilIdle());
    EXPECT_EQ(again.Steps(), (Trace{"Busy", "NotTaken " + gone, "Idle"}));
}

// A client is busy while its intake walks, even before the walk has found a file.
TEST(HashJob, WalkingCountsAsWork) {
    TempDir dir;
    for (int i = 0; i < 50; ++i)
        dir.write("tree/d" + std::to_string(i % 5) + "/f" + std::to_string(i), "x");
    THashJob job;
    auto client = job.NewClient();
    client->SetHashTypes({htCRC32});
    client->AddPaths({dir.file("tree")});
    client->AddPaths({dir.file("tree/d0")});
    Receiver receiver(*client);
    ASSERT_TRUE(receiver.TakeUntilIdle());
    EXPECT_EQ(receiver.Count(heFileFinished), 60);
    EXPECT_EQ(receiver.Count(heBusy), 1);
    EXPECT_EQ(receiver.Count(heIdle), 1);
    EXPECT_FALSE(client->State().Walking);
}

// A client that goes away takes its waiting files with it; nothing more
// reaches it, and the others go on.
TEST(HashJob, AClientGoneTakesItsFilesWithIt) {
    TempDir dir;
    THashJob job;
    auto other = job.NewClient();
    other->SetHashTypes({htCRC32});
    {
        auto gone = job.NewClient();
        gone->SetHashTypes({htCRC32});
        gone->QueueFile(SparseFile(dir, "big", int64_t{16} << 30));
        for (int i = 0; i < 100; ++i)
            gone->QueueFile(dir.write("g" + std::to_string(i), "g"));
    }
    other->QueueFile(dir.write("mine", "m"));
    Receiver receiver(*other);
    ASSERT_TRUE(receiver.TakeUntilIdle());
    EXPECT_EQ(receiver.Count(heFileFinished), 1);
}

} // namespace
