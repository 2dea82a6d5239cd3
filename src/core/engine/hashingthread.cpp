#include "core/engine/hashingthread.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <new>
#include <stdexcept>
#include <utility>

#include "core/base/filedescriptor.h"
#include "core/base/longpath.h"
#include "core/check/verificationfile.h"
#include "core/engine/passplan.h"
#include "core/engine/piecering.h"

namespace dorvane {

const TMessageText sThreadQueuesNotAssigned("uthreads", "sthreadqueuesnotassigned",
                                            "Thread queues are not assigned");

// One pass over a file in passes: its algorithms, fed together, and where it stands.
struct THashingThread::TPass {
    std::vector<std::unique_ptr<TDigestAlgorithm>> Algorithms;
    double Cost = 0;
    bool Early = false;
    int64_t Offset = 0; // bytes fed; written by the pass's core, read under m_lock
    int Percent = 0;    // the last heDigestProgress of its types
    bool Taken = false;
    bool Over = false; // every byte to the end fed and the algorithms finished
};

// A file in flight: taken from the queue and not yet ended. Its notices go out
// at once while it is the first in flight; the second one's wait in Held.
struct THashingThread::TFlight {
    TQueuedFile Queued;
    THashFilePtr Record;
    std::unique_ptr<TFileReader> Reader;
    std::unique_ptr<TReaderSource> Source;
    uint64_t File = 0; // its number in the ring, 0 when none
    bool InPasses = false;
    std::vector<TPass> Passes; // under m_lock
    int Running = 0;           // passes being fed, under m_lock
    bool Ready = false;        // set up (in passes) or hashed (in one pass), under m_lock
    int64_t Expected = 0;
    int64_t Slowest = 0;           // bytes through every pass, told as heProgress (under m_progressLock)
    std::atomic<bool> Stop{false}; // skipped: stop at the next piece
    std::atomic<bool> Failed{false};
    std::string Error;                // the error notice's text, once Failed (under m_lock)
    THashList Hashes;                 // in one pass: the digests, once Ready
    std::string Changed;              // in one pass: the size-change message
    bool First = false;               // its notices go out at once (under m_sinkLock)
    std::vector<THashingNotice> Held; // (under m_sinkLock)
};

// The file's reader as the ring's source: in one pass, each piece read from
// the front is counted and told as the file's progress; in passes, the passes
// tell their own.
class THashingThread::TReaderSource : public IPieceSource {
public:
    TReaderSource(THashingThread& thread, TFlight& flight) : m_thread(thread), m_flight(flight) {}
    size_t ReadFront(uint8_t* buffer, size_t capacity) override {
        return m_flight.Reader->ReadNext(buffer, capacity);
    }
    bool FrontEnded() const override { return m_flight.Reader->Ended(); }
    void FrontRead() override {
        if (m_flight.InPasses)
            return;
        const int64_t done = m_flight.Reader->Done();
        m_thread.m_totalBytes.fetch_add(done - m_told);
        m_told = done;
        m_thread.PostFile(m_flight, heProgress, m_flight.Reader->Percent(done));
    }
    size_t ReadAgain(uint8_t* buffer, size_t count, int64_t offset) override {
        return m_flight.Reader->ReadAgain(buffer, count, offset);
    }

private:
    THashingThread& m_thread;
    TFlight& m_flight;
    int64_t m_told = 0;
};

// ---------------------------------------------------------------------------

THashingThread::THashingThread() = default;

THashingThread::~THashingThread() {
    Terminate();
    WaitFor();
}

void THashingThread::SetDigestThreading(TDigestThreading threading) {
    m_threading = threading;
    m_digests.SetThreading(threading);
}

int64_t THashingThread::ReReadBytes() const {
    return m_ring ? m_ring->ReReadBytes() : 0;
}

size_t THashingThread::RingPiecesAllocated() const {
    return m_ring ? m_ring->PiecesAllocated() : 0;
}

void THashingThread::WakeWaiters() {
    if (m_ring)
        m_ring->Wake();
    { std::lock_guard lock(m_lock); }
    m_passChanged.notify_all();
}

bool THashingThread::SkipRequested() const {
    std::lock_guard lock(m_lock);
    return !m_flights.empty() && m_flights.front()->Stop.load();
}

void THashingThread::Skip() {
    {
        std::lock_guard lock(m_lock);
        if (m_flights.empty())
            return; // stops no file: dropped
        m_flights.front()->Stop.store(true);
    }
    WakeWaiters();
}

void THashingThread::SkipOwnedBy(TQueueOwner owner) {
    {
        std::lock_guard lock(m_lock);
        const auto found = std::find_if(m_flights.begin(), m_flights.end(),
                                        [&](const auto& flight) { return flight->Queued.Owner == owner; });
        if (found == m_flights.end())
            return;
        (*found)->Stop.store(true);
    }
    WakeWaiters();
}

void THashingThread::StopOwnedBy(TQueueOwner owner) {
    {
        std::lock_guard lock(m_lock);
        for (const std::unique_ptr<TFlight>& flight : m_flights)
            if (flight->Queued.Owner == owner)
                flight->Stop.store(true);
    }
    WakeWaiters();
}

void THashingThread::SetWindow(INoticeSink* sink) {
    std::lock_guard lock(m_sinkLock);
    m_sink = sink;
}

void THashingThread::Start() {
    if (m_thread.joinable())
        return;
    switch (m_threading) {
    case TDigestThreading::Serial:
        m_cores = 1;
        break;
    case TDigestThreading::Parallel:
        m_cores = 2;
        break;
    case TDigestThreading::Automatic:
        m_cores = std::thread::hardware_concurrency() >= 2 ? 2 : 1;
        break;
    }
    // One piece per core: a file in passes holds what one pass held before
    // for its reading and the second core's copy.
    m_ring = std::make_unique<TPieceRing>(m_ringPieces > 0 ? m_ringPieces : static_cast<size_t>(m_cores),
                                          BufferSize);
    // The second core's files in one pass come while the worker is busy: no helper for them.
    m_secondDigests.SetThreading(TDigestThreading::Serial);
    if (m_cores >= 2)
        m_passCore = std::thread([this] { PassCore(); });
    m_thread = std::thread([this] { Execute(); });
}

void THashingThread::DetachWindow() {
    // Taking the lock waits for a Post in progress, so the old sink is
    // never called once this returns.
    std::lock_guard lock(m_sinkLock);
    m_sink = nullptr;
}

void THashingThread::Terminate() {
    m_terminated.store(true);
    if (m_queue)
        m_queue->Wake();
    WakeWaiters();
}

void THashingThread::WaitFor() {
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
    // The second core's thread ends when termination is requested; the
    // worker's own body may also have ended by itself (no queue).
    if (Terminated() && m_passCore.joinable() && m_passCore.get_id() != std::this_thread::get_id())
        m_passCore.join();
}

void THashingThread::Execute() {
    Post(THashingNotice{});
    if (!m_queue) {
        THashingNotice notice;
        notice.Kind = heError;
        notice.Text = sThreadQueuesNotAssigned.text();
        Post(std::move(notice));
        return;
    }
    RunCore(true);
}

void THashingThread::RunCore(bool worker) {
    const size_t most = m_cores >= 2 ? 2 : 1;
    TDigestAlgorithmList& digests = worker ? m_digests : m_secondDigests;
    std::unique_lock lock(m_lock);
    while (!Terminated()) {
        lock.unlock();
        EndFlights();
        lock.lock();
        if (Terminated())
            break;
        // A waiting pass first, the first file's before the second's.
        if (TakePass(lock))
            continue;
        // The worker takes up the files; the second core takes up the second
        // file in flight when the worker is held by a pass of the first.
        const bool room =
            worker ? m_flights.size() < most
                   : m_flights.size() == 1 && m_flights.front()->InPasses && m_flights.front()->Running > 0;
        if (room) {
            lock.unlock();
            if (AdmitNext(digests, most)) {
                lock.lock();
                continue;
            }
            if (worker && NoFlights()) {
                if (!Terminated())
                    SetBusy(false);
                m_queue->WaitForWork(std::chrono::milliseconds(200));
                lock.lock();
                continue;
            }
            lock.lock();
        }
        // The passes of the files in flight are all taken: wait for one to
        // end (it wakes this thread), looking at the queue now and then. With
        // no file in flight the second core waits for the worker to take one.
        if (!worker && m_flights.empty())
            m_passChanged.wait(lock);
        else
            m_passChanged.wait_for(lock, std::chrono::milliseconds(20));
    }
}

bool THashingThread::NoFlights() const {
    std::lock_guard lock(m_lock);
    return m_flights.empty();
}

bool THashingThread::HasRoom(size_t most) const {
    std::lock_guard lock(m_lock);
    return m_flights.size() < most;
}

void THashingThread::SetBusy(bool busy) {
    std::lock_guard end(m_endLock);
    if (busy != m_busy.load()) {
        m_busy.store(busy);
        THashingNotice notice;
        notice.Kind = busy ? heBusy : heIdle;
        Post(std::move(notice));
    }
    TellCancelledLocked();
}

void THashingThread::TellCancelledLocked() {
    // A skipped file is told once the worker moves on: to the next file, or to idle.
    if (!m_cancelled)
        return;
    const TQueuedFile cancelled = *std::exchange(m_cancelled, std::nullopt);
    THashingNotice notice;
    notice.Kind = heFileCancelled;
    notice.Text = cancelled.Name;
    notice.Owner = cancelled.Owner;
    Post(std::move(notice));
    std::lock_guard lock(m_sinkLock);
    if (m_sink)
        m_sink->FileEnded(cancelled.Owner, true);
}

bool THashingThread::AdmitNext(TDigestAlgorithmList& digests, size_t most) {
    auto owned = std::make_unique<TFlight>();
    TFlight& flight = *owned;
    bool first = false;
    {
        // From the queue to the files in flight in one step, so that the files
        // are in flight in the order they were queued, whichever core takes them.
        std::lock_guard admit(m_admitLock);
        if (!HasRoom(most) || !m_queue->Pop(flight.Queued))
            return false;
        flight.Record = m_names.NewRecord(flight.Queued.Name);
        SetBusy(true);
        std::lock_guard lock(m_lock);
        m_flights.push_back(std::move(owned));
        first = m_flights.size() == 1;
    }
    if (first) {
        // (Never under m_lock: a receiver may skip from inside a notice.)
        std::lock_guard sink(m_sinkLock);
        flight.First = true;
    }
    PostFile(flight, heFileStarted);
    const auto failed = [&](const std::exception& e) {
        std::lock_guard lock(m_lock);
        flight.Error = std::string("[") + ExceptionClassName(e) + "] " + e.what();
        flight.Failed.store(true);
        flight.Ready = true;
    };
    try {
        TFileDescriptor input;
        if (flight.Queued.Source == TFileSource::StandardInput) {
            // Read through a copy of the descriptor, at the position standard input has.
            input = TFileDescriptor(::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0));
            TFileInfo info;
            if (!input.Valid() || !GetDescriptorInfo(input.Get(), info))
                throw EFOpenError("Unable to open file \"" + flight.Queued.Name +
                                  "\": " + std::strerror(errno));
            flight.Record->SetFileInfo(info);
        } else {
            flight.Record->ReadFileInfo();
        }
        PostFile(flight, heFileInfo);
        flight.Reader =
            std::make_unique<TFileReader>(*flight.Record, flight.Queued.Source, std::move(input), BufferSize);
        flight.Source = std::make_unique<TReaderSource>(*this, flight);
        PostFile(flight, heProgress, 0);
        const THashTypes types = flight.Queued.Types ? *flight.Queued.Types
                                 : m_typesOf         ? m_typesOf(flight.Queued.Owner)
                                                     : THashTypes(HashTypes.load());
        double cost = 0;
        for (int t = htFirst; t <= htLast; ++t)
            if (types.contains(static_cast<THashType>(t)))
                cost += HashTypeCost(t);
        const double seconds =
            cost * static_cast<double>(flight.Reader->SizeAtStart()) / (1024.0 * 1024.0 * 1024.0);
        if (m_cores >= 2 && flight.Reader->CanReadAgain() && HashTypeCount(types) >= 2 &&
            seconds >= m_passesFrom)
            StartPasses(flight, types);
        else
            HashInOnePass(flight, types, digests);
    } catch (const std::exception& e) {
        failed(e);
    }
    return true;
}

