#pragma once
// One hash job: the file queue, the worker that reads every queued file once,
// and the clients that queue files and receive the notices about them.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/engine/digests.h"
#include "core/engine/hashingthread.h"
#include "core/engine/noticequeue.h"
#include "core/engine/pathintake.h"

namespace dorvane {

class TJobClient;

/// Where one client's files stand.
struct TJobState {
    int64_t Queued = 0;   ///< files queued, through the intake or one by one, and not taken back
    int64_t Started = 0;  ///< of these, files the worker has taken up
    int64_t Ended = 0;    ///< of these, files the worker is through with (finished, failed or skipped)
    bool Walking = false; ///< the intake is still taking paths (walking a folder, say)
    /// Walking, or files queued that have not ended: the client's work is not finished.
    bool Active() const { return Walking || Ended < Queued; }
    /// Files queued that the worker has not taken up yet.
    int64_t Waiting() const { return Queued - Started; }
};

/// The job: owns the queue and the worker, and hands every notice about a file to the client
/// that queued it. Clients are equal: none sees, filters or waits for another's notices; the
/// queue gives them turns (TFileQueue), and Skip and Cancel of one never touch another's files.
///
/// A client's notices arrive in its own queue, in this order: heBusy when it gets work after
/// having none; for each file the worker's notices (heFileStarted ... heFileFinished, heError or
/// heFileCancelled, a warning that follows the digests) and then heFileEnded; hePathNotTaken for
/// a path its intake could not take, after the files queued before that path have ended; heIdle
/// when its work is finished (Number 1 when it was cancelled or its last file was skipped).
class THashJob : private INoticeSink {
public:
    explicit THashJob(TDigestThreading threading = TDigestThreading::Automatic);
    /// Stops the worker (after the piece in hand) and waits for it. Every client must be gone.
    ~THashJob() override;
    THashJob(const THashJob&) = delete;
    THashJob& operator=(const THashJob&) = delete;

    /// A new client. wake runs on any thread when a notice arrives at its empty queue (the
    /// receiver then takes every notice waiting); intake says how its paths are taken.
    std::unique_ptr<TJobClient> NewClient(std::function<void()> wake = {}, TIntakeOptions intake = {});

    /// Bytes the worker has read, over all files and clients.
    int64_t TotalBytes() const { return m_worker.TotalBytes(); }
    /// The worker is reading files (for any client).
    bool WorkerBusy() const { return m_worker.Busy(); }

private:
    friend class TJobClient;

    void Post(THashingNotice notice) override;
    void FileEnded(TQueueOwner owner, bool skipped) override;

    void remove(TJobClient& client);
    /// With m_lock held: posts heBusy or heIdle when the client's work began or ended.
    void stateChanged(TJobClient& client);

    TFileQueue m_queue;
    std::mutex m_lock; // the clients and their states
    std::unordered_map<TQueueOwner, TJobClient*> m_clients;
    THashingThread m_worker; // last: its thread ends before the rest goes
};

/// One receiver of a job: queues files (through its intake or one by one), is told about them
/// by its own notices, and can skip or cancel them. Created by THashJob::NewClient; used from
/// one thread (the receiver's), except where a member says otherwise.
class TJobClient : private IFileTarget {
public:
    /// Cancels what is left of its work; nothing reaches the client once this returns.
    ~TJobClient() override;
    TJobClient(const TJobClient&) = delete;
    TJobClient& operator=(const TJobClient&) = delete;

    TQueueOwner Owner() const { return m_owner; }
    /// The types to compute for files queued without their own, taken when each file starts.
    void SetHashTypes(THashTypes types) { m_types.store(types.mask()); }
    THashTypes HashTypes() const { return THashTypes(m_types.load()); }
    /// Leaves files a folder walk finds out when it answers false (set before the first AddPaths).
    void SetFileFilter(TPathIntake::TFileFilter filter);

    /// Takes paths in order on the intake's thread: files are queued, folders walked, and what
    /// cannot be taken is told by hePathNotTaken.
    void AddPaths(std::vector<std::string> paths);
    /// Queues one file as it is (the owner is set here).
    void QueueFile(TQueuedFile file);
    /// Queues a file path, for types, or for the client's types when none are given.
    void QueueFile(std::string path, std::optional<THashTypes> types = std::nullopt) {
        QueueFile(TQueuedFile{std::move(path), types, TFileSource::Path, 0});
    }

    /// Stops the file being read, when it is one of this client's.
    void Skip();
    /// Drops the paths and files not taken up yet and stops the one being read, when it is one of
    /// this client's; what the worker has begun still ends with its notices. Returns how many
    /// queued files were taken back.
    size_t Cancel();

    TJobState State() const;

    /// The notices waiting, oldest first, appended to out; returns how many. The files whose
    /// heFileEnded is taken make room for the intake (TIntakeOptions::MaxAhead): the bound
    /// follows the receiver, not the worker.
    size_t TakeNotices(std::vector<THashingNotice>& out);
    /// Waits up to timeout for a notice, then takes all that are waiting (TNoticeQueue).
    size_t WaitAndTakeNotices(std::vector<THashingNotice>& out, std::chrono::milliseconds timeout,
                              std::chrono::microseconds gather = std::chrono::microseconds(0));
    /// Ends a wait of WaitAndTakeNotices at once (any thread).
    void Wake() { m_notices.Wake(); }
    /// Where the client's notices are posted: a test may post there as the job would.
    INoticeSink& Sink() { return m_notices; }

private:
    friend class THashJob;

    TJobClient(THashJob& job, TQueueOwner owner, std::function<void()> wake, TIntakeOptions intake);
    /// From the intake: one file found.
    void Push(TQueuedFile file) override;
    void intakeReport(const TIntakeReport& report);
    void intakeIdle();
    /// With the job's lock held: reports whose files before them have all ended go out.
    void releaseReports();
    /// The receiver took these notices: the files ended among them make room for the intake.
    size_t taken(const std::vector<THashingNotice>& out, size_t count);

    THashJob& m_job;
    const TQueueOwner m_owner;
    const TIntakeOptions m_intakeOptions;
    std::atomic<uint32_t> m_types{0};
    TNoticeQueue m_notices;
    TPathIntake::TFileFilter m_filter;

    // Written under the job's lock.
    TJobState m_state;
    bool m_active = false;      // heBusy was posted and heIdle not yet
    bool m_cancelled = false;   // Cancel was called since heBusy
    bool m_lastSkipped = false; // the file that ended last was skipped
    uint64_t m_batches = 0;     // AddPaths calls
    struct TPendingReport {
        int64_t QueuedBefore;
        std::shared_ptr<const TIntakeReport> Report;
    };
    std::vector<TPendingReport> m_reports; // waiting for the files queued before them

    std::unique_ptr<TPathIntake> m_intake; // stopped before the client goes
};

} // namespace dorvane
