#pragma once
// The program's start-up sequence: the --help and --version answers, the
// windowing platform, storage folder, settings, translation, windows
// (TApplicationController), event loop, and writing the settings at exit.

#include <optional>
#include <ostream>
#include <string>
#include <vector>

class QApplication;

/// Decides the storage folder, loads the settings and installs the translation and text direction.
/// The application object must exist; no window may exist yet.
void InitApplication(const std::vector<std::string>& args);
/// Writes Settings.ini at the end of the run; a failure that loses changed settings is shown in one
/// message box naming the file and the cause (on standard error when tellFailure is false). A
/// failure is not shown when the settings are those read at the start or written last: nothing
/// is lost. Returns whether the settings were saved.
bool SaveSettingsAtExit(bool tellFailure = true);
/// "-h"/"--help" or "--version" among the arguments: prints the usage or the version to out and
/// returns the exit code (0); otherwise nothing. Needs no display.
std::optional<int> AnswerInformationOption(const std::vector<std::string>& args, std::ostream& out);

/// What the start of a windowing platform depended on.
struct TPlatformFacts {
    std::string Requested;       ///< QT_QPA_PLATFORM, empty when unset
    std::string WaylandDisplay;  ///< WAYLAND_DISPLAY
    std::string XDisplay;        ///< DISPLAY
    bool WaylandSupport = false; ///< Qt's Wayland platform plugin is installed
};
/// The one line said when no platform could start: what is missing (no "dorvane: " in front).
std::string NoPlatformText(const TPlatformFacts& facts);

/// The whole sequence; returns the process exit code.
int RunApplication(int argc, char** argv);
