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

#include "core/base/filedescriptor.h"
#include "core/base/longpath.h"
#include "core/check/verificationfile.h"
#include "core/engine/passplan.h"
#include "core/engine/piecering.h"

namespace dorvane {

const TMessageText sThreadQueuesNotAssigned("uthreads", "sthreadqueuesnotassigned",
                                            "Thread queues are not assigned");

// One pass over the file in passes: its algorithms, fed together, and where it stands.
struct THashingThread::TPass {
    std::vector<std::unique_ptr<TDigestAlgorithm>> Algorithms;
    double Cost = 0;
    bool Early = false;
    int64_t Offset = 0; // bytes fed; written by the pass's core, read under m_passLock
    int Percent = 0;    // the last heDigestProgress of its types
    bool Taken = false;
    bool Over = false; // every byte to the end fed and the algorithms finished
};

// The file in passes.
struct THashingThread::TPassRun {
    uint64_t File = 0; // its number in the ring
    THashFilePtr Record;
    TFileReader* Reader = nullptr;
    std::vector<TPass> Passes;
    int64_t Expected = 0;
    int64_t Slowest = 0; // bytes through every pass, told as heProgress (under m_progressLock)
    int Running = 0;
    std::atomic<bool> Failed{false};
    std::exception_ptr Failure; // the first failure, under m_passLock
};

// The file's reader as the ring's source: each piece read from the front is
// counted and told as the file's progress.
class THashingThread::TReaderSource : public IPieceSource {
public:
    TReaderSource(THashingThread& thread, TFileReader& reader) : m_thread(thread), m_reader(reader) {}
    /// In passes, the progress is the slowest pass's, told by the passes themselves.
    void SetInPasses() { m_inPasses = true; }
    size_t ReadFront(uint8_t* buffer, size_t capacity) override {
        return m_reader.ReadNext(buffer, capacity);
    }
    bool FrontEnded() const override { return m_reader.Ended(); }
    void FrontRead() override {
        if (m_inPasses)
            return;
        const int64_t done = m_reader.Done();
        m_thread.m_totalBytes.fetch_add(done - m_told);
        m_told = done;
        m_thread.Notify(heProgress, m_reader.Percent(done));
    }
    size_t ReadAgain(uint8_t* buffer, size_t count, int64_t offset) override {
        return m_reader.ReadAgain(buffer, count, offset);
    }

private:
    THashingThread& m_thread;
    TFileReader& m_reader;
    int64_t m_told = 0;
    bool m_inPasses = false;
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

void THashingThread::Skip() {
    m_skipRequested.store(true);
    WakeWaiters();
}

void THashingThread::WakeWaiters() {
    if (m_ring)
        m_ring->Wake();
    { std::lock_guard lock(m_passLock); }
    m_passChanged.notify_all();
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
    Notify(heThreadStarted, 0);
    if (!m_queue) {
        NotifyText(heError, sThreadQueuesNotAssigned.text());
        return;
    }
    TQueuedFile file;
    while (!Terminated()) {
        m_queue->WaitForWork(std::chrono::milliseconds(200));
        while (!Terminated() && m_queue->Pop(file)) {
            SetBusy(true, file.Name, file.Owner);
            ProcessFile(file);
        }
        if (!Terminated())
            SetBusy(false, std::string(), 0);
    }
}

void THashingThread::SetBusy(bool busy, const std::string& name, TQueueOwner owner) {
    if (busy != m_busy.load()) {
        m_busy.store(busy);
        Notify(busy ? heBusy : heIdle, 0);
    }
    bool skipped;
    TQueueOwner previousOwner;
    {
        std::lock_guard lock(m_ownerLock);
        skipped = m_skipRequested.exchange(false);
        previousOwner = m_fileOwner.exchange(owner);
    }
    // A request that stopped no file (made while idle, or after the file had
    // finished) is dropped: reporting a finished file as cancelled would be wrong.
    const bool cancelled = skipped && m_stoppedBySkip;
    if (cancelled) {
        THashingNotice notice;
        notice.Kind = heFileCancelled;
        notice.Text = m_currentFile;
        notice.Owner = previousOwner;
        Post(std::move(notice));
    }
    if (m_hasCurrent) {
        // Everything about the file before has been told.
        std::lock_guard lock(m_sinkLock);
        if (m_sink)
            m_sink->FileEnded(previousOwner, cancelled);
    }
    m_hasCurrent = busy;
    m_stoppedBySkip = false;
    m_currentFile = busy ? name : std::string();
}

void THashingThread::SkipOwnedBy(TQueueOwner owner) {
    {
        std::lock_guard lock(m_ownerLock);
        if (m_fileOwner.load() != owner)
            return;
        m_skipRequested.store(true);
    }
    WakeWaiters();
}

void THashingThread::ProcessFile(const TQueuedFile& file) {
    auto record = m_names.NewRecord(file.Name);
    NotifyFile(heFileStarted, record);
    try {
        TFileDescriptor input;
        if (file.Source == TFileSource::StandardInput) {
            // Read through a copy of the descriptor, at the position standard input has.
            input = TFileDescriptor(::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0));
            TFileInfo info;
            if (!input.Valid() || !GetDescriptorInfo(input.Get(), info))
                throw EFOpenError("Unable to open file \"" + file.Name + "\": " + std::strerror(errno));
            record->SetFileInfo(info);
        } else {
            record->ReadFileInfo();
        }
        NotifyFile(heFileInfo, record);
        THashList hashes;
        const std::string changed = HashFile(record, file, std::move(input), hashes);
        if (!Terminated() && !SkipRequested()) {
            record->SetHashes(std::move(hashes));
            NotifyFile(heFileFinished, record);
            // The digests are those of every byte read, as any reader of the
            // file would have seen it; the user is told that it was a moving target.
            if (!changed.empty())
                NotifyText(heError, "[EFileChanged] " + changed);
        } else if (SkipRequested()) {
            m_stoppedBySkip = true;
        }
    } catch (const std::exception& e) {
        NotifyText(heError, std::string("[") + ExceptionClassName(e) + "] " + e.what());
    }
}

std::string THashingThread::HashFile(const THashFilePtr& record, const TQueuedFile& queued,
                                     TFileDescriptor input, THashList& hashes) {
    TFileReader reader(*record, queued.Source, std::move(input), BufferSize);
    TReaderSource source(*this, reader);
    Notify(heProgress, 0);
    const THashTypes types = queued.Types ? *queued.Types
                             : m_typesOf  ? m_typesOf(queued.Owner)
                                          : THashTypes(HashTypes.load());
    double cost = 0;
    for (int t = htFirst; t <= htLast; ++t)
        if (types.contains(static_cast<THashType>(t)))
            cost += HashTypeCost(t);
    const double seconds = cost * static_cast<double>(reader.SizeAtStart()) / (1024.0 * 1024.0 * 1024.0);
    if (m_cores >= 2 && reader.CanReadAgain() && HashTypeCount(types) >= 2 && seconds >= m_passesFrom)
        return HashInPasses(record, reader, source, types, hashes);
    return HashInOnePass(reader, source, types, hashes);
}

std::unique_ptr<TDigestAlgorithm> THashingThread::CreateAlgorithm(THashType type) {
    if (m_factory) {
        if (std::unique_ptr<TDigestAlgorithm> made = m_factory(type)) {
            made->HashType = type;
            return made;
        }
    }
    return TDigestAlgorithm::CreateByType(type);
}

std::string THashingThread::HashInOnePass(TFileReader& reader, TReaderSource& source, THashTypes types,
                                          THashList& hashes) {
    m_digests.Init(types);
    if (m_factory) {
        for (int t = htFirst; t <= htLast; ++t) {
            if (!types.contains(static_cast<THashType>(t)))
                continue;
            std::unique_ptr<TDigestAlgorithm> made = m_factory(static_cast<THashType>(t));
            if (!made)
                continue;
            made->HashType = static_cast<THashType>(t);
            made->Init();
            m_digests.ReplaceItem(std::move(made));
        }
    }
    const uint64_t file = m_ring->AddFile(source);
    struct TForget {
        TPieceRing& Ring;
        uint64_t File;
        ~TForget() { Ring.RemoveFile(File); }
    } forget{*m_ring, file};
    const auto stop = [this] { return Terminated() || SkipRequested(); };
    TPieceRing::TPiece piece;
    int64_t offset = 0;
    for (;;) {
        const TPieceRing::TResult result = m_ring->Acquire(file, offset, stop, piece);
        if (result == TPieceRing::TResult::Stopped)
            return {};
        if (result == TPieceRing::TResult::End)
            break;
        try {
            m_digests.Update(piece.Data, piece.Size);
        } catch (...) {
            m_ring->Release(piece);
            throw;
        }
        offset += static_cast<int64_t>(piece.Size);
        m_ring->Release(piece);
    }
    m_digests.Final();
    m_digests.GetResults(hashes);
    Notify(heProgress, 100);
    return reader.ChangeMessage(reader.Done());
}

std::string THashingThread::HashInPasses(const THashFilePtr& record, TFileReader& reader,
                                         TReaderSource& source, THashTypes types, THashList& hashes) {
    TPassRun run;
    run.Record = record;
    run.Reader = &reader;
    run.Expected = reader.SizeAtStart();
    source.SetInPasses();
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
        run.Passes.push_back(std::move(pass));
    }
    run.File = m_ring->AddFile(source);
    {
        std::unique_lock lock(m_passLock);
        m_run = &run;
        m_passChanged.notify_all();
        TakePasses(run, lock);
        // The second core may still be feeding a pass.
        m_passChanged.wait(lock, [&] { return run.Running == 0; });
        m_run = nullptr;
    }
    m_ring->RemoveFile(run.File);
    if (run.Failure)
        std::rethrow_exception(run.Failure);
    if (Terminated() || SkipRequested())
        return {};
    // Every pass went to the end of the file as it found it; a pass that read
    // its part again after the file was cut found its end sooner.
    int64_t least = reader.Done();
    int64_t most = 0;
    for (TPass& pass : run.Passes) {
        least = std::min(least, pass.Offset);
        most = std::max(most, pass.Offset);
        for (const std::unique_ptr<TDigestAlgorithm>& algorithm : pass.Algorithms)
            hashes.SetValue(algorithm->HashType, algorithm->DigestHex());
    }
    Notify(heProgress, 100);
    return least == most ? reader.ChangeMessage(least) : reader.ChangeMessage(least, true);
}

