/*
 * Turns counts, times and sizes into the status bar's texts and numbers; each function stands
 * alone and no state is shared. The progress lines take their wording from TProgressTexts and fill
 * it in through FormatMessage. Sizes are formatted by FormatSize and counts by
 * InsertThousandSeparators.
 */
#include "core/view/statustext.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/i18n/messages.h"

namespace dorvane {

std::string FileCountsText(int64_t logCount, int64_t queueCount) {
    if (logCount == 0 && queueCount == 0)
        return {};
    std::string text = InsertThousandSeparators(',', logCount);
    // The queue count follows in parentheses only while names wait.
    if (queueCount > 0)
        text += " (" + InsertThousandSeparators(',', queueCount) + ")";
    return text;
}

std::string TimeStampedText(const TDateTime& time, std::string_view text) {
    char stamp[16];
    // The modulo keeps each field to two digits, or three with a sign, so the stamp never outgrows
    // its 16 bytes.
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
    // The test is written negated so that NaN gives 0, just as zero does; a smaller new sample
    // gives a negative speed.
    if (!(seconds > 0))
        return 0;
    return std::llround(static_cast<double>(bytes - lastBytes) / seconds);
}

std::string DurationText(int64_t seconds) {
    seconds = std::max<int64_t>(seconds, 0);
    char text[32];
    // 3725 seconds gives "1:02:05"; 125 seconds gives "2:05".
    if (seconds >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02d:%02d", static_cast<long long>(seconds / 3600),
                      static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    else
        std::snprintf(text, sizeof text, "%d:%02d", static_cast<int>(seconds / 60),
                      static_cast<int>(seconds % 60));
    return text;
}

std::string FileProgressText(int64_t size, int percent, int64_t bytesPerSecond, const TProgressTexts& texts) {
    if (percent < 0 || size < 0)
        return {};
    percent = std::min(percent, 100);
    // At 100 percent the size is used as it stands instead of being recomputed through a double. A
    // size of 1000 at 42 percent gives 420 done.
    const int64_t done =
        percent == 100 ? size : static_cast<int64_t>(static_cast<double>(size) * percent / 100);
    std::string text = FormatMessage(texts.BytesOf, {FormatSize(done), FormatSize(size)});
    if (bytesPerSecond > 0 && done < size) {
        const auto left = static_cast<int64_t>(
            std::ceil(static_cast<double>(size - done) / static_cast<double>(bytesPerSecond)));
        text += ", " + FormatMessage(texts.TimeLeft, {DurationText(left)});
    }
    return text;
}

std::string QueueProgressText(int64_t number, int64_t total, const TProgressTexts& texts) {
    if (total <= 0)
        return {};
    number = std::clamp<int64_t>(number, 0, total);
    return FormatMessage(texts.FileOf,
                         {InsertThousandSeparators(',', number), InsertThousandSeparators(',', total)});
}

int QueueProgressPermille(int64_t ended, int currentPercent, int64_t total) {
    if (total <= 0)
        return 0;
    const double files = static_cast<double>(std::clamp<int64_t>(ended, 0, total)) +
                         (ended < total ? std::clamp(currentPercent, 0, 100) / 100.0 : 0.0);
    return static_cast<int>(std::lround(1000.0 * files / static_cast<double>(total)));
}

int MessagesAreaClientHeight(bool show, bool force, bool visible, bool normalState, int compactHeight) {
    // Unless forced, nothing changes when the area already has the requested state or the window
    // is minimized or maximized.
    if (!force && (visible == show || !normalState))
        return -1;
    // Opening a closed area asks for 80 more than the compact height; hiding it, or a forced call
    // while it is open, asks for the compact height.
    if (show && !visible)
        return compactHeight + 80;
    return compactHeight;
}

} // namespace dorvane
