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
const TMessageText
    sFileSizeChanged("uthreads", "sfilesizechanged",
                     "File \"%s\" changed size while it was read: %s bytes at the start, %s bytes read");

namespace {

// Failures of the file layer; their class names appear in the error notices.
class EFOpenError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
class EReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

const char* exceptionClassName(const std::exception& e) {
    if (dynamic_cast<const EDigestError*>(&e))
        return "EDigestError";
    if (dynamic_cast<const EFOpenError*>(&e))
        return "EFOpenError";
    if (dynamic_cast<const EReadError*>(&e))
        return "EReadError";
    if (dynamic_cast<const ETVerificationError*>(&e))
        return "ETVerificationError";
    if (dynamic_cast<const std::bad_alloc*>(&e))
        return "EOutOfMemory";
    return "Exception";
}

[[noreturn]] void raiseReadError(const std::string& path, int error) {
    throw EReadError("Unable to read file \"" + path + "\": " + std::strerror(error));
}

} // namespace

// ---------------------------------------------------------------------------

void TFileQueue::Clear() {
    std::lock_guard lock(m_lock);
    m_owners.clear();
    m_turn = 0;
    m_count = 0;
}

TQueueOwner NewQueueOwner() {
    static std::atomic<TQueueOwner> last{0};
    return ++last;
}

size_t TFileQueue::RemoveOwnedBy(TQueueOwner owner) {
    std::lock_guard lock(m_lock);
    for (size_t i = 0; i < m_owners.size(); ++i) {
        if (m_owners[i].Owner != owner)
            continue;
        const size_t removed = m_owners[i].Names.size();
        m_owners.erase(m_owners.begin() + static_cast<std::ptrdiff_t>(i));
        // The turn stays with the owner that had it.
        if (m_turn > i)
            --m_turn;
        if (m_turn >= m_owners.size())
            m_turn = 0;
        m_count -= removed;
        return removed;
    }
    return 0;
}

int TFileQueue::Count() const {
    std::lock_guard lock(m_lock);
    return static_cast<int>(m_count);
}

int TFileQueue::CountOwnedBy(TQueueOwner owner) const {
    std::lock_guard lock(m_lock);
    for (const TOwnerNames& names : m_owners)
        if (names.Owner == owner)
            return static_cast<int>(names.Names.size());
    return 0;
}

void TFileQueue::Push(const std::string& name) {
    Push(TQueuedFile{name, std::nullopt, TFileSource::Path});
}

void TFileQueue::Push(const std::string& name, THashTypes types) {
    Push(TQueuedFile{name, types, TFileSource::Path});
}

void TFileQueue::Push(TQueuedFile file) {
    {
        std::lock_guard lock(m_lock);
        auto names = std::find_if(m_owners.begin(), m_owners.end(),
                                  [&](const TOwnerNames& n) { return n.Owner == file.Owner; });
        if (names == m_owners.end()) {
            m_owners.push_back(TOwnerNames{file.Owner, {}});
            names = m_owners.end() - 1;
        }
        names->Names.push_back(std::move(file));
        ++m_count;
    }
    m_pushed.notify_all();
}

bool TFileQueue::Pop(std::string& name) {
    std::optional<THashTypes> types;
    return Pop(name, types);
}

bool TFileQueue::Pop(std::string& name, std::optional<THashTypes>& types) {
    TQueuedFile file;
    const bool popped = Pop(file);
    name = std::move(file.Name);
    types = file.Types;
    return popped;
}

bool TFileQueue::Pop(TQueuedFile& file) {
    std::lock_guard lock(m_lock);
    if (m_owners.empty()) {
        file = TQueuedFile{};
        return false;
    }
    if (m_turn >= m_owners.size())
        m_turn = 0;
    TOwnerNames& names = m_owners[m_turn];
    file = std::move(names.Names.front());
    names.Names.pop_front();
    --m_count;
    if (names.Names.empty())
        m_owners.erase(m_owners.begin() + static_cast<std::ptrdiff_t>(m_turn)); // the next owner moves up
    else
        ++m_turn;
    return true;
}

void TFileQueue::WaitForWork(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_lock);
    m_pushed.wait_for(lock, timeout, [this] { return m_woken || m_count > 0; });
    m_woken = false;
}

void TFileQueue::Wake() {
    {
        std::lock_guard lock(m_lock);
        m_woken = true;
    }
    m_pushed.notify_all();
}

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
        NotifyText(heError, std::string("[") + exceptionClassName(e) + "] " + e.what());
    }
}