void THashingThread::PassCore() {
    std::unique_lock lock(m_passLock);
    while (!Terminated()) {
        if (m_run)
            TakePasses(*m_run, lock);
        // Nothing waiting: the file's last passes are taken, or there is no file in passes.
        m_passChanged.wait(lock);
    }
}

void THashingThread::TakePasses(TPassRun& run, std::unique_lock<std::mutex>& lock) {
    for (;;) {
        std::vector<TPassStanding> standing;
        standing.reserve(run.Passes.size());
        const double expected = static_cast<double>(std::max<int64_t>(run.Expected, 1));
        for (const TPass& pass : run.Passes) {
            const double left = std::max(0.0, 1.0 - static_cast<double>(pass.Offset) / expected);
            standing.push_back(TPassStanding{pass.Cost * left, pass.Early, !pass.Taken});
        }
        const int picked = run.Failed.load() ? -1 : PickPass(standing, m_cores);
        if (picked < 0)
            return;
        TPass& pass = run.Passes[static_cast<size_t>(picked)];
        pass.Taken = true;
        ++run.Running;
        lock.unlock();
        std::exception_ptr failure;
        try {
            RunPass(run, pass);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        --run.Running;
        if (failure && !run.Failure) {
            run.Failure = failure;
            run.Failed.store(true);
            if (m_ring)
                m_ring->Wake(); // the other passes stop at once
        }
        m_passChanged.notify_all();
    }
}

void THashingThread::RunPass(TPassRun& run, TPass& pass) {
    const auto stop = [&] { return Terminated() || SkipRequested() || run.Failed.load(); };
    TPieceRing::TPiece piece;
    int64_t offset = 0;
    for (;;) {
        const TPieceRing::TResult result = m_ring->Acquire(run.File, offset, stop, piece);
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
        PassMoved(run, pass, offset);
    }
    for (const std::unique_ptr<TDigestAlgorithm>& algorithm : pass.Algorithms)
        algorithm->Final();
    {
        std::lock_guard lock(m_passLock);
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
        notice.File = run.Record;
        Post(std::move(notice));
    }
}

void THashingThread::PassMoved(TPassRun& run, TPass& pass, int64_t offset) {
    // One pass's notices at a time, so that the percents told only grow.
    std::lock_guard told(m_progressLock);
    int64_t slowest = offset;
    {
        std::lock_guard lock(m_passLock);
        pass.Offset = offset;
        for (const TPass& other : run.Passes)
            slowest = std::min(slowest, other.Offset);
    }
    const int percent = run.Reader->Percent(offset);
    if (percent != pass.Percent) {
        pass.Percent = percent;
        for (const std::unique_ptr<TDigestAlgorithm>& algorithm : pass.Algorithms) {
            THashingNotice notice;
            notice.Kind = heDigestProgress;
            notice.Type = algorithm->HashType;
            notice.Number = percent;
            Post(std::move(notice));
        }
    }
    if (slowest > run.Slowest) {
        m_totalBytes.fetch_add(slowest - run.Slowest);
        run.Slowest = slowest;
        Notify(heProgress, run.Reader->Percent(slowest));
    }
}

void THashingThread::Notify(THashingEvent kind, int number) {
    THashingNotice notice;
    notice.Kind = kind;
    notice.Number = number;
    Post(std::move(notice));
}

void THashingThread::NotifyText(THashingEvent kind, std::string text) {
    THashingNotice notice;
    notice.Kind = kind;
    notice.Text = std::move(text);
    Post(std::move(notice));
}

void THashingThread::NotifyFile(THashingEvent kind, const THashFilePtr& file) {
    THashingNotice notice;
    notice.Kind = kind;
    notice.File = file;
    Post(std::move(notice));
}

void THashingThread::Post(THashingNotice notice) {
    // Every notice but these is about the name being read; a cancelled file
    // comes with its owner, as it is told when the next name is taken.
    if (notice.Kind != heBusy && notice.Kind != heIdle && notice.Kind != heThreadStarted &&
        notice.Kind != heFileCancelled)
        notice.Owner = m_fileOwner.load();
    std::lock_guard lock(m_sinkLock);
    if (m_sink)
        m_sink->Post(std::move(notice));
}

} // namespace dorvane
