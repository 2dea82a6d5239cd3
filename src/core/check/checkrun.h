#pragma once
// Checking the files of a check plan through the program's file queue and worker.

#include <cstddef>
#include <cstdint>

#include "core/check/checkfile.h"
#include "core/engine/hashingthread.h"
#include "core/i18n/messages.h"

namespace dorvane {

extern const TMessageText sCheckFileSkipped; // "The file was skipped"

/// Reads the files of a TCheckPlan through the worker, the same one that hashes files for the
/// window and the command line: each item is queued once, for the hash types its lines need, and
/// the worker's notices about it settle the outcome of its lines. The names are queued under the
/// run's own Owner, which the worker's notices about them carry; the worker takes the names in
/// the order queued, one at a time, and the notices of files that are none of the run's are left
/// to the caller. Used on the thread that receives the notices.
class TCheckRun {
public:
    explicit TCheckRun(TCheckPlan& plan) : m_plan(plan), m_owner(NewQueueOwner()) {}

    /// The owner the run's names are queued under; the notices about its files carry it, also
    /// those that come after the run has ended.
    TQueueOwner Owner() const { return m_owner; }

    /// Puts the plan's items on the queue in the plan's order: all of them, or with ahead, that
    /// many more than are settled, and the next ones as items settle (in Handle), so that the
    /// queue and the notices waiting hold no more than that many files at a time.
    void Queue(TFileQueue& queue, size_t ahead = 0);
    /// Takes one of the worker's notices, in the order posted. The digests of an item make its
    /// lines OK or FAILED; an error makes them MISSING when the file is not there and ERROR with
    /// the worker's text otherwise; a skip makes them ERROR with sCheckFileSkipped. Returns true
    /// when the notice was about one of the run's items; an error notice that was not (a warning
    /// that follows a file's digests, say) is for the caller to show.
    bool Handle(const THashingNotice& notice);

    /// Takes back the run's items the worker has not come to and queues no more; the lines of
    /// those stay waiting. Returns InFlight(): the worker took some of the run's files whose
    /// notices have not all come yet; they settle as they come (the one being read may be
    /// stopped with the worker's SkipOwnedBy(Owner())).
    bool Cancel();
    /// Some of the run's files were taken by the worker and are not settled yet.
    bool InFlight() const { return m_settled < m_queued; }
    /// The worker went idle. When the queue was cleared since the run was queued (a Cancel of
    /// all files), the items not settled will never be: the run counts as cancelled. Returns
    /// Cancelled().
    bool Idle();

    /// Items whose lines have their outcome.
    size_t Settled() const { return m_settled; }
    /// Every item is settled.
    bool Finished() const { return m_settled >= m_plan.Items().size(); }
    /// Cancelled, or ended by a cleared queue.
    bool Cancelled() const { return m_cancelled; }
    /// The item being read now; TCheckPlan::npos when none of the run's.
    size_t CurrentItem() const { return m_current; }

private:
    void failed(const std::string& reason);
    void settled();
    void feed();

    TCheckPlan& m_plan;
    const TQueueOwner m_owner;
    TFileQueue* m_queue = nullptr;
    size_t m_ahead = 0;                  // 0: no bound
    size_t m_queued = 0;                 // items put on the queue and not taken back
    size_t m_next = 0;                   // the item the worker comes to next
    size_t m_current = TCheckPlan::npos; // the item being read
    const THashFile* m_record = nullptr; // the record the worker fills for it
    size_t m_settled = 0;
    bool m_cancelled = false;
    uint64_t m_clears = 0; // the queue's Clears when the run was queued
};

} // namespace dorvane
