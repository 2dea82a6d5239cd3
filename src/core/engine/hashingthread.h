#pragma once
// The background worker that hashes queued files, and its notices.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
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
    /// One digest of a file hashed in passes is ready, before the file's others may be: Type says
    /// which, Text holds it as its algorithm writes it, File is the record (whose digests are
    /// stored all together at heFileFinished, once the last is ready). A file read in one pass
    /// has none: its digests are ready together, with heFileFinished.
    heDigestReady = 11,
    /// How far the algorithm Type of a file hashed in passes has come: Number is the whole
    /// percent, sent as it changes; heProgress is then the slowest algorithm's.
    heDigestProgress = 12,
};

struct TIntakeReport;

/// One notice. Number carries heProgress's and heDigestProgress's percent; Type the hash type
/// of heDigestReady and heDigestProgress; Text the error text (heError), the cancelled file's
/// name (heFileCancelled) or the digest (heDigestReady); File the record of heFileStarted,
/// heFileInfo, heDigestReady and heFileFinished; Owner the owner of the queued name the notice
/// is about (0 for the worker's heBusy, heIdle and heThreadStarted); Report the path of
/// hePathNotTaken.
struct THashingNotice {
    THashingEvent Kind = heThreadStarted;
    int Number = 0;
    THashType Type = htNone;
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

class TPieceRing;

/// The background worker: drains the queue, reads each file, reports by notices.
///
/// A file whose digests take a moment (PassesFrom) and that can be read again at an offset is
/// hashed in passes (PlanPasses) on two cores where there are two: each pass feeds some of the
/// file's algorithms, piece by piece, at its own pace, so that the quick ones are not held up by
/// the slow one. The passes share a bounded ring of pieces (TPieceRing): the file's front is read
/// once, a pass close behind finds its bytes in the ring, and a pass that fell further behind than
/// the ring holds reads its part again at its offset. Any other file is read in one pass, every
/// algorithm fed each piece in turn (the digest list may lend a share to a second core).
///
/// While the slow passes of a file finish on one core, the other core takes up the next file (two
/// files in flight at most), and a slow algorithm may so run for two files at once. The notices
/// of each file still come as one block, in the order the files were taken: the second file's
/// wait until the first has ended.
///
/// The notices of a file keep their order either way: heFileStarted, heFileInfo, heProgress 0,
/// then heProgress as the file is read (in passes: as the slowest pass moves on), heProgress 100
/// and heFileFinished once every digest is there (a size-change warning after it), or heError,
/// or for a skipped file heFileCancelled once the worker moves on. In passes, heDigestProgress
/// and heDigestReady come between heProgress 0 and heFileFinished as each pass goes.
class THashingThread {
public:
    THashingThread();
    /// Requests termination and waits for the thread to end (at most one piece read per core).
    ~THashingThread();
    THashingThread(const THashingThread&) = delete;
    THashingThread& operator=(const THashingThread&) = delete;

    /// What the front of a file reads at a time, and the size of each piece of the ring.
    static constexpr uint32_t BufferSize = 262144;

    /// Set before Start.
    void SetQueue(TFileQueue* queue) { m_queue = queue; }
    void SetWindow(INoticeSink* sink);
    /// Serial: every algorithm on the worker's thread, one pass; Parallel: two cores, whatever the
    /// machine; Automatic: two cores where there are (set before Start).
    void SetDigestThreading(TDigestThreading threading);
    /// The pieces the ring holds (set before Start); 0, the default: one per core, the memory one
    /// pass takes for its reading and the second core's copy.
    void SetRingPieces(size_t pieces) { m_ringPieces = pieces; }
    /// The time a file's digests would take on one core (estimated from its size and the types'
    /// costs) from which it is hashed in passes; 0 for every file of more than one algorithm
    /// that can be read again (set before Start).
    void SetPassesFrom(double seconds) { m_passesFrom = seconds; }
    /// Makes the algorithms instead of TDigestAlgorithm::CreateByType, for each type it gives one
    /// for (nullptr: the usual one); tests and benchmarks watch, slow or fail the feeding with it.
    /// Set before Start; called on the worker's thread for each type of each file.
    using TAlgorithmFactory = std::function<std::unique_ptr<TDigestAlgorithm>(THashType)>;
    void SetAlgorithmFactory(TAlgorithmFactory factory) { m_factory = std::move(factory); }
    void Start();

    // THashTypes mask, read at each file start unless the name carries its own.
    std::atomic<uint32_t> HashTypes{0};
    void SetHashTypes(THashTypes types) { HashTypes.store(types.mask()); }
    /// The types of a file queued without its own, asked at the file's start (set before Start);
    /// without it, HashTypes.
    void SetTypesOfOwner(std::function<THashTypes(TQueueOwner)> typesOf) { m_typesOf = std::move(typesOf); }