std::unique_ptr<TDigestAlgorithm> THashingThread::FactoryAlgorithm(THashType type) {
    std::unique_ptr<TDigestAlgorithm> made = m_factory ? m_factory(type) : nullptr;
    if (made)
        made->HashType = type;
    return made;
}

std::unique_ptr<TDigestAlgorithm> THashingThread::CreateAlgorithm(THashType type) {
    if (std::unique_ptr<TDigestAlgorithm> made = FactoryAlgorithm(type))
        return made;
    return TDigestAlgorithm::CreateByType(type);
}

void THashingThread::HashInOnePass(TFlight& flight, THashTypes types, TDigestAlgorithmList& digests) {
    digests.Init(types);
    if (m_factory) {
        for (int t = htFirst; t <= htLast; ++t) {
            if (!types.contains(static_cast<THashType>(t)))
                continue;
            if (std::unique_ptr<TDigestAlgorithm> made = FactoryAlgorithm(static_cast<THashType>(t))) {
                made->Init();
                digests.ReplaceItem(std::move(made));
            }
        }
    }
    const uint64_t file = m_ring->AddFile(*flight.Source);
    struct TForget {
        TPieceRing& Ring;
        uint64_t File;
        ~TForget() { Ring.RemoveFile(File); }
    } forget{*m_ring, file};
    const auto stop = [&] { return Terminated() || flight.Stop.load(); };
    TPieceRing::TPiece piece;
    int64_t offset = 0;
    bool ended = false;
    for (;;) {
        const TPieceRing::TResult result = m_ring->Acquire(file, offset, stop, piece);
        if (result == TPieceRing::TResult::Stopped)
            break;
        if (result == TPieceRing::TResult::End) {
            ended = true;
            break;
        }
        try {
            digests.Update(piece.Data, piece.Size);
        } catch (...) {
            m_ring->Release(piece);
            throw;
        }
        offset += static_cast<int64_t>(piece.Size);
        m_ring->Release(piece);
    }
    if (ended && !stop()) {
        digests.Final();
        digests.GetResults(flight.Hashes);
        flight.Changed = flight.Reader->ChangeMessage(flight.Reader->Done());
    }
    std::lock_guard lock(m_lock);
    flight.Ready = true;
}

