#pragma once
// The program's start-up sequence: storage folder, settings, translation,
// windows (TApplicationController), event loop, and writing the settings at exit.

#include <string>
#include <vector>

class QApplication;

/// Decides the storage folder, loads the settings and installs the translation and text direction.
/// The application object must exist; no window may exist yet.
void InitApplication(const std::vector<std::string>& args);
/// Writes Settings.ini at the end of the run; a failure is shown in one message box
/// naming the file and the cause. Returns whether the settings were saved.
bool SaveSettingsAtExit();
/// The whole sequence; returns the process exit code.
int RunApplication(int argc, char** argv);
