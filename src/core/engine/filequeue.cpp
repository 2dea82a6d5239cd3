/*
 * Holds queued files as a vector of owners, in order of first arrival, each with its own
 * first-in-first-out deque, all under one mutex, and hands them out round robin. Push appends to
 * the owner's deque, adding the owner at the end if it is new, then signals waiters. Pop takes the
 * front of the owner at m_turn, then moves the turn on, or erases the emptied owner so the next
 * one slides into its slot. Both waits use the condition variable that Push and Wake signal.
 */
#include "core/engine/filequeue.h"

#include <algorithm>
#include <atomic>

namespace dorvane {

void TFileQueue::Clear() {
    std::lock_guard lock(m_lock);
    m_owners.clear();
    m_turn = 0;
    m_count = 0;
}

TQueueOwner NewQueueOwner() {
    // Pre-increment from 0, so the first owner handed out is 1 and 0 stays free for names queued
    // without a check run.
    static std::atomic<TQueueOwner> last{0};
    return ++last;
}

size_t TFileQueue::RemoveOwnedBy(TQueueOwner owner) {
    std::lock_guard lock(m_lock);
    for (size_t i = 0; i < m_owners.size(); ++i) {
        if (m_owners[i].Owner != owner)
            continue;
        const size_t removed = m_owners[i].Names.size();
        m_owners.erase(m_owners.begin() + static_cast<std::ptrdiff_t>(i));
        // The turn stays with the owner that had it.
        if (m_turn > i)
            --m_turn;
        // Removing the last owner while the turn pointed at it wraps the turn to the first.
        if (m_turn >= m_owners.size())
            m_turn = 0;
        m_count -= removed;
        return removed;
    }
    return 0;
}

int TFileQueue::Count() const {
    std::lock_guard lock(m_lock);
    return static_cast<int>(m_count);
}

int TFileQueue::CountOwnedBy(TQueueOwner owner) const {
    std::lock_guard lock(m_lock);
    for (const TOwnerNames& names : m_owners)
        if (names.Owner == owner)
            return static_cast<int>(names.Names.size());
    return 0;
}

void TFileQueue::Push(const std::string& name) {
    Push(TQueuedFile{name, std::nullopt, TFileSource::Path});
}

void TFileQueue::Push(const std::string& name, THashTypes types) {
    Push(TQueuedFile{name, types, TFileSource::Path});
}

void TFileQueue::Push(TQueuedFile file) {
    {
        std::lock_guard lock(m_lock);
        auto names = std::find_if(m_owners.begin(), m_owners.end(),
                                  [&](const TOwnerNames& n) { return n.Owner == file.Owner; });
        if (names == m_owners.end()) {
            m_owners.push_back(TOwnerNames{file.Owner, {}});
            names = m_owners.end() - 1;
        }
        names->Names.push_back(std::move(file));
        ++m_count;
    }
    m_pushed.notify_all();
}

bool TFileQueue::Pop(std::string& name) {
    std::optional<THashTypes> types;
    return Pop(name, types);
}

bool TFileQueue::Pop(std::string& name, std::optional<THashTypes>& types) {
    TQueuedFile file;
    const bool popped = Pop(file);
    // On an empty queue file was reset, so name comes back empty and types none.
    name = std::move(file.Name);
    types = file.Types;
    return popped;
}

bool TFileQueue::Pop(TQueuedFile& file) {
    std::lock_guard lock(m_lock);
    if (m_owners.empty()) {
        file = TQueuedFile{};
        return false;
    }
    // Erasing the last owner at the turn leaves m_turn one past the end; it wraps here.
    if (m_turn >= m_owners.size())
        m_turn = 0;
    TOwnerNames& names = m_owners[m_turn];
    file = std::move(names.Names.front());
    names.Names.pop_front();
    --m_count;
    if (names.Names.empty())
        m_owners.erase(m_owners.begin() + static_cast<std::ptrdiff_t>(m_turn)); // the next owner moves up
    else
        ++m_turn;
    return true;
}

void TFileQueue::WaitForWork(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_lock);
    m_pushed.wait_for(lock, timeout, [this] { return m_woken || m_count > 0; });
    // Reset whether woken, fed or timed out, so a pending Wake ends one wait only.
    m_woken = false;
}

void TFileQueue::WaitForWake(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_lock);
    m_pushed.wait_for(lock, timeout, [this] { return m_woken; });
    m_woken = false;
}

void TFileQueue::Wake() {
    {
        std::lock_guard lock(m_lock);
        m_woken = true;
    }
    m_pushed.notify_all();
}

} // namespace dorvane