    /// Stops the first file in flight (whose notices go out now), at its next piece.
    void Skip();
    /// Skip of the first file in flight that owner queued (never another owner's).
    void SkipOwnedBy(TQueueOwner owner);
    /// Skip of every file in flight that owner queued.
    void StopOwnedBy(TQueueOwner owner);
    /// A skip request that has not yet ended its file.
    bool SkipRequested() const;
    bool Busy() const { return m_busy.load(); }
    /// Bytes of files through every algorithm of theirs (the slowest pass's), over all files.
    int64_t TotalBytes() const { return m_totalBytes.load(); }
    /// Bytes read again by passes that fell behind the ring, over all files.
    int64_t ReReadBytes() const;
    /// Pieces of the ring allocated so far: its memory is this times BufferSize.
    size_t RingPiecesAllocated() const;

    /// No notice reaches the old sink once this returns.
    void DetachWindow();
    void Terminate();
    bool Terminated() const { return m_terminated.load(); }
    /// Waits for the thread body to end (after Terminate, or when it ended by itself).
    void WaitFor();

private:
    struct TPass;
    struct TFlight;
    class TReaderSource;

    void Execute();
    /// The loop of each core: ends the files that are over, takes passes, takes up files.
    void RunCore(bool worker);
    void SetBusy(bool busy);
    /// With m_endLock held: a skipped file told, once the worker has moved on from it.
    void TellCancelledLocked();
    bool NoFlights() const;
    /// Takes the next queued file up, if there is one: its record, information and reader;
    /// hashes it in one pass here (through digests), or sets up its passes.
    bool AdmitNext(TDigestAlgorithmList& digests, size_t most);
    /// Fewer than most files in flight.
    bool HasRoom(size_t most) const;
    /// The test factory's algorithm for type, or null when there is none or it makes none.
    std::unique_ptr<TDigestAlgorithm> FactoryAlgorithm(THashType type);
    std::unique_ptr<TDigestAlgorithm> CreateAlgorithm(THashType type);
    /// Every algorithm fed each piece in turn, on this thread (and the digest list's helper).
    void HashInOnePass(TFlight& flight, THashTypes types, TDigestAlgorithmList& digests);
    /// The passes of PlanPasses, for the cores to take.
    void StartPasses(TFlight& flight, THashTypes types);
    /// With m_lock held: whether the file is through with every pass of its (or its one pass).
    bool OverLocked(const TFlight& flight) const;
    /// Tells the end of the files in flight that are over, first to last, and makes the next first.
    void EndFlights();
    /// The second core's thread: takes passes of the files in flight.
    void PassCore();
    /// With m_lock held by lock: takes a waiting pass (of the first file before the second's)
    /// and runs it; false when none waits.
    bool TakePass(std::unique_lock<std::mutex>& lock);
    void RunPass(TFlight& flight, TPass& pass);
    /// After a piece of the pass: its offset stored, and the progress notices it changes.
    void PassMoved(TFlight& flight, TPass& pass, int64_t offset);
    void WakeWaiters();
    /// A notice about the file: out at once while it is the first in flight, else held.
    void PostFile(TFlight& flight, THashingEvent kind, int number = 0, std::string text = {});
    void PostFile(TFlight& flight, THashingNotice notice);
    void Post(THashingNotice notice);

    TDigestAlgorithmList m_digests;       // the worker's, for files in one pass
    TDigestAlgorithmList m_secondDigests; // the second core's, alone on its core (serial)
    TSharedFolderNames m_names;           // the records' names, each folder's once (under m_admitLock)
    TDigestThreading m_threading = TDigestThreading::Automatic;
    int m_cores = 1;
    size_t m_ringPieces = 0;
    double m_passesFrom = 0.002;
    TAlgorithmFactory m_factory;
    std::unique_ptr<TPieceRing> m_ring; // made at Start
    TFileQueue* m_queue = nullptr;
    std::mutex m_sinkLock; // the sink, and which file's notices go out (TFlight::First, Held)
    INoticeSink* m_sink = nullptr;
    std::atomic<bool> m_busy{false};
    std::atomic<int64_t> m_totalBytes{0};
    std::atomic<bool> m_terminated{false};
    std::function<THashTypes(TQueueOwner)> m_typesOf;

    std::mutex m_admitLock;                         // from the queue to the files in flight
    std::mutex m_endLock;                           // the end of files told in order; the busy state
    std::optional<TQueuedFile> m_cancelled;         // a skipped file not yet told (under m_endLock)
    std::mutex m_progressLock;                      // the progress notices of the passes, in order
    mutable std::mutex m_lock;                      // the files in flight and their passes
    std::condition_variable m_passChanged;          // a file or a pass to take, a pass ended, a stop
    std::deque<std::unique_ptr<TFlight>> m_flights; // in the order they were taken; at most two
    std::thread m_passCore;                         // the second core's thread, with two cores
    std::thread m_thread;
};

} // namespace dorvane
