/*
 * Each posted notice is stored under one mutex, both as the notice and as a DescribeNotice line,
 * and condition-variable waiters are woken. An optional hook runs before recording, outside the
 * lock, so it may call the sink's own methods without deadlocking. Readers get copies, so tests
 * can inspect while the worker keeps posting.
 */
#include "support/fakesink.h"

#include <algorithm>

#include "core/engine/pathintake.h"

namespace dorvane::test {

std::string DescribeNotice(const THashingNotice& n) {
    const std::string file = n.File ? n.File->FileName() : std::string("<none>");
    switch (n.Kind) {
    case heThreadStarted:
        return "ThreadStarted";
    case heError:
        return "Error " + n.Text;
    case heFileStarted:
        return "FileStarted " + file;
    case heFileFinished:
        return "FileFinished " + file;
    case heFileInfo:
        return "FileInfo " + file;
    case heProgress:
        return "Progress " + std::to_string(n.Number);
    case heFileCancelled:
        return "Cancelled " + n.Text;
    case heBusy:
        return "Busy";
    case heIdle:
        // A nonzero Number selects the cancelled or skipped form.
        return n.Number ? "Idle cancelled" : "Idle";
    case heFileEnded:
        return n.Number ? "Ended skipped" : "Ended";
    case hePathNotTaken:
        return "NotTaken " + (n.Report ? n.Report->Path : std::string("<none>"));
    case heDigestReady:
        return "DigestReady " + HashTypeToName(n.Type) + " " + n.Text;
    case heDigestProgress:
        return "DigestProgress " + HashTypeToName(n.Type) + " " + std::to_string(n.Number);
    }
    // Reached only for a Kind outside the listed cases; the raw value is shown.
    return "Unknown " + std::to_string(static_cast<int>(n.Kind));
}

void FakeSink::Post(THashingNotice notice) {
    // The hook is copied under the lock and called without it; its notice is not yet counted by
    // Count or WaitFor.
    Hook hook;
    {
        std::lock_guard lock(m_lock);
        hook = m_hook;
    }
    if (hook)
        hook(notice);
    {
        std::lock_guard lock(m_lock);
        m_trace.push_back(DescribeNotice(notice));
        // The trace line is built first because it reads File.
        if (!m_keepRecords)
            notice.File.reset();
        m_notices.push_back(std::move(notice));
    }
    // Notified after unlocking; waiters recheck the predicate themselves.
    m_arrived.notify_all();
}

void FakeSink::SetHook(Hook hook) {
    std::lock_guard lock(m_lock);
    m_hook = std::move(hook);
}

void FakeSink::SetKeepRecords(bool keep) {
    std::lock_guard lock(m_lock);
    m_keepRecords = keep;
}

std::vector<THashingNotice> FakeSink::Notices() const {
    std::lock_guard lock(m_lock);
    return m_notices;
}

std::vector<std::string> FakeSink::Trace() const {
    std::lock_guard lock(m_lock);
    return m_trace;
}

int FakeSink::Count(THashingEvent kind) const {
    std::lock_guard lock(m_lock);
    return static_cast<int>(std::count_if(m_notices.begin(), m_notices.end(),
                                          [kind](const THashingNotice& n) { return n.Kind == kind; }));
}

// Counts every notice received so far, including ones before the call, so a kind that already
// arrived returns true at once.
bool FakeSink::WaitFor(THashingEvent kind, int count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_lock);
    return m_arrived.wait_for(lock, timeout, [&] {
        return std::count_if(m_notices.begin(), m_notices.end(),
                             [kind](const THashingNotice& n) { return n.Kind == kind; }) >= count;
    });
}

} // namespace dorvane::test
