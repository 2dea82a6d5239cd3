#include "core/view/statustext.h"

#include <cmath>
#include <cstdio>

namespace dorvane {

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
    std::snprintf(stamp, sizeof stamp, "[%02d:%02d:%02d] ", time.Hour % 100, time.Minute % 100,
                  time.Second % 100);
    return stamp + std::string(text);
}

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

int64_t SpeedFromSamples(int64_t bytes, int64_t lastBytes, double seconds) {
    seconds = std::fabs(seconds);
    if (!(seconds > 0))
        return 0;
    return std::llround(static_cast<double>(bytes - lastBytes) / seconds);
}

int MessagesAreaClientHeight(bool show, bool force, bool visible, bool normalState, int compactHeight) {
    if (!force && (visible == show || !normalState))
        return -1;
    if (show && !visible)
        return compactHeight + 80;
    return compactHeight;
}

} // namespace dorvane
