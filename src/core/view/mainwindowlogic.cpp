/*
 * Small text and state helpers for the main window: file counts, time stamps, message severity,
 * percentages, transfer speed, the messages area's height, compare modes, blank path checks and
 * the language restart message.
 */
#include "core/view/mainwindowlogic.h"

#include <cmath>
#include <cstdio>

namespace dorvane {

// Empty when both counts are zero. Otherwise it gives the log count, with the queue count in
// parentheses when positive, so 1200 and 5 give "1,200 (5)".
std::string FileCountsText(int64_t logCount, int64_t queueCount) {
    if (logCount == 0 && queueCount == 0)
        return {};
    std::string text = InsertThousandSeparators(',', logCount);
    if (queueCount > 0)
        text += " (" + InsertThousandSeparators(',', queueCount) + ")";
    return text;
}

std::string TimeStampedText(const TDateTime& time, std::string_view text) {
    char stamp[16];
    // Each field is taken modulo 100 to keep it to two digits within the 16-byte stamp, for
    // example "[09:05:00] ".
    std::snprintf(stamp, sizeof stamp, "[%02d:%02d:%02d] ", time.Hour % 100, time.Minute % 100,
                  time.Second % 100);
    return stamp + std::string(text);
}

// The most severe nonzero count decides: 3 for errors, 2 for warnings, 1 for information, 0 for
// none.
int MessagesStateOf(int infoCount, int warningCount, int errorCount) {
    if (errorCount > 0)
        return 3;
    if (warningCount > 0)
        return 2;
    if (infoCount > 0)
        return 1;
    return 0;
}

std::string JoinLinesCrLf(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

std::string PercentText(int percent) {
    if (percent < 0)
        return {};
    return std::to_string(percent) + "%";
}

// The span is made absolute, and a zero or NaN span gives 0. For example, 3,000,000 more bytes
// over 1.5 seconds gives 2,000,000 per second.
int64_t SpeedFromSamples(int64_t bytes, int64_t lastBytes, double seconds) {
    seconds = std::fabs(seconds);
    if (!(seconds > 0))
        return 0;
    return std::llround(static_cast<double>(bytes - lastBytes) / seconds);
}

// -1 means the height is left as it is. That happens when not forced and the area is already as
// wanted or the window is not in its normal state. Showing a hidden area adds 80 to compactHeight.
int MessagesAreaClientHeight(bool show, bool force, bool visible, bool normalState, int compactHeight) {
    if (!force && (visible == show || !normalState))
        return -1;
    if (show && !visible)
        return compactHeight + 80;
    return compactHeight;
}

bool CompareStep(TCompareModes& modes, bool hasPrevious) {
    bool compare = false;
    if (modes.ToNext && hasPrevious) {
        modes.ToNext = false;
        compare = true;
    }
    if (modes.NextTwo) {
        modes.NextTwo = false;
        modes.ToNext = true;
    }
    return compare;
}

void CheckCompareKeys(TCompareModes& modes, bool shiftDown, bool ctrlDown) {
    if (shiftDown)
        modes.ToNext = true;
    if (ctrlDown)
        modes.NextTwo = true;
}

// Bytes up to 32, the space and control characters, count as blank. Bytes are read unsigned, so
// UTF-8 lead and continuation bytes count as content.
bool TypedPathIsEmpty(std::string_view text) {
    for (unsigned char c : text)
        if (c > 32)
            return false;
    return true;
}

std::string LanguageRestartMessage(const TLanguages& languages, const std::string& langCode) {
    std::string message =
        "You have selected a different language.\r\n\r\nPlease restart the application.\r\n";
    TLanguageInfo info;
    if (languages.FindLanguage(langCode, info)) {
        message += "\r\nLanguage: " + TLanguages::GetDisplayName(info);
        if (!info.Translators.empty())
            message += "\r\nTranslators: " + info.Translators;
    }
    // Leading and trailing spaces, CR and LF are trimmed from the assembled message.
    size_t first = 0;
    size_t last = message.size();
    auto blank = [](char c) { return c == ' ' || c == '\r' || c == '\n'; };
    while (first < last && blank(message[first]))
        ++first;
    while (last > first && blank(message[last - 1]))
        --last;
    return message.substr(first, last - first);
}

std::string WebPageUrl(std::string_view path) {
    return "https://" + WebSiteHost() + std::string(path);
}

} // namespace dorvane
