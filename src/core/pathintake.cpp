#include "core/pathintake.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <iterator>
#include <utility>

#include "core/folderwalk.h"

namespace dorvane {

TPathIntake::TPathIntake(TFileQueue& queue) : m_queue(queue) {}

TPathIntake::~TPathIntake() {
    {
        std::lock_guard lock(m_lock);
        m_stopping = true;
        m_generation.fetch_add(1);
        m_paths.clear();
    }
    m_added.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void TPathIntake::Add(std::vector<std::string> paths) {
    {
        std::lock_guard lock(m_lock);
        m_paths.insert(m_paths.end(), std::make_move_iterator(paths.begin()),
                       std::make_move_iterator(paths.end()));
        m_busy.store(true);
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
    }
    // Wakes a thread that has nothing left to take, so that it turns idle.
    m_added.notify_all();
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
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        Report(TIntakeReport::irNotFound, path, std::strerror(errno));
        return;
    }
    if (!S_ISDIR(st.st_mode)) {
        // Pipes, sockets and devices go to the worker too, which refuses them
        // with the same error as when a folder walk finds one.
        Push(path, generation);
        return;
    }
    auto cancelled = [this, generation] { return m_generation.load() != generation; };
    WalkFolder(
        path, [this, generation](const std::string& file) { Push(file, generation); },
        [this, &cancelled](const std::string& folder, const std::string& reason) {
            if (!cancelled())
                Report(TIntakeReport::irFolderUnreadable, folder, reason);
        },
        cancelled);
}

bool TPathIntake::Push(const std::string& path, uint64_t generation) {
    // Checked and pushed under the lock that Cancel takes, so that nothing of a
    // cancelled batch lands on the queue after Cancel has returned.
    std::lock_guard lock(m_lock);
    if (m_generation.load() != generation)
        return false;
    m_queue.Push(path);
    m_queued.fetch_add(1);
    return true;
}

void TPathIntake::Report(TIntakeReport::TKind kind, const std::string& path, const std::string& reason) {
    if (m_onReport)
        m_onReport(TIntakeReport{kind, path, reason});
}

} // namespace dorvane