void THashingThread::StartPasses(TFlight& flight, THashTypes types) {
    std::vector<TPass> passes;
    for (const TPlannedPass& planned : PlanPasses(types, m_cores, true)) {
        TPass pass;
        pass.Cost = planned.Cost;
        pass.Early = planned.Early;
        for (int t = htFirst; t <= htLast; ++t) {
            if (!planned.Types.contains(static_cast<THashType>(t)))
                continue;
            pass.Algorithms.push_back(CreateAlgorithm(static_cast<THashType>(t)));
            pass.Algorithms.back()->Init();
        }
        passes.push_back(std::move(pass));
    }
    flight.Expected = flight.Reader->SizeAtStart();
    flight.InPasses = true;
    flight.File = m_ring->AddFile(*flight.Source, static_cast<int>(passes.size()));
    {
        std::lock_guard lock(m_lock);
        flight.Passes = std::move(passes);
        flight.Ready = true;
    }
    m_passChanged.notify_all();
}

bool THashingThread::OverLocked(const TFlight& flight) const {
    if (!flight.Ready || flight.Running > 0)
        return false;
    if (!flight.InPasses || flight.Failed.load() || flight.Stop.load() || Terminated())
        return true;
    return std::all_of(flight.Passes.begin(), flight.Passes.end(),
                       [](const TPass& pass) { return pass.Over; });
}

