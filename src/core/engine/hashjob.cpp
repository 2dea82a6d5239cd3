/*
 * Routes each notice of the single hashing worker to the client that queued the file, and keeps
 * per-client counts of queued, started and ended files under one mutex. Clients push files into
 * the shared queue, either directly or through their path intake. The worker reports back through
 * Post and FileEnded. stateChanged turns changes in those counts into one heBusy or heIdle. Intake
 * reports wait in m_reports until the files queued before them have ended. A client's destructor
 * stops its intake, takes its files back and unregisters it, so every client must go before the
 * job does.
 */
#include "core/engine/hashjob.h"

#include <algorithm>
#include <utility>

namespace dorvane {

THashJob::THashJob(TDigestThreading threading) {
    m_worker.SetQueue(&m_queue);
    m_worker.SetWindow(this);
    m_worker.SetDigestThreading(threading);
    // Runs on the worker's thread. It looks the owner up under the lock, and a file whose client
    // has already gone gets empty types.
    m_worker.SetTypesOfOwner([this](TQueueOwner owner) {
        std::lock_guard lock(m_lock);
        const auto client = m_clients.find(owner);
        return client == m_clients.end() ? THashTypes{} : client->second->HashTypes();
    });
    m_worker.Start();
}

THashJob::~THashJob() {
    // The thread must have ended before the window is detached and the members are destroyed,
    // because it calls back into Post and FileEnded.
    m_worker.Terminate();
    m_worker.WaitFor();
    m_worker.DetachWindow();
}

std::unique_ptr<TJobClient> THashJob::NewClient(std::function<void()> wake, TIntakeOptions intake) {
    std::unique_ptr<TJobClient> client(new TJobClient(*this, NewQueueOwner(), std::move(wake), intake));
    std::lock_guard lock(m_lock);
    // The map holds a raw pointer keyed by owner. The client erases it in its own destructor,
    // through remove.
    m_clients.emplace(client->Owner(), client.get());
    return client;
}

void THashJob::remove(TJobClient& client) {
    std::lock_guard lock(m_lock);
    m_clients.erase(client.Owner());
}

void THashJob::Post(THashingNotice notice) {
    // The worker's own state is no client's: each client learns of its own
    // work beginning and ending (stateChanged).
    if (notice.Kind == heThreadStarted || notice.Kind == heBusy || notice.Kind == heIdle)
        return;
    std::lock_guard lock(m_lock);
    const auto found = m_clients.find(notice.Owner);
    if (found == m_clients.end())
        return; // a client gone, or no client's
    TJobClient& client = *found->second;
    if (notice.Kind == heFileStarted)
        ++client.m_state.Started;
    client.m_notices.Post(std::move(notice));
}

// The order of posts is heFileEnded (Number 1 when skipped), then any reports this end releases,
// then heIdle if the work is now finished.
void THashJob::FileEnded(TQueueOwner owner, bool skipped) {
    std::lock_guard lock(m_lock);
    const auto found = m_clients.find(owner);
    if (found == m_clients.end())
        return;
    {
        TJobClient& client = *found->second;
        ++client.m_state.Ended;
        client.m_lastSkipped = skipped;
        THashingNotice ended;
        ended.Kind = heFileEnded;
        ended.Number = skipped ? 1 : 0;
        ended.Owner = owner;
        client.m_notices.Post(std::move(ended));
        client.releaseReports();
        stateChanged(client);
    }
}

void THashJob::stateChanged(TJobClient& client) {
    const bool active = client.m_state.Active();
    // m_active keeps busy and idle from repeating. For example, with Queued 3, Ended 2 and not
    // walking, the client is active; the third end makes Ended 3 and posts heIdle once.
    if (active == client.m_active)
        return;
    client.m_active = active;
    THashingNotice notice;
    notice.Owner = client.Owner();
    if (active) {
        // Reset at each heBusy, so the Number of the next heIdle describes only this run of work.
        client.m_cancelled = false;
        client.m_lastSkipped = false;
        notice.Kind = heBusy;
    } else {
        notice.Kind = heIdle;
        notice.Number = client.m_cancelled || client.m_lastSkipped ? 1 : 0;
    }
    client.m_notices.Post(std::move(notice));
}

// ---------------------------------------------------------------------------

TJobClient::TJobClient(THashJob& job, TQueueOwner owner, std::function<void()> wake, TIntakeOptions intake)
    : m_job(job), m_owner(owner), m_intakeOptions(intake), m_notices(std::move(wake)) {}

TJobClient::~TJobClient() {
    // The intake first: once it has stopped, nothing more of ours lands on the
    // queue and none of its events runs.
    if (m_intake)
        m_intake->Stop();
    // Order matters: the intake is stopped, then queued files are taken back, then the worker
    // drops the file in hand. Only then is the client unregistered, after which Post drops any
    // late notice for this owner.
    m_job.m_queue.RemoveOwnedBy(m_owner);
    m_job.m_worker.StopOwnedBy(m_owner);
    m_job.remove(*this);
}

void TJobClient::SetFileFilter(TPathIntake::TFileFilter filter) {
    m_filter = std::move(filter);
    if (m_intake)
        m_intake->SetFileFilter(m_filter);
}

void TJobClient::AddPaths(std::vector<std::string> paths) {
    if (paths.empty())
        return;
    if (!m_intake) {
        IFileTarget& target = *this;
        // The intake is built outside the job's lock and installed under it. Its callbacks capture
        // this, and the intake is stopped in the destructor.
        auto intake = std::make_unique<TPathIntake>(target, m_intakeOptions);
        std::lock_guard lock(m_job.m_lock);
        m_intake = std::move(intake);
        m_intake->SetOnReport([this](const TIntakeReport& report) { intakeReport(report); });
        m_intake->SetOnIdle([this] { intakeIdle(); });
        if (m_filter)
            m_intake->SetFileFilter(m_filter);
    }
    {
        std::lock_guard lock(m_job.m_lock);
        // intakeIdle compares this count with the intake's BatchesDone to tell whether a later
        // batch is still pending.
        ++m_batches;
        // Set before Add, so heBusy is posted before any notice the intake's work can cause.
        m_state.Walking = true;
        m_job.stateChanged(*this);
    }
    m_intake->Add(std::move(paths));
}

void TJobClient::QueueFile(TQueuedFile file) {
    Push(std::move(file));
}

void TJobClient::Push(TQueuedFile file) {
    file.Owner = m_owner;
    // Counted and told (heBusy) before the worker can take the file up, so
    // that the client's notices begin with its state.
    std::lock_guard lock(m_job.m_lock);
    ++m_state.Queued;
    m_job.stateChanged(*this);
    m_job.m_queue.Push(std::move(file));
}

void TJobClient::intakeReport(const TIntakeReport& report) {
    std::lock_guard lock(m_job.m_lock);
    // Records how many files were queued before the report. For example, with 5 queued the report
    // waits until Ended reaches 5.
    m_reports.push_back(TPendingReport{m_state.Queued, std::make_shared<const TIntakeReport>(report)});
    releaseReports();
}

void TJobClient::intakeIdle() {
    std::lock_guard lock(m_job.m_lock);
    // An idle that covers only earlier batches leaves the client walking.
    m_state.Walking = m_intake->BatchesDone() < m_batches;
    m_job.stateChanged(*this);
}

void TJobClient::releaseReports() {
    size_t released = 0;
    // Stops at the first report not yet due, so reports go out in the order they came.
    for (; released < m_reports.size() && m_reports[released].QueuedBefore <= m_state.Ended; ++released) {
        THashingNotice notice;
        notice.Kind = hePathNotTaken;
        notice.Owner = m_owner;
        notice.Report = std::move(m_reports[released].Report);
        m_notices.Post(std::move(notice));
    }
    m_reports.erase(m_reports.begin(), m_reports.begin() + static_cast<std::ptrdiff_t>(released));
}

size_t TJobClient::TakeNotices(std::vector<THashingNotice>& out) {
    return taken(out, m_notices.TakeAll(out));
}

size_t TJobClient::WaitAndTakeNotices(std::vector<THashingNotice>& out, std::chrono::milliseconds timeout,
                                      std::chrono::microseconds gather) {
    return taken(out, m_notices.WaitAndTakeAll(out, timeout, gather));
}

size_t TJobClient::taken(const std::vector<THashingNotice>& out, size_t count) {
    // Only with a MaxAhead bound is there anything to release. Just the count notices appended by
    // this take are scanned, from out.size() - count to the end.
    if (m_intake && m_intakeOptions.MaxAhead > 0) {
        int64_t ended = 0;
        for (size_t i = out.size() - count; i < out.size(); ++i)
            ended += out[i].Kind == heFileEnded ? 1 : 0;
        // Called on the receiver's thread, without the job's lock: the intake
        // holds its own while it pushes to us.
        if (ended > 0)
            m_intake->Done(ended);
    }
    return count;
}

void TJobClient::Skip() {
    m_job.m_worker.SkipOwnedBy(m_owner);
}

size_t TJobClient::Cancel() {
    {
        std::lock_guard lock(m_job.m_lock);
        // Set first, so the heIdle this call may post carries Number 1.
        m_cancelled = true;
    }
    // The walk first: once it has stopped, nothing more of ours lands on the queue.
    if (m_intake)
        m_intake->Cancel();
    // The job's lock is not held across the intake's Cancel; the intake's Push takes that lock
    // from the intake's thread.
    std::lock_guard lock(m_job.m_lock);
    const size_t removed = m_job.m_queue.RemoveOwnedBy(m_owner);
    // For example, with Queued 10, Started 5 and 5 files removed, Queued becomes 5.
    m_state.Queued -= static_cast<int64_t>(removed);
    // Reports of paths after the files taken back are told now.
    for (TPendingReport& pending : m_reports)
        pending.QueuedBefore = std::min(pending.QueuedBefore, m_state.Queued);
    releaseReports();
    m_job.m_worker.StopOwnedBy(m_owner);
    m_job.stateChanged(*this);
    return removed;
}

TJobState TJobClient::State() const {
    std::lock_guard lock(m_job.m_lock);
    // Returns a copy taken under the lock, so the receiver never reads counts that the worker's
    // thread is changing.
    return m_state;
}

} // namespace dorvane
