#pragma once
// Decisions of the main window that do not need the toolkit: status texts,
// message lines, the messages area height, comparison modes and the
// restart note of the Language menu.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/functions.h"
#include "core/i18n/languages.h"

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

/// The two comparison modes of the main window.
struct TCompareModes {
    bool ToNext = false;  // Shift: the next file to finish is compared with the one before it
    bool NextTwo = false; // Ctrl: the first file to finish switches ToNext on
};
/// Advances the modes for a file that finished; true when it is to be compared with its predecessor.
bool CompareStep(TCompareModes& modes, bool hasPrevious);
/// Switches modes on (never off) from the keys held.
void CheckCompareKeys(TCompareModes& modes, bool shiftDown, bool ctrlDown);

/// A typed path counts as empty when nothing but characters of code 0 to 32 remains.
bool TypedPathIsEmpty(std::string_view text);

/// The note shown when another language is chosen in the Language menu (leading and trailing
/// blanks and line breaks removed).
std::string LanguageRestartMessage(const TLanguages& languages, const std::string& langCode);

/// "https://" + our web host + path.
std::string WebPageUrl(std::string_view path);

} // namespace dorvane