void THashingThread::EndFlights() {
    std::lock_guard end(m_endLock);
    for (;;) {
        TFlight* first = nullptr;
        {
            std::lock_guard lock(m_lock);
            if (m_flights.empty() || !OverLocked(*m_flights.front()))
                return;
            first = m_flights.front().get();
        }
        if (Terminated())
            return; // the file gets no further notice
        TFlight& flight = *first;
        // The file is told as it stands now: a skip that comes while its end
        // is told is dropped.
        const bool skipped = flight.Stop.load() && !flight.Failed.load();
        if (flight.Failed.load()) {
            PostFile(flight, heError, 0, flight.Error);
        } else if (!skipped) {
            std::string changed = flight.Changed;
            THashList hashes = std::move(flight.Hashes); // the flight ends here
            if (flight.InPasses) {
                // Every pass went to the end of the file as it found it; a pass
                // that read its part again after the file was cut found its end sooner.
                int64_t least = flight.Reader->Done();
                int64_t most = 0;
                for (TPass& pass : flight.Passes) {
                    least = std::min(least, pass.Offset);
                    most = std::max(most, pass.Offset);
                    for (const std::unique_ptr<TDigestAlgorithm>& algorithm : pass.Algorithms)
                        hashes.SetValue(algorithm->HashType, algorithm->DigestHex());
                }
                changed = flight.Reader->ChangeMessage(least, least != most);
            }
            PostFile(flight, heProgress, 100);
            flight.Record->SetHashes(std::move(hashes));
            PostFile(flight, heFileFinished);
            // The digests are those of every byte read, as any reader of the
            // file would have seen it; the user is told that it was a moving target.
            if (!changed.empty())
                PostFile(flight, heError, 0, "[EFileChanged] " + changed);
        }
        std::unique_ptr<TFlight> done;
        TFlight* next = nullptr;
        {
            std::lock_guard lock(m_lock);
            done = std::move(m_flights.front());
            m_flights.pop_front();
            if (!m_flights.empty())
                next = m_flights.front().get();
        }
        if (done->File != 0)
            m_ring->RemoveFile(done->File);
        if (skipped) {
            m_cancelled = done->Queued;
            // With the next file taken up already, the worker has moved on.
            if (next)
                TellCancelledLocked();
        } else {
            std::lock_guard lock(m_sinkLock);
            if (m_sink)
                m_sink->FileEnded(done->Queued.Owner, false);
        }
        if (next) {
            // The next file's notices held so far go out, and from now on at once.
            std::lock_guard lock(m_sinkLock);
            next->First = true;
            if (m_sink)
                for (THashingNotice& notice : next->Held)
                    m_sink->Post(std::move(notice));
            next->Held.clear();
        }
        // Only a file in passes, or one beside another, has a core waiting on
        // its end; a small file's end wakes nobody (the worker ends it itself).
        const bool someoneWaits = done->InPasses || next != nullptr;
        done.reset();
        if (someoneWaits)
            m_passChanged.notify_all();
    }
}

