#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "core/engine/noticequeue.h"

using namespace dorvane;

namespace {

THashingNotice Progress(int percent) {
    THashingNotice n;
    n.Kind = heProgress;
    n.Number = percent;
    return n;
}

THashingNotice Idle() {
    THashingNotice n;
    n.Kind = heIdle;
    return n;
}

std::vector<int> Numbers(const std::vector<THashingNotice>& notices) {
    std::vector<int> numbers;
    for (const THashingNotice& n : notices)
        numbers.push_back(n.Kind == heIdle ? -1 : n.Number);
    return numbers;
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

// A receiver that gathers takes the first batch at once; a later one takes what
// is posted while it gathers, and an idle notice or Wake ends the gathering: the
// gathering time here is an hour, the guard only against a test that hangs.
TEST(NoticeQueue, GatheringEndsAtIdleOrWake) {
    using namespace std::chrono_literals;
    TNoticeQueue queue;
    std::vector<THashingNotice> out;
    queue.Post(Progress(1));
    EXPECT_EQ(queue.WaitAndTakeAll(out, 1h, 1h), 1u);
    EXPECT_EQ(Numbers(out), std::vector<int>{1});

    auto gathered = std::async(std::launch::async, [&] {
        std::vector<THashingNotice> batch;
        queue.WaitAndTakeAll(batch, 1h, 1h);
        return batch;
    });
    queue.Post(Progress(2));
    queue.Post(Progress(3));
    queue.Post(Idle());
    ASSERT_EQ(gathered.wait_for(30s), std::future_status::ready)
        << "the idle notice did not end the gathering";
    EXPECT_EQ(Numbers(gathered.get()), (std::vector<int>{2, 3, -1}));

    gathered = std::async(std::launch::async, [&] {
        std::vector<THashingNotice> batch;
        queue.WaitAndTakeAll(batch, 1h, 1h);
        return batch;
    });
    queue.Post(Progress(4));
    queue.Wake();
    ASSERT_EQ(gathered.wait_for(30s), std::future_status::ready) << "Wake did not end the gathering";
    EXPECT_EQ(Numbers(gathered.get()), std::vector<int>{4});

    // Woken with nothing posted: the wait ends with nothing taken.
    queue.Wake();
    out.clear();
    EXPECT_EQ(queue.WaitAndTakeAll(out, 1h, 1h), 0u);
    EXPECT_TRUE(out.empty());
}

} // namespace
