#include "core/engine/pathintake.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <iterator>
#include <utility>

#include "core/engine/folderwalk.h"

namespace dorvane {

TPathIntake::TPathIntake(IFileTarget& queue, TIntakeOptions options) : m_queue(queue), m_options(options) {}

TPathIntake::~TPathIntake() {
    Stop();
}

void TPathIntake::Stop() {
    {
        std::lock_guard lock(m_lock);
        m_stopping = true;
        m_generation.fetch_add(1);
        m_paths.clear();
    }
    m_added.notify_all();
    m_room.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void TPathIntake::Add(std::vector<std::string> paths) {
    {
        std::lock_guard lock(m_lock);
        m_paths.insert(m_paths.end(), std::make_move_iterator(paths.begin()),
                       std::make_move_iterator(paths.end()));
        if (m_stopping)
            return;
        m_busy.store(true);
        ++m_batchesAdded;
        if (!m_thread.joinable())
            m_thread = std::thread([this] { Execute(); });
    }
    m_added.notify_all();
}

void TPathIntake::Cancel() {
    {
        std::lock_guard lock(m_lock);
        m_generation.fetch_add(1);
        m_paths.clear();
        // The files queued before are the caller's to clear from the queue; they
        // no longer count against the bound.
        m_done = m_queued.load();
    }
    // Wakes a thread that has nothing left to take, so that it turns idle, or
    // one that waits for room, so that it drops the file it holds.
    m_added.notify_all();
    m_room.notify_all();
}

void TPathIntake::Done(int64_t count) {
    bool wake = false;
    {
        std::lock_guard lock(m_lock);
        m_done += count;
        wake = m_waitingForRoom && m_queued.load() - m_done <= m_options.MaxAhead / 2;
    }
    if (wake)
        m_room.notify_all();
}

bool TPathIntake::WaitIdle(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_lock);
    return m_idle.wait_for(lock, timeout, [this] { return !m_busy.load(); });
}

void TPathIntake::Execute() {
    for (;;) {
        std::string path;
        uint64_t generation = 0;
        {
            std::unique_lock lock(m_lock);
            m_added.wait(lock, [this] { return m_stopping || !m_paths.empty() || m_busy.load(); });
            if (m_stopping)
                return;
            if (m_paths.empty()) {
                // Everything added has been taken, or was cancelled.
                m_busy.store(false);
                m_batchesDone.store(m_batchesAdded);
                m_idle.notify_all();
                lock.unlock();
                if (m_onIdle)
                    m_onIdle();
                continue;
            }
            path = std::move(m_paths.front());
            m_paths.pop_front();
            generation = m_generation.load();
        }
        Take(path, generation);
    }
}

void TPathIntake::Take(const std::string& path, uint64_t generation) {
    if (m_options.StandardInput && path == "-") {
        Push(TQueuedFile{path, std::nullopt, TFileSource::StandardInput}, generation);
        return;
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        Report(TIntakeReport::irNotFound, path, std::strerror(errno));
        return;
    }
    if (!S_ISDIR(st.st_mode)) {
        // Pipes, sockets and devices go to the worker too, which refuses them
        // with the same error as when a folder walk finds one, unless the user
        // named them and the options let such a path be read.
        Push(TQueuedFile{path, std::nullopt,
                         m_options.NamedPaths ? TFileSource::NamedPath : TFileSource::Path},
             generation);
        return;
    }
    auto cancelled = [this, generation] { return !Current(generation); };
    WalkFolder(
        path,
        [this, generation](const std::string& file) {
            if (!m_filter || m_filter(file))
                Push(TQueuedFile{file, std::nullopt, TFileSource::Path}, generation);
        },
        [this, &cancelled](const std::string& folder, const std::string& reason) {
            if (!cancelled())
                Report(TIntakeReport::irFolderUnreadable, folder, reason);
        },
        cancelled);
}

bool TPathIntake::Push(TQueuedFile file, uint64_t generation) {
    // Checked and pushed under the lock that Cancel takes, so that nothing of a
    // cancelled batch lands on the queue after Cancel has returned.
    std::unique_lock lock(m_lock);
    const int64_t bound = m_options.MaxAhead;
    if (bound > 0 && m_queued.load() - m_done >= bound) {
        // Full: the intake goes on once the receiver is through with half of
        // the files, so that it is woken once for many of them.
        m_waitingForRoom = true;
        m_room.wait(lock, [&] { return !Current(generation) || m_queued.load() - m_done <= bound / 2; });
        m_waitingForRoom = false;
    }
    if (!Current(generation))
        return false;
    m_queue.Push(std::move(file));
    m_queued.fetch_add(1);
    return true;
}

void TPathIntake::Report(TIntakeReport::TKind kind, const std::string& path, const std::string& reason) {
    if (m_onReport)
        m_onReport(TIntakeReport{kind, path, reason, m_queued.load()});
}

} // namespace dorvane
