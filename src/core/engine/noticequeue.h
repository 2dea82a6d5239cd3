#pragma once
// Hands the worker's notices to a receiver in batches.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

#include "core/engine/hashingthread.h"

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
    /// Waits up to timeout for a notice (or Wake), then takes all that are waiting.
    size_t WaitAndTakeAll(std::vector<THashingNotice>& out, std::chrono::milliseconds timeout);
    /// As above, but once a notice is there, lets more gather until gather has passed since the
    /// previous take: a receiver on a thread of its own then takes the notices of files that
    /// take microseconds each in batches instead of waking for each. An idle notice (the worker
    /// has nothing left to do, so nothing more follows soon) or Wake ends the gathering at once.
    size_t WaitAndTakeAll(std::vector<THashingNotice>& out, std::chrono::milliseconds timeout,
                          std::chrono::microseconds gather);
    /// Ends the current or next wait of WaitAndTakeAll at once, for a receiver that also waits
    /// for something else than the worker's notices.
    void Wake();
    bool Empty() const;

private:
    size_t takeLocked(std::vector<THashingNotice>& out);

    mutable std::mutex m_lock;
    std::condition_variable m_posted;
    std::vector<THashingNotice> m_notices;
    std::function<void()> m_onFirst;
    bool m_woken = false;      // Wake was called since the last take
    bool m_idlePosted = false; // an idle notice is among those waiting
    std::chrono::steady_clock::time_point m_lastTake = std::chrono::steady_clock::time_point::min();
};

} // namespace dorvane
