/*
 * A worker thread takes file names from a shared queue, hashes each regular file by reading it in
 * chunks, and reports each step as a notice to a sink. TFileQueue keeps names, each with optional
 * digest types, under one mutex, and its condition variable wakes the worker on a push or on Wake.
 * Execute waits for work and pops names one at a time. ProcessFile reads the file's info, HashFile
 * feeds its bytes to m_digests, and the results go into the THashFile record sent with
 * heFileFinished. Terminate and skip requests are looked at between chunks, and every notice
 * passes through Post under m_sinkLock.
 */
#include "core/hashingthread.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>

#include "core/verificationfile.h"

namespace dorvane {

const TMessageText sThreadQueuesNotAssigned("uthreads", "sthreadqueuesnotassigned", "Thread queues are not assigned");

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

// Tries each known type in turn. Anything else is named "Exception", and std::bad_alloc is
// reported as "EOutOfMemory".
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

// Closes the descriptor on scope exit, so each throw in HashFile after open still closes the file.
// A negative value means there is nothing to close.
class FileHandle {
public:
    explicit FileHandle(int fd) : m_fd(fd) {}
    ~FileHandle() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Reads until count bytes arrived, the file ended or the system refused.
size_t readFully(int fd, uint8_t* buffer, size_t count) {
    size_t done = 0;
    while (done < count) {
        // EINTR repeats the read, and any other error throws. A return of 0 is end of file, so a
        // result below count means the file ended first.
        const ssize_t n = ::read(fd, buffer + done, count - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            throw EReadError(std::string("Stream read error: ") + std::strerror(errno));
        }
    }
    return done;
}

} // namespace

// ---------------------------------------------------------------------------

void TFileQueue::Clear() {
    std::lock_guard lock(m_lock);
    m_names.clear();
}

int TFileQueue::Count() const {
    std::lock_guard lock(m_lock);
    return static_cast<int>(m_names.size());
}

// Notifying after the lock is released spares the woken worker from blocking at once on the mutex.
// A name pushed without types makes the worker use the global HashTypes.
void TFileQueue::Push(const std::string& name) {
    {
        std::lock_guard lock(m_lock);
        m_names.push_back(TQueuedName{name, std::nullopt});
    }
    m_pushed.notify_all();
}

void TFileQueue::Push(const std::string& name, THashTypes types) {
    {
        std::lock_guard lock(m_lock);
        m_names.push_back(TQueuedName{name, types});
    }
    m_pushed.notify_all();
}

bool TFileQueue::Pop(std::string& name) {
    std::optional<THashTypes> types;
    return Pop(name, types);
}

// On an empty queue, name and types are cleared so no values from an earlier pop remain.
bool TFileQueue::Pop(std::string& name, std::optional<THashTypes>& types) {
    std::lock_guard lock(m_lock);
    if (m_names.empty()) {
        name.clear();
        types.reset();
        return false;
    }
    name = std::move(m_names.front().Name);
    types = m_names.front().Types;
    m_names.pop_front();
    return true;
}

// Returns on a push, on Wake or after the timeout. A Wake made before the call makes it return at
// once, and m_woken is cleared on every return.
void TFileQueue::WaitForWork(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_lock);
    m_pushed.wait_for(lock, timeout, [this] { return m_woken || !m_names.empty(); });
    m_woken = false;
}

void TFileQueue::Wake() {
    {
        std::lock_guard lock(m_lock);
        m_woken = true;
    }
    m_pushed.notify_all();
}

// A single queue for the process, created on first use.
TFileQueue& FileQueue() {
    static TFileQueue queue;
    return queue;
}

// ---------------------------------------------------------------------------

THashingThread::THashingThread() = default;

// Terminate comes first so the worker leaves its loop and its wait; otherwise join would block
// until the worker saw the flag on its own.
THashingThread::~THashingThread() {
    Terminate();
    WaitFor();
}

void THashingThread::SetWindow(INoticeSink* sink) {
    std::lock_guard lock(m_sinkLock);
    m_sink = sink;
}

// A second Start while the thread object is joinable does nothing.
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

// Waking the queue makes the worker leave WaitForWork without waiting out its 200 ms timeout.
void THashingThread::Terminate() {
    m_terminated.store(true);
    if (m_queue)
        m_queue->Wake();
}

// The id check keeps the worker from joining itself, which std::thread reports with an exception.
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
    std::string name;
    // The 200 ms timeout limits how long Terminated goes unseen when no Wake arrives. The inner
    // loop empties the queue before heIdle is sent, and Pop also sets m_fileTypes for the file.
    while (!Terminated()) {
        m_queue->WaitForWork(std::chrono::milliseconds(200));
        while (!Terminated() && m_queue->Pop(name, m_fileTypes)) {
            SetBusy(true, name);
            ProcessFile(name);
        }
        if (!Terminated())
            SetBusy(false, std::string());
    }
}

