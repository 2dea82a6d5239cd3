#pragma once
// The progress line dorvane-cli draws on a terminal while a file takes a while.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace dorvane::cli {

/// Percent and speed of the file being read, on standard error, redrawn at most ten times a
/// second and only once a file has taken half a second; erased before anything else is printed.
/// As lines instead (for a script): "PERCENT% NAME" each time the percent changes.
class ProgressLine {
public:
    explicit ProgressLine(bool enabled, bool lines = false) : m_enabled(enabled && !lines), m_lines(lines) {}

    void fileStarted(int64_t totalBytes, const std::string& name);
    void progress(int percent);
    /// Redraws the line if it is due; totalBytes is the worker's count of bytes read.
    void refresh(int64_t totalBytes);
    void erase();

private:
    using Clock = std::chrono::steady_clock;

    bool m_enabled;
    bool m_lines;
    std::string m_name;
    int m_told = -1;
    Clock::time_point m_started{};
    Clock::time_point m_drawn{};
    int64_t m_startBytes = 0;
    int m_percent = 0;
    size_t m_shown = 0;
};

} // namespace dorvane::cli
