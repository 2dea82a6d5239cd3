#pragma once
// The progress line dorvane-cli draws on a terminal while a file takes a while.

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace dorvane::cli {

/// Percent and speed of the file being read, on standard error, redrawn at most ten times a
/// second and only once a file has taken half a second; erased before anything else is printed.
class ProgressLine {
public:
    explicit ProgressLine(bool enabled) : m_enabled(enabled) {}

    void fileStarted(int64_t totalBytes);
    void progress(int percent) { m_percent = percent; }
    /// Redraws the line if it is due; totalBytes is the worker's count of bytes read.
    void refresh(int64_t totalBytes);
    void erase();

private:
    using Clock = std::chrono::steady_clock;

    bool m_enabled;
    Clock::time_point m_started{};
    Clock::time_point m_drawn{};
    int64_t m_startBytes = 0;
    int m_percent = 0;
    size_t m_shown = 0;
};

} // namespace dorvane::cli
