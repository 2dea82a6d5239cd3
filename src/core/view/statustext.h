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

/// The client height the messages area asks for, or -1 when the window stays as it is.
/// visible: the area currently has a height; normalState: neither minimized nor maximized.
int MessagesAreaClientHeight(bool show, bool force, bool visible, bool normalState, int compactHeight);

} // namespace dorvane
