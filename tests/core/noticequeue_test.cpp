#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/noticequeue.h"

using namespace dorvane;

namespace {

THashingNotice Progress(int percent) {
    THashingNotice n;
    n.Kind = heProgress;
    n.Number = percent;
    return n;
}

// A burst from another thread arrives whole and in order, however the
// receiver's takes fall between the posts, and wakes the receiver once per
// batch rather than once per notice.
TEST(NoticeQueue, BurstArrivesWholeInOrderWithOneWakePerBatch) {
    std::atomic<int> wakes{0};
    TNoticeQueue queue([&] { ++wakes; });
    constexpr int kCount = 20000;
    std::thread worker([&] {
        for (int i = 0; i < kCount; ++i)
            queue.Post(Progress(i));
    });
    std::vector<THashingNotice> taken;
    int batches = 0;
    while (static_cast<int>(taken.size()) < kCount) {
        if (queue.WaitAndTakeAll(taken, std::chrono::seconds(10)) > 0)
            ++batches;
        else
            break;
    }
    worker.join();
    ASSERT_EQ(taken.size(), static_cast<size_t>(kCount));
    for (int i = 0; i < kCount; ++i)
        ASSERT_EQ(taken[static_cast<size_t>(i)].Number, i);
    EXPECT_TRUE(queue.Empty());
    // Every batch taken began with exactly one wake-up.
    EXPECT_EQ(wakes.load(), batches);
}

TEST(NoticeQueue, TakeAllAppendsAndWaitTimesOutWhenEmpty) {
    TNoticeQueue queue;
    std::vector<THashingNotice> out{Progress(7)};
    EXPECT_EQ(queue.WaitAndTakeAll(out, std::chrono::milliseconds(1)), 0u);
    queue.Post(Progress(8));
    queue.Post(Progress(9));
    EXPECT_EQ(queue.TakeAll(out), 2u);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].Number, 7);
    EXPECT_EQ(out[1].Number, 8);
    EXPECT_EQ(out[2].Number, 9);
    EXPECT_EQ(queue.TakeAll(out), 0u);
}

} // namespace
