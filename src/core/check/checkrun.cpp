#include "core/check/checkrun.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

namespace dorvane {

TCheckRun::TCheckRun(TCheckPlan& plan, TJobClient& client, size_t ahead)
    : m_plan(plan), m_client(client), m_ahead(ahead) {}

void TCheckRun::Start() {
    feed();
    if (m_plan.Items().empty())
        finish();
}

void TCheckRun::feed() {
    const std::vector<TCheckItem>& items = m_plan.Items();
    while (!m_cancelled && m_queued < items.size() && (m_ahead == 0 || m_queued < m_settled + m_ahead)) {
        queue(m_queued, items[m_queued].Types);
        ++m_queued;
    }
}

void TCheckRun::queue(size_t item, THashTypes types) {
    ++m_pushed;
    m_inQueue.push_back(item);
    m_client.QueueFile(TQueuedFile{m_plan.Items()[item].Path, types, TFileSource::Path, 0});
}

void TCheckRun::Skip() {
    if (!m_finished)
        m_client.Skip();
}

void TCheckRun::Cancel() {
    if (m_finished || m_cancelled)
        return;
    m_cancelled = true;
    const size_t removed = m_client.Cancel();
    m_pushed -= removed;
    m_inQueue.resize(m_inQueue.size() - std::min(removed, m_inQueue.size()));
    // Nothing in flight: no more notices are to come.
    if (Drained())
        finish();
}

bool TCheckRun::Handle(const THashingNotice& notice) {
    switch (notice.Kind) {
    case heFileStarted:
        // The worker takes the names in the order they were queued.
        if (m_inQueue.empty() || !notice.File)
            return false;
        m_current = m_inQueue.front();
        m_inQueue.pop_front();
        m_record = notice.File.get();
        m_percent = 0;
        return false;
    case heProgress:
        if (m_current != TCheckPlan::npos)
            m_percent = notice.Number;
        return false;
    case heFileFinished:
        if (m_current == TCheckPlan::npos || notice.File.get() != m_record)
            return false;
        if (const THashTypes more = m_plan.SetHashes(m_current, notice.File->Hashes());
            !more.empty() && !m_cancelled) {
            // None of the quick guesses of a line matched: the file is read again for the slow ones.
            queue(m_current, more);
            m_current = TCheckPlan::npos;
            m_record = nullptr;
            return true;
        }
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
        m_plan.SetSkipped(m_current);
        settled();
        return true;
    case heFileEnded:
        // Whatever became of the file, nothing more comes about it. A cancelled check
        // ends with the last file it had in flight.
        m_current = TCheckPlan::npos;
        m_record = nullptr;
        ++m_ended;
        if (m_cancelled && !m_finished && Drained())
            finish();
        return false;
    default:
        return false;
    }
}

int64_t TCheckRun::BytesDone() const {
    int64_t done = m_settledBytes;
    if (m_current != TCheckPlan::npos)
        done += m_plan.Items()[m_current].Size * m_percent / 100;
    return done;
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
    m_settledBytes += m_plan.Items()[m_current].Size;
    m_current = TCheckPlan::npos;
    m_record = nullptr;
    m_percent = 0;
    ++m_settled;
    if (m_settled >= m_plan.Items().size())
        finish();
    else
        feed();
}

void TCheckRun::finish() {
    m_finished = true;
    m_plan.SetRestNotChecked();
}

} // namespace dorvane
