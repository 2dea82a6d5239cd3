#pragma once
// Texts and sizes of the main window's status bar and messages area that do
// not need the toolkit.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/functions.h"

namespace dorvane {

/// Counts panel: empty when both are 0, else the log size and, when names wait, " (waiting)"; grouped with
/// ",".
std::string FileCountsText(int64_t logCount, int64_t queueCount);
/// "[HH:MM:SS] text".
std::string TimeStampedText(const TDateTime& time, std::string_view text);
/// 3 with errors, else 2 with warnings, else 1 with information, else 0.
int MessagesStateOf(int infoCount, int warningCount, int errorCount);
/// Every line followed by CR LF.
std::string JoinLinesCrLf(const std::vector<std::string>& lines);
/// Percent panel: empty for a negative value, else "P%".
std::string PercentText(int percent);
/// Bytes per second between two samples, rounded; 0 when no time passed.
int64_t SpeedFromSamples(int64_t bytes, int64_t lastBytes, double seconds);

/// The texts of the progress lines; the window passes its translated ones.
struct TProgressTexts {
    std::string BytesOf = "%s of %s"; ///< bytes done, file size
    std::string TimeLeft = "%s left"; ///< a duration
    std::string FileOf = "file %s of %s";
};

/// A duration of whole seconds as "m:ss", or "h:mm:ss" from an hour on.
std::string DurationText(int64_t seconds);
/// The current file's line: bytes done of its size at percent and, while a speed is known and the
/// file is not done, the time left ("12.5 MB of 100.0 MB, 0:42 left"); empty for a negative percent.
std::string FileProgressText(int64_t size, int percent, int64_t bytesPerSecond,
                             const TProgressTexts& texts = {});
/// The queue's line: "file 589 of 2,413"; empty while total is 0.
std::string QueueProgressText(int64_t number, int64_t total, const TProgressTexts& texts = {});
/// The queue's bar in thousandths: the files ended and the current one's percent, of total.
int QueueProgressPermille(int64_t ended, int currentPercent, int64_t total);

/// The client height the messages area asks for, or -1 when the window stays as it is.
/// visible: the area currently has a height; normalState: neither minimized nor maximized.
int MessagesAreaClientHeight(bool show, bool force, bool visible, bool normalState, int compactHeight);

} // namespace dorvane