void THashingThread::PassCore() {
    RunCore(false);
}

bool THashingThread::TakePass(std::unique_lock<std::mutex>& lock) {
    for (const std::unique_ptr<TFlight>& owned : m_flights) {
        TFlight& flight = *owned;
        if (!flight.InPasses || !flight.Ready || flight.Failed.load() || flight.Stop.load())
            continue;
        std::vector<TPassStanding> standing;
        standing.reserve(flight.Passes.size());
        const double expected = static_cast<double>(std::max<int64_t>(flight.Expected, 1));
        for (const TPass& pass : flight.Passes) {
            const double left = std::max(0.0, 1.0 - static_cast<double>(pass.Offset) / expected);
            standing.push_back(TPassStanding{pass.Cost * left, pass.Early, !pass.Taken});
        }
        const int picked = PickPass(standing, m_cores);
        if (picked < 0)
            continue;
        TPass& pass = flight.Passes[static_cast<size_t>(picked)];
        pass.Taken = true;
        ++flight.Running;
        lock.unlock();
        std::string failure;
        try {
            RunPass(flight, pass);
        } catch (const std::exception& e) {
            failure = std::string("[") + ExceptionClassName(e) + "] " + e.what();
        }
        lock.lock();
        --flight.Running;
        if (!failure.empty() && !flight.Failed.load()) {
            flight.Error = failure;
            flight.Failed.store(true);
            if (m_ring)
                m_ring->Wake(); // the other passes stop at once
        }
        m_passChanged.notify_all();
        // Its end may be the file's: told by whichever core ends its last pass.
        lock.unlock();
        EndFlights();
        lock.lock();
        return true;
    }
    return false;
}

