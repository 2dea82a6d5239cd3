#pragma once
// Checking the files of a check plan through a hash job.

#include <cstddef>
#include <cstdint>
#include <deque>

#include "core/check/checkplan.h"
#include "core/engine/hashjob.h"
#include "core/i18n/messages.h"

namespace dorvane {

/// Reads the files of a TCheckPlan through a client of the hash job, the same job that hashes
/// files for the window and the command line: each item is queued once, for the hash types its
/// lines need, and the client's notices about it settle the outcome of its lines. The worker
/// takes the client's files in the order queued, one at a time. Used on the thread that takes
/// the client's notices.
class TCheckRun {
public:
    /// The plan's items go to client, at most ahead of them queued and not settled at a time
    /// (0: all at once), so that the queue and the notices waiting hold no copy of a long plan.
    TCheckRun(TCheckPlan& plan, TJobClient& client, size_t ahead = 4096);

    /// Queues the first items. A plan without items is finished at once.
    void Start();
    /// Takes one of the client's notices, in the order posted. The digests of an item make its
    /// lines OK or FAILED; an error makes them MISSING when the file is not there and ERROR with
    /// the worker's text otherwise; a skip makes them SKIPPED. Returns true when the notice
    /// settled an item; an error notice about no item (a warning that follows a file's digests)
    /// is for the caller to show (Warning()).
    bool Handle(const THashingNotice& notice);

    /// Stops the reading of the current file: its lines are SKIPPED, the check goes on.
    void Skip();
    /// Ends the check: the files not taken up are taken back and the one being read is stopped.
    /// The check is finished once the worker is through with what it had taken up; every line
    /// still waiting then reads NOT CHECKED.
    void Cancel();

    /// Every item is settled, or the check was cancelled and nothing of it is read any more.
    bool Finished() const { return m_finished; }
    /// Every file the run queued has ended (heFileEnded): nothing more comes about them, not even
    /// a warning after a file's digests.
    bool Drained() const { return m_ended >= m_pushed; }
    bool Cancelled() const { return m_cancelled; }
    /// Items whose lines have their outcome.
    size_t Settled() const { return m_settled; }
    /// The item being read now; TCheckPlan::npos when none.
    size_t CurrentItem() const { return m_current; }
    /// How far the current file has been read, 0 to 100.
    int CurrentPercent() const { return m_percent; }
    /// Bytes of the plan's files read so far: those of the items settled and the read part of the
    /// current one (sizes as TCheckPlan::MeasureItems found them).
    int64_t BytesDone() const;

private:
    void settled();
    void feed();
    void finish();
    void failed(const std::string& reason);

    void queue(size_t item, THashTypes types);

    TCheckPlan& m_plan;
    TJobClient& m_client;
    const size_t m_ahead;
    size_t m_queued = 0;                 // items put on the queue for their first read
    std::deque<size_t> m_inQueue;        // the items queued and not begun, in the queue's order
    size_t m_current = TCheckPlan::npos; // the item being read
    const THashFile* m_record = nullptr; // the record the worker fills for it
    int m_percent = 0;
    size_t m_settled = 0;
    int64_t m_settledBytes = 0;
    size_t m_pushed = 0; // files put on the queue (an item read again counts again), not taken back
    size_t m_ended = 0;  // of these, files whose heFileEnded came
    bool m_cancelled = false;
    bool m_finished = false;
};

} // namespace dorvane
