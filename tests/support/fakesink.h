#pragma once
// A notice sink for worker tests: records every notice and lets a test wait for one.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "core/engine/hashingthread.h"

namespace dorvane::test {

class FakeSink : public INoticeSink {
public:
    /// Runs on the worker's thread inside Post, before the notice is recorded;
    /// a hook that calls Skip() or changes HashTypes acts at an exact point.
    using Hook = std::function<void(const THashingNotice&)>;

    void Post(THashingNotice notice) override;

    void SetHook(Hook hook);
    /// Records keep the file records alive unless this is off (then File is dropped).
    void SetKeepRecords(bool keep);

    std::vector<THashingNotice> Notices() const;
    /// One line per notice: "FileStarted PATH", "Progress 40", "Error TEXT", "Idle", ...
    std::vector<std::string> Trace() const;
    int Count(THashingEvent kind) const;
    /// Waits until count notices of kind arrived; false when timeout passed first.
    bool WaitFor(THashingEvent kind, int count = 1,
                 std::chrono::milliseconds timeout = std::chrono::seconds(30));

private:
    mutable std::mutex m_lock;
    std::condition_variable m_arrived;
    std::vector<THashingNotice> m_notices;
    std::vector<std::string> m_trace;
    Hook m_hook;
    bool m_keepRecords = true;
};

/// The trace line of one notice, as FakeSink::Trace gives it.
std::string DescribeNotice(const THashingNotice& notice);

} // namespace dorvane::test