std::string THashingThread::HashFile(THashFile& record, const TQueuedFile& queued, TFileDescriptor input) {
    const TFileSource source = queued.Source;
    const std::string path = record.FileName();
    // What the path leads to was looked up a moment ago for the file information.
    const TFileInfo info = record.FileInfo();
    if (info.Attributes & faDirectory)
        throw EFOpenError("Unable to open file \"" + path + "\": " + std::strerror(EISDIR));
    // A pipe or a device may never end, and what it gives is not a file's
    // content: only one the user named is read.
    if ((info.Attributes & faSystem) && source == TFileSource::Path)
        throw EFOpenError("Unable to open file \"" + path + "\": Not a regular file");
    TFileDescriptor file = std::move(input);
    if (!file.Valid()) {
        // O_NONBLOCK keeps a pipe put in the file's place since the lookup from
        // hanging the worker; for a regular file it has no effect. A pipe the
        // user named waits for its writer, as any reader of it would.
        const int blocking = source == TFileSource::Path ? O_NONBLOCK : 0;
        file = OpenLongPath(path, O_RDONLY | O_CLOEXEC | blocking);
        if (!file.Valid())
            throw EFOpenError("Unable to open file \"" + path + "\": " + std::strerror(errno));
        // The lookup above only guides: the name may lead elsewhere by now (a
        // link to /dev/zero exchanged for the file would be read for ever).
        // What was opened decides.
        struct stat opened {};
        if (::fstat(file.Get(), &opened) != 0)
            raiseReadError(path, errno);
        if (S_ISDIR(opened.st_mode))
            throw EFOpenError("Unable to open file \"" + path + "\": " + std::strerror(EISDIR));
        if (!S_ISREG(opened.st_mode) && source == TFileSource::Path)
            throw EFOpenError("Unable to open file \"" + path + "\": Not a regular file");
    }
    const int64_t sizeAtStart = info.Size;
    // Read-ahead only pays for files of more than one piece.
    if (sizeAtStart > static_cast<int64_t>(BufferSize))
        ::posix_fadvise(file.Get(), 0, 0, POSIX_FADV_SEQUENTIAL);

    Notify(heProgress, 0);
    m_digests.Init(queued.Types ? *queued.Types
                   : m_typesOf  ? m_typesOf(queued.Owner)
                                : THashTypes(HashTypes.load()));
    if (!m_buffer)
        m_buffer = std::make_unique_for_overwrite<uint8_t[]>(BufferSize);
    uint8_t* const buffer = m_buffer.get();

    // The file is read to its end, not to the size found at the start: files
    // under /proc report 0 bytes and have content, and a file may grow or
    // shrink while it is read. The size only guides the progress.
    int64_t expected = sizeAtStart;
    int64_t done = 0;
    bool ended = false;
    while (!ended && !Terminated() && !SkipRequested()) {
        // One byte more than the size still expected, so that a file ending
        // there shows its end with the same read instead of one more.
        size_t want = BufferSize;
        if (done < expected)
            want = static_cast<size_t>(std::min<int64_t>(BufferSize, expected - done + 1));
        size_t got = 0;
        while (got < want) {
            const ssize_t n = ::read(file.Get(), buffer + got, want - got);
            if (n > 0) {
                got += static_cast<size_t>(n);
                if (got < want && done + static_cast<int64_t>(got) == expected) {
                    ended = true;
                    break;
                }
            } else if (n == 0) {
                ended = true;
                break;
            } else if (errno != EINTR) {
                raiseReadError(path, errno);
            }
        }
        if (got == 0)
            break;
        m_digests.Update(buffer, got);
        done += static_cast<int64_t>(got);
        m_totalBytes.fetch_add(static_cast<int64_t>(got));
        if (done >= expected && !ended) {
            // At or past the size known and not at the end: measure against
            // the size the file has now.
            struct stat now {};
            if (::fstat(file.Get(), &now) == 0 && now.st_size > expected)
                expected = now.st_size;
        }
        // Still past it (a file of no reported size, or one being appended to):
        // the end is near but not known.
        const int percent =
            done <= expected
                ? static_cast<int>(static_cast<double>(done) / static_cast<double>(expected) * 100.0)
                : 99;
        Notify(heProgress, percent);
    }
    if (Terminated() || SkipRequested())
        return {};
    m_digests.Final();
    Notify(heProgress, 100);

    // A size that differs at the end from the one at the start: the file was
    // written to while it was read. (Files under /proc and /sys report a fixed
    // size whatever they give, so a size that stayed is no change.) A file
    // that ended at the size it had at the start has not changed.
    if (done == sizeAtStart)
        return {};
    struct stat atEnd {};
    if (::fstat(file.Get(), &atEnd) != 0 || atEnd.st_size == sizeAtStart)
        return {};
    return FormatMessage(sFileSizeChanged.text(), {path, InsertThousandSeparators(',', sizeAtStart),
                                                   InsertThousandSeparators(',', done)});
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