void THashingThread::RunPass(TFlight& flight, TPass& pass) {
    const auto stop = [&] { return Terminated() || flight.Stop.load() || flight.Failed.load(); };
    TPieceRing::TPiece piece;
    int64_t offset = 0;
    for (;;) {
        const TPieceRing::TResult result = m_ring->Acquire(flight.File, offset, stop, piece);
        if (result == TPieceRing::TResult::Stopped)
            return;
        if (result == TPieceRing::TResult::End)
            break;
        try {
            for (const std::unique_ptr<TDigestAlgorithm>& algorithm : pass.Algorithms)
                algorithm->Update(piece.Data, piece.Size);
        } catch (...) {
            m_ring->Release(piece);
            throw;
        }
        offset += static_cast<int64_t>(piece.Size);
        m_ring->Release(piece);
        PassMoved(flight, pass, offset);
    }
    for (const std::unique_ptr<TDigestAlgorithm>& algorithm : pass.Algorithms)
        algorithm->Final();
    {
        std::lock_guard lock(m_lock);
        pass.Over = true;
    }
    // A file being stopped tells no more of its digests.
    if (stop())
        return;
    for (const std::unique_ptr<TDigestAlgorithm>& algorithm : pass.Algorithms) {
        THashingNotice notice;
        notice.Kind = heDigestReady;
        notice.Type = algorithm->HashType;
        notice.Text = algorithm->DigestHex();
        notice.File = flight.Record;
        PostFile(flight, std::move(notice));
    }
}

void THashingThread::PassMoved(TFlight& flight, TPass& pass, int64_t offset) {
    // One pass's notices at a time, so that the percents told only grow.
    std::lock_guard told(m_progressLock);
    int64_t slowest = offset;
    {
        std::lock_guard lock(m_lock);
        pass.Offset = offset;
        for (const TPass& other : flight.Passes)
            slowest = std::min(slowest, other.Offset);
    }
    const int percent = flight.Reader->Percent(offset);
    if (percent != pass.Percent) {
        pass.Percent = percent;
        for (const std::unique_ptr<TDigestAlgorithm>& algorithm : pass.Algorithms) {
            THashingNotice notice;
            notice.Kind = heDigestProgress;
            notice.Type = algorithm->HashType;
            notice.Number = percent;
            PostFile(flight, std::move(notice));
        }
    }
    if (slowest > flight.Slowest) {
        m_totalBytes.fetch_add(slowest - flight.Slowest);
        flight.Slowest = slowest;
        PostFile(flight, heProgress, flight.Reader->Percent(slowest));
    }
}

void THashingThread::PostFile(TFlight& flight, THashingEvent kind, int number, std::string text) {
    THashingNotice notice;
    notice.Kind = kind;
    notice.Number = number;
    notice.Text = std::move(text);
    if (kind == heFileStarted || kind == heFileInfo || kind == heFileFinished)
        notice.File = flight.Record;
    PostFile(flight, std::move(notice));
}

void THashingThread::PostFile(TFlight& flight, THashingNotice notice) {
    notice.Owner = flight.Queued.Owner;
    std::lock_guard lock(m_sinkLock);
    if (!flight.First) {
        flight.Held.push_back(std::move(notice));
        return;
    }
    if (m_sink)
        m_sink->Post(std::move(notice));
}

void THashingThread::Post(THashingNotice notice) {
    std::lock_guard lock(m_sinkLock);
    if (m_sink)
        m_sink->Post(std::move(notice));
}

} // namespace dorvane
