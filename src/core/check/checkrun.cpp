#include "core/check/checkrun.h"

#include <sys/stat.h>

#include <cerrno>

namespace dorvane {

const TMessageText sCheckFileSkipped{"ucheckrun", "sfileskipped", "The file was skipped"};

void TCheckRun::Queue(TFileQueue& queue, size_t ahead) {
    m_queue = &queue;
    m_ahead = ahead;
    m_clears = queue.Clears();
    feed();
}

bool TCheckRun::Cancel() {
    m_cancelled = true;
    // The names taken back are the last ones queued: the queue is first in, first out.
    if (m_queue)
        m_queued -= m_queue->RemoveOwnedBy(m_owner);
    return InFlight();
}

bool TCheckRun::Idle() {
    // An idle worker has read everything queued. Items that are neither settled
    // nor being read were dropped with the queue (Cancel elsewhere), unless it
    // was not cleared since: then this idle came before the run's names.
    if (!Finished() && m_current == TCheckPlan::npos && m_queue && m_queue->Clears() != m_clears)
        m_cancelled = true;
    return m_cancelled;
}

void TCheckRun::feed() {
    const std::vector<TCheckItem>& items = m_plan.Items();
    // A cleared queue took the run's names with it: none are queued any more.
    if (m_queue && m_queue->Clears() != m_clears)
        m_cancelled = true;
    while (m_queue && !m_cancelled && m_queued < items.size() &&
           (m_ahead == 0 || m_queued < m_settled + m_ahead)) {
        const TCheckItem& item = items[m_queued++];
        m_queue->Push(TQueuedFile{item.Path, item.Types, TFileSource::Path, m_owner});
    }
}

bool TCheckRun::Handle(const THashingNotice& notice) {
    if (notice.Kind == heFileStarted) {
        // A file begun ends the one before, whatever became of it.
        m_current = TCheckPlan::npos;
        m_record = nullptr;
    }
    if (notice.Owner != m_owner)
        return false;
    switch (notice.Kind) {
    case heFileStarted:
        // The worker takes the run's names in the order they were queued.
        if (m_next >= m_plan.Items().size() || !notice.File)
            return false;
        m_current = m_next++;
        m_record = notice.File.get();
        return true;
    case heFileInfo:
    case heProgress:
        return m_current != TCheckPlan::npos;
    case heFileFinished:
        if (m_current == TCheckPlan::npos || notice.File.get() != m_record)
            return false;
        m_plan.SetHashes(m_current, notice.File->Hashes());
        settled();
        return true;
    case heError:
        if (m_current == TCheckPlan::npos)
            return false;
        failed(notice.Text);
        return true;
    case heFileCancelled:
        if (m_current == TCheckPlan::npos)
            return false;
        m_plan.SetError(m_current, sCheckFileSkipped.text());
        settled();
        return true;
    default:
        return false;
    }
}

// A file that is not there is missing, whatever the worker's words for it;
// any other failure is an error with the worker's reason.
void TCheckRun::failed(const std::string& reason) {
    struct stat st {};
    if (::stat(m_plan.Items()[m_current].Path.c_str(), &st) != 0 && errno == ENOENT)
        m_plan.SetMissing(m_current);
    else
        m_plan.SetError(m_current, reason);
    settled();
}

void TCheckRun::settled() {
    m_current = TCheckPlan::npos;
    m_record = nullptr;
    ++m_settled;
    feed();
}

} // namespace dorvane
