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

#include "core/hashingthread.h"

namespace dorvane {

/// A path that could not be taken: it does not exist, or it is a folder (or
/// a folder below it) that could not be listed.
struct TIntakeReport {
    enum TKind { irNotFound, irFolderUnreadable };
    TKind Kind = irNotFound;
    std::string Path;   // as given or as found by the walk (bytes, not necessarily UTF-8)
    std::string Reason; // the system's reason (strerror)
};

/// Takes paths in the order added, across batches, on a thread of its own:
/// a folder is walked recursively (WalkFolder: its own files first, then each
/// subfolder) and every file found is pushed onto the queue as soon as it is
/// found; anything else that exists (a file, a link to one, a pipe or device)
/// is pushed as it is, for the worker to hash or to refuse; a path that does
/// not exist is reported. Cancel drops the paths not yet taken and ends the
/// walk in progress.
class TPathIntake {
public:
    /// Runs on the intake's thread; must hand the report over without waiting for the caller.
    using TReportEvent = std::function<void(const TIntakeReport&)>;
    /// Runs on the intake's thread when every path added so far has been taken.
    using TIdleEvent = std::function<void()>;

    explicit TPathIntake(TFileQueue& queue);
    /// Cancels and waits for the thread to end.
    ~TPathIntake();
    TPathIntake(const TPathIntake&) = delete;
    TPathIntake& operator=(const TPathIntake&) = delete;

    /// Set before the first Add.
    void SetOnReport(TReportEvent onReport) { m_onReport = std::move(onReport); }
    void SetOnIdle(TIdleEvent onIdle) { m_onIdle = std::move(onIdle); }

    /// Queues a batch of paths behind those added before.
    void Add(std::vector<std::string> paths);
    /// Drops every path not yet taken and ends the walk in progress. Once this
    /// returns, nothing more from the paths added before reaches the queue.
    void Cancel();
    /// True from Add until every path added has been taken (walks included).
    bool Busy() const { return m_busy.load(); }
    /// Files pushed onto the queue since the intake was created.
    int64_t Queued() const { return m_queued.load(); }
    /// Waits until the intake is not busy; false when the timeout passed first.
    bool WaitIdle(std::chrono::milliseconds timeout);

private:
    void Execute();
    void Take(const std::string& path, uint64_t generation);
    /// Pushes a file unless the batch it belongs to was cancelled; false then.
    bool Push(const std::string& path, uint64_t generation);
    void Report(TIntakeReport::TKind kind, const std::string& path, const std::string& reason);

    TFileQueue& m_queue;
    TReportEvent m_onReport;
    TIdleEvent m_onIdle;

    mutable std::mutex m_lock;
    std::condition_variable m_added;
    std::condition_variable m_idle;
    std::deque<std::string> m_paths;
    bool m_stopping = false;
    std::atomic<uint64_t> m_generation{0}; // raised by Cancel; written under m_lock
    std::atomic<bool> m_busy{false};
    std::atomic<int64_t> m_queued{0};
    std::thread m_thread;
};

} // namespace dorvane
