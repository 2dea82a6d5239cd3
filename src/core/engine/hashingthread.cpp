#include "core/engine/hashingthread.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>

#include "core/base/filedescriptor.h"
#include "core/base/longpath.h"
#include "core/check/verificationfile.h"

namespace dorvane {

const TMessageText sThreadQueuesNotAssigned("uthreads", "sthreadqueuesnotassigned",
                                            "Thread queues are not assigned");
// ---------------------------------------------------------------------------

THashingThread::THashingThread() = default;

THashingThread::~THashingThread() {
    Terminate();
    WaitFor();
}

void THashingThread::SetWindow(INoticeSink* sink) {
    std::lock_guard lock(m_sinkLock);
    m_sink = sink;
}

void THashingThread::Start() {
    if (m_thread.joinable())
        return;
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
}

void THashingThread::WaitFor() {
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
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
    std::lock_guard lock(m_ownerLock);
    if (m_fileOwner.load() == owner)
        m_skipRequested.store(true);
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
        const std::string changed = HashFile(*record, file, std::move(input));
        if (!Terminated() && !SkipRequested()) {
            THashList hashes;
            m_digests.GetResults(hashes);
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

std::string THashingThread::HashFile(THashFile& record, const TQueuedFile& queued, TFileDescriptor input) {
    TFileReader reader(record, queued.Source, std::move(input), BufferSize);
    Notify(heProgress, 0);
    m_digests.Init(queued.Types ? *queued.Types
                   : m_typesOf  ? m_typesOf(queued.Owner)
                                : THashTypes(HashTypes.load()));
    if (!m_buffer)
        m_buffer = std::make_unique_for_overwrite<uint8_t[]>(BufferSize);
    uint8_t* const buffer = m_buffer.get();
    while (!reader.Ended() && !Terminated() && !SkipRequested()) {
        const size_t got = reader.ReadNext(buffer, BufferSize);
        if (got == 0)
            break;
        m_digests.Update(buffer, got);
        m_totalBytes.fetch_add(static_cast<int64_t>(got));
        Notify(heProgress, reader.Percent(reader.Done()));
    }
    if (Terminated() || SkipRequested())
        return {};
    m_digests.Final();
    Notify(heProgress, 100);
    return reader.ChangeMessage(reader.Done());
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
