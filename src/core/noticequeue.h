#pragma once
// Hands the worker's notices to a receiver in batches.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

#include "core/hashingthread.h"

namespace dorvane {

/// Collects the worker's notices in the order posted; the receiver takes all
/// that are waiting at once. Posting costs a lock and an append, so a worker
/// that finishes thousands of small files a second never floods the receiver:
/// OnFirst runs (on the posting thread) only when a notice arrives at an empty
/// queue, once per batch instead of once per notice.
class TNoticeQueue : public INoticeSink {
public:
    explicit TNoticeQueue(std::function<void()> onFirst = {});

    void Post(THashingNotice notice) override;
    /// Appends every waiting notice to out, oldest first; returns how many.
    size_t TakeAll(std::vector<THashingNotice>& out);
    /// Waits up to timeout for a notice, then takes all that are waiting.
    size_t WaitAndTakeAll(std::vector<THashingNotice>& out, std::chrono::milliseconds timeout);
    bool Empty() const;

private:
    mutable std::mutex m_lock;
    std::condition_variable m_posted;
    std::vector<THashingNotice> m_notices;
    std::function<void()> m_onFirst;
};

} // namespace dorvane