// heBusy and heIdle are sent only when the state changes. Example: file A is skipped and B is
// popped; SetBusy(true, "B") reports A as cancelled while m_currentFile is still "A", and only
// then moves to B.
void THashingThread::SetBusy(bool busy, const std::string& name) {
    if (busy != m_busy.load()) {
        m_busy.store(busy);
        Notify(busy ? heBusy : heIdle, 0);
    }
    // A request that stopped no file (made while idle, or after the file had
    // finished) is dropped: reporting a finished file as cancelled would be wrong.
    if (m_skipRequested.exchange(false) && m_stoppedBySkip)
        NotifyText(heFileCancelled, m_currentFile);
    m_stoppedBySkip = false;
    m_currentFile = busy ? name : std::string();
}

// The record is shared with the notices, and heFileStarted goes out before any I/O so the sink
// learns of the file even if reading its info fails. Results are stored only when the file was
// neither terminated nor skipped. Any exception becomes an heError notice, and the worker goes on
// to the next file.
void THashingThread::ProcessFile(const std::string& name) {
    auto record = std::make_shared<THashFile>(name);
    NotifyFile(heFileStarted, record);
    try {
        record->ReadFileInfo();
        NotifyFile(heFileInfo, record);
        HashFile(*record);
        if (!Terminated() && !SkipRequested()) {
            THashList hashes;
            m_digests.GetResults(hashes);
            record->SetHashes(std::move(hashes));
            NotifyFile(heFileFinished, record);
        } else if (SkipRequested()) {
            m_stoppedBySkip = true;
        }
    } catch (const std::exception& e) {
        NotifyText(heError, std::string("[") + exceptionClassName(e) + "] " + e.what());
    }
}

void THashingThread::HashFile(THashFile& record) {
    const std::string& path = record.FileName();
    // O_NONBLOCK keeps a FIFO without a writer from hanging the worker before
    // it is refused; it is cleared again for regular files, where it has no meaning anyway.
    FileHandle file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0)
        throw EFOpenError("Unable to open file \"" + path + "\": " + std::strerror(errno));
    struct stat st {};
    if (::fstat(file.get(), &st) != 0)
        throw EFOpenError("Unable to open file \"" + path + "\": " + std::strerror(errno));
    if (S_ISDIR(st.st_mode))
        throw EFOpenError("Unable to open file \"" + path + "\": " + std::strerror(EISDIR));
    // A pipe or device has no size to read up to: hashing "size" bytes of it
    // would report the digest of empty data for something that is not empty.
    if (!S_ISREG(st.st_mode))
        throw EFOpenError("Unable to open file \"" + path + "\": Not a regular file");
    const int flags = ::fcntl(file.get(), F_GETFL);
    if (flags >= 0)
        ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK);
    ::posix_fadvise(file.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    // The size is taken once from fstat, and exactly that many bytes are hashed. A file that
    // shrinks meanwhile gives a short read and EReadError; bytes appended later are left out.
    const int64_t total = st.st_size;

    Notify(heProgress, 0);
    // Types queued with the name take precedence over the global HashTypes.
    m_digests.Init(m_fileTypes ? *m_fileTypes : THashTypes(HashTypes.load()));
    int64_t remaining = total;
    if (remaining > 0) {
        // The buffer holds at most BufferSize bytes and never more than the file. An empty file
        // skips the loop, and Final then gives the digest of no bytes.
        const size_t chunk = static_cast<size_t>(std::min<int64_t>(BufferSize, remaining));
        auto buffer = std::make_unique_for_overwrite<uint8_t[]>(chunk);
        while (!Terminated() && !SkipRequested() && remaining > 0) {
            const size_t n = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(chunk), remaining));
            if (readFully(file.get(), buffer.get(), n) != n)
                throw EReadError("Stream read error");
            m_digests.Update(buffer.get(), n);
            remaining -= static_cast<int64_t>(n);
            m_totalBytes.fetch_add(static_cast<int64_t>(n));
            // Percent of the bytes done. With total 300 and 200 remaining, the result is 33.
            Notify(heProgress, static_cast<int>(static_cast<double>(total - remaining) / static_cast<double>(total) * 100.0));
        }
    }
    // Final and the 100% notice happen only for a file read to its end; a stopped file leaves
    // m_digests unfinished until the next Init.
    if (!Terminated() && !SkipRequested()) {
        m_digests.Final();
        Notify(heProgress, 100);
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

// Holding m_sinkLock through the sink's Post means a sink that calls SetWindow or DetachWindow
// from within Post would block on this non-recursive mutex.
void THashingThread::Post(THashingNotice notice) {
    std::lock_guard lock(m_sinkLock);
    if (m_sink)
        m_sink->Post(std::move(notice));
}

} // namespace dorvane
