/*
 * Draws one progress line that overwrites itself, or prints percent lines instead; fileStarted
 * resets the per-file state, progress stores the percent, refresh redraws the line when it is due,
 * and erase blanks what refresh drew.
 */
#include "cli/progress.h"

#include <iostream>
#include <string>

#include "core/base/functions.h"

namespace dorvane::cli {

void ProgressLine::fileStarted(int64_t totalBytes, const std::string& name) {
    m_started = Clock::now();
    m_startBytes = totalBytes;
    m_percent = 0;
    m_name = name;
    m_told = -1;
}

void ProgressLine::progress(int percent) {
    m_percent = percent;
    if (m_lines && percent != m_told) {
        m_told = percent;
        std::cerr << percent << "% " << m_name << '\n' << std::flush;
    }
}

void ProgressLine::refresh(int64_t totalBytes) {
    if (!m_enabled)
        return;
    const auto now = Clock::now();
    if (now - m_started < std::chrono::milliseconds(500) || now - m_drawn < std::chrono::milliseconds(100))
        return;
    m_drawn = now;
    const double seconds = std::chrono::duration<double>(now - m_started).count();
    std::string text = std::to_string(m_percent) + "% " +
                       FormatSpeed(static_cast<double>(totalBytes - m_startBytes) / seconds);
    const size_t length = text.size();
    // The text is padded with spaces to the width last shown so a shorter line covers the longer
    // one, e.g. 9 characters over 12 get 3 spaces; m_shown keeps the unpadded length.
    if (text.size() < m_shown)
        text.append(m_shown - text.size(), ' ');
    std::cerr << '\r' << text << std::flush;
    m_shown = length;
}

void ProgressLine::erase() {
    if (m_shown == 0)
        return;
    std::cerr << '\r' << std::string(m_shown, ' ') << '\r' << std::flush;
    m_shown = 0;
}

} // namespace dorvane::cli
