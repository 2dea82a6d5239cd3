#pragma once
// The background worker that hashes queued files, and its notices.

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/base/filedescriptor.h"
#include "core/base/functions.h"
#include "core/engine/digests.h"
#include "core/engine/filequeue.h"
#include "core/engine/filereader.h"
#include "core/engine/hashrecords.h"

namespace dorvane {

extern const TMessageText sThreadQueuesNotAssigned; // "Thread queues are not assigned"

/// Notice codes of the worker.
enum THashingEvent : int {
    heThreadStarted = 0,
    heError = 1,
    heFileStarted = 2,
    heFileFinished = 3,
    heFileInfo = 4,
    heProgress = 5,
    heFileCancelled = 6,
    heBusy = 7,
    heIdle = 8,
    /// From a hash job (THashJob), never from the worker itself: the worker is through with the
    /// file of the notices before (finished, failed or skipped); nothing more comes about it.
    /// Number is 1 when it was skipped.
    heFileEnded = 9,
    /// From a hash job: a path its intake could not take (Report says which and why), told once
    /// the worker is through with the files queued before it.
    hePathNotTaken = 10,
};

struct TIntakeReport;

/// One notice. Number carries heProgress's percent; Text the error text
/// (heError) or the cancelled file's name (heFileCancelled); File the record
/// of heFileStarted, heFileInfo and heFileFinished; Owner the owner of the
/// queued name the notice is about (0 for the worker's heBusy, heIdle and
/// heThreadStarted); Report the path of hePathNotTaken.
struct THashingNotice {
    THashingEvent Kind = heThreadStarted;
    int Number = 0;
    std::string Text;
    THashFilePtr File;
    TQueueOwner Owner = 0;
    std::shared_ptr<const TIntakeReport> Report;
};

/// Receives the worker's notices. Post is called on the worker's thread and
/// must hand the notice over without waiting for the receiver.
class INoticeSink {
public:
    virtual ~INoticeSink() = default;
    virtual void Post(THashingNotice notice) = 0;
    /// Called on the worker's thread once the worker is through with a file of this owner: every
    /// notice about it has been posted (the skipped file's heFileCancelled too).
    virtual void FileEnded(TQueueOwner owner, bool skipped) {
        (void)owner;
        (void)skipped;
    }
};

/// The background worker: drains the queue, hashes each file once, reports by notices.
class THashingThread {
public:
    THashingThread();
    /// Requests termination and waits for the thread to end (at most one piece read).
    ~THashingThread();
    THashingThread(const THashingThread&) = delete;
    THashingThread& operator=(const THashingThread&) = delete;

    static constexpr uint32_t BufferSize = 262144;

    /// Set before Start.
    void SetQueue(TFileQueue* queue) { m_queue = queue; }
    void SetWindow(INoticeSink* sink);
    /// Whether each piece may be split over two threads (set before Start).
    void SetDigestThreading(TDigestThreading threading) { m_digests.SetThreading(threading); }
    void Start();

    // THashTypes mask, read at each file start unless the name carries its own.
    std::atomic<uint32_t> HashTypes{0};
    void SetHashTypes(THashTypes types) { HashTypes.store(types.mask()); }
    /// The types of a file queued without its own, asked at the file's start (set before Start);
    /// without it, HashTypes.
    void SetTypesOfOwner(std::function<THashTypes(TQueueOwner)> typesOf) { m_typesOf = std::move(typesOf); }

    void Skip() { m_skipRequested.store(true); }
    /// Skip, when the file being read was queued by owner (never the next one instead).
    void SkipOwnedBy(TQueueOwner owner);
    bool SkipRequested() const { return m_skipRequested.load(); }
    bool Busy() const { return m_busy.load(); }
    int64_t TotalBytes() const { return m_totalBytes.load(); }

    /// No notice reaches the old sink once this returns.
    void DetachWindow();
    void Terminate();
    bool Terminated() const { return m_terminated.load(); }
    /// Waits for the thread body to end (after Terminate, or when it ended by itself).
    void WaitFor();

private:
    void Execute();
    void SetBusy(bool busy, const std::string& name, TQueueOwner owner);
    void ProcessFile(const TQueuedFile& file);
    /// Reads the file to its end through the digests (through input when open already);
    /// returns the size-change message, or empty.
    std::string HashFile(THashFile& record, const TQueuedFile& queued, TFileDescriptor input);
    void Notify(THashingEvent kind, int number);
    void NotifyText(THashingEvent kind, std::string text);
    void NotifyFile(THashingEvent kind, const THashFilePtr& file);
    void Post(THashingNotice notice);

    TDigestAlgorithmList m_digests;
    TSharedFolderNames m_names;          // the records' names, each folder's once
    std::unique_ptr<uint8_t[]> m_buffer; // BufferSize bytes, allocated at the first file
    TFileQueue* m_queue = nullptr;
    std::mutex m_sinkLock;
    INoticeSink* m_sink = nullptr;
    std::atomic<bool> m_skipRequested{false};
    std::atomic<bool> m_busy{false};
    std::atomic<int64_t> m_totalBytes{0};
    std::atomic<bool> m_terminated{false};
    std::function<THashTypes(TQueueOwner)> m_typesOf;
    std::string m_currentFile;
    bool m_hasCurrent = false;               // a file was taken up and the worker has not moved on
    bool m_stoppedBySkip = false;            // the current file ended early because of a skip request
    std::atomic<TQueueOwner> m_fileOwner{0}; // the owner of the name being read
    std::mutex m_ownerLock;                  // SkipOwnedBy against the change of name
    std::thread m_thread;
};

} // namespace dorvane
