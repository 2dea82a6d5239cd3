#pragma once
// Taking paths for hashing: files go onto the file queue, folders are walked
// on a thread of their own, so that a folder of any size never holds up the
// caller.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/engine/hashingthread.h"

namespace dorvane {

/// A path that could not be taken: it does not exist, or it is a folder (or
/// a folder below it) that could not be listed.
struct TIntakeReport {
    enum TKind { irNotFound, irFolderUnreadable };
    TKind Kind = irNotFound;
    std::string Path;   // as given or as found by the walk (bytes, not necessarily UTF-8)
    std::string Reason; // the system's reason (strerror)
    /// Files queued before the intake came to this path: a receiver that reports in the order of
    /// the paths tells of it once the worker is through with that many files.
    int64_t QueuedBefore = 0;
};

/// How an intake takes paths. The defaults are the window's: no bound, and every path a file
/// path (TFileSource::Path).
struct TIntakeOptions {
    /// At most this many files queued that the receiver is not yet through with (see
    /// TPathIntake::Done); 0 for no bound. A receiver that writes each result as its file ends
    /// keeps its memory flat with it, whatever the number of files.
    int64_t MaxAhead = 0;
    /// "-" stands for standard input, as on command lines (TFileSource::StandardInput).
    bool StandardInput = false;
    /// Paths given that are no folders are queued as named by the user (TFileSource::NamedPath):
    /// a pipe or a device given is read. What a walk finds stays a file path.
    bool NamedPaths = false;
};

/// Takes paths in the order added, across batches, on a thread of its own:
/// a folder is walked recursively (WalkFolder: its own files first, then each
/// subfolder) and every file found is pushed onto the queue as soon as it is
/// found; anything else that exists (a file, a link to one, a pipe or device)
/// is pushed as it is, for the worker to hash or to refuse; a path that does
/// not exist is reported. Cancel drops the paths not yet taken and ends the
/// walk in progress. With a bound (TIntakeOptions::MaxAhead) the intake waits
/// while that many files are queued and not Done.
class TPathIntake {
public:
    /// Runs on the intake's thread; must hand the report over without waiting for the caller.
    using TReportEvent = std::function<void(const TIntakeReport&)>;
    /// Runs on the intake's thread when every path added so far has been taken (BatchesDone
    /// tells how many of the Add calls that is).
    using TIdleEvent = std::function<void()>;
    /// Runs on the intake's thread for every file a folder walk finds; false leaves it out.
    using TFileFilter = std::function<bool(const std::string& path)>;

    explicit TPathIntake(IFileTarget& queue, TIntakeOptions options = {});
    /// Stop()s.
    ~TPathIntake();
    TPathIntake(const TPathIntake&) = delete;
    TPathIntake& operator=(const TPathIntake&) = delete;

    /// Set before the first Add.
    void SetOnReport(TReportEvent onReport) { m_onReport = std::move(onReport); }
    void SetOnIdle(TIdleEvent onIdle) { m_onIdle = std::move(onIdle); }
    void SetFileFilter(TFileFilter filter) { m_filter = std::move(filter); }

    /// Queues a batch of paths behind those added before.
    void Add(std::vector<std::string> paths);
    /// Drops every path not yet taken and ends the walk in progress. Once this
    /// returns, nothing more from the paths added before reaches the queue.
    void Cancel();
    /// Cancels and waits for the thread to end: no event runs once this returns, and paths
    /// added later are dropped.
    void Stop();
    /// True from Add until every path added has been taken (walks included).
    bool Busy() const { return m_busy.load(); }
    /// Files pushed onto the queue since the intake was created.
    int64_t Queued() const { return m_queued.load(); }
    /// How many Add calls have been taken whole (or cancelled) when the intake last went idle: a
    /// caller that counts its own Add calls knows from it whether the idle covers them all.
    uint64_t BatchesDone() const { return m_batchesDone.load(); }
    /// The receiver is through with count more of the files queued (it has taken their results,
    /// say): with a bound, the intake may queue that many more. Any thread may call it.
    void Done(int64_t count = 1);
    /// Waits until the intake is not busy; false when the timeout passed first.
    bool WaitIdle(std::chrono::milliseconds timeout);

private:
    void Execute();
    void Take(const std::string& path, uint64_t generation);
    /// Pushes a file unless the batch it belongs to was cancelled; false then. With a bound,
    /// waits for room first.
    bool Push(TQueuedFile file, uint64_t generation);
    /// The batch of that generation has not been cancelled (the destructor cancels too).
    bool Current(uint64_t generation) const { return m_generation.load() == generation; }
    void Report(TIntakeReport::TKind kind, const std::string& path, const std::string& reason);

    IFileTarget& m_queue;
    const TIntakeOptions m_options;
    TReportEvent m_onReport;
    TIdleEvent m_onIdle;
    TFileFilter m_filter;

    mutable std::mutex m_lock;
    std::condition_variable m_added;
    std::condition_variable m_idle;
    std::condition_variable m_room; // the receiver is through with enough files to queue more
    std::deque<std::string> m_paths;
    bool m_stopping = false;
    std::atomic<uint64_t> m_generation{0}; // raised by Cancel; written under m_lock
    std::atomic<bool> m_busy{false};
    std::atomic<int64_t> m_queued{0}; // written under m_lock
    uint64_t m_batchesAdded = 0;      // Add calls
    std::atomic<uint64_t> m_batchesDone{0};
    int64_t m_done = 0; // files the receiver is through with
    bool m_waitingForRoom = false;
    std::thread m_thread;
};

} // namespace dorvane
