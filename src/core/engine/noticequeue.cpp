#include "core/engine/noticequeue.h"

#include <iterator>
#include <utility>

namespace dorvane {

TNoticeQueue::TNoticeQueue(std::function<void()> onFirst) : m_onFirst(std::move(onFirst)) {}

void TNoticeQueue::Post(THashingNotice notice) {
    bool first = false;
    bool idle = false;
    {
        std::lock_guard lock(m_lock);
        first = m_notices.empty();
        idle = notice.Kind == heIdle;
        m_idlePosted = m_idlePosted || idle;
        m_notices.push_back(std::move(notice));
    }
    // A receiver that has not yet taken the earlier notices will take this one
    // with them; only the first of a batch needs to wake it, and an idle notice
    // to end a gathering.
    if (first || idle)
        m_posted.notify_one();
    if (first && m_onFirst)
        m_onFirst();
}

size_t TNoticeQueue::TakeAll(std::vector<THashingNotice>& out) {
    std::lock_guard lock(m_lock);
    return takeLocked(out);
}

size_t TNoticeQueue::takeLocked(std::vector<THashingNotice>& out) {
    m_woken = false;
    m_idlePosted = false;
    m_lastTake = std::chrono::steady_clock::now();
    const size_t count = m_notices.size();
    if (out.empty()) {
        out.swap(m_notices);
    } else {
        out.insert(out.end(), std::make_move_iterator(m_notices.begin()),
                   std::make_move_iterator(m_notices.end()));
        m_notices.clear();
    }
    return count;
}

size_t TNoticeQueue::WaitAndTakeAll(std::vector<THashingNotice>& out, std::chrono::milliseconds timeout) {
    return WaitAndTakeAll(out, timeout, std::chrono::microseconds(0));
}

size_t TNoticeQueue::WaitAndTakeAll(std::vector<THashingNotice>& out, std::chrono::milliseconds timeout,
                                    std::chrono::microseconds gather) {
    std::unique_lock lock(m_lock);
    if (!m_posted.wait_for(lock, timeout, [this] { return !m_notices.empty() || m_woken; }))
        return 0;
    // Posts in between wake no one: each is the second or later of its batch.
    // The first batch is taken at once.
    if (m_lastTake != std::chrono::steady_clock::time_point::min())
        m_posted.wait_until(lock, m_lastTake + gather, [this] { return m_idlePosted || m_woken; });
    return takeLocked(out);
}

void TNoticeQueue::Wake() {
    {
        std::lock_guard lock(m_lock);
        m_woken = true;
    }
    m_posted.notify_one();
}

bool TNoticeQueue::Empty() const {
    std::lock_guard lock(m_lock);
    return m_notices.empty();
}

} // namespace dorvane
