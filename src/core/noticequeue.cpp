#include "core/noticequeue.h"

#include <iterator>
#include <utility>

namespace dorvane {

TNoticeQueue::TNoticeQueue(std::function<void()> onFirst) : m_onFirst(std::move(onFirst)) {}

void TNoticeQueue::Post(THashingNotice notice) {
    bool first = false;
    {
        std::lock_guard lock(m_lock);
        first = m_notices.empty();
        m_notices.push_back(std::move(notice));
    }
    // A receiver that has not yet taken the earlier notices will take this one
    // with them; only the first of a batch needs to wake it.
    if (first) {
        m_posted.notify_one();
        if (m_onFirst)
            m_onFirst();
    }
}

size_t TNoticeQueue::TakeAll(std::vector<THashingNotice>& out) {
    std::lock_guard lock(m_lock);
    const size_t count = m_notices.size();
    if (out.empty()) {
        out.swap(m_notices);
    } else {
        out.insert(out.end(), std::make_move_iterator(m_notices.begin()), std::make_move_iterator(m_notices.end()));
        m_notices.clear();
    }
    return count;
}

size_t TNoticeQueue::WaitAndTakeAll(std::vector<THashingNotice>& out, std::chrono::milliseconds timeout) {
    {
        std::unique_lock lock(m_lock);
        if (!m_posted.wait_for(lock, timeout, [this] { return !m_notices.empty(); }))
            return 0;
    }
    return TakeAll(out);
}

bool TNoticeQueue::Empty() const {
    std::lock_guard lock(m_lock);
    return m_notices.empty();
}

} // namespace dorvane
