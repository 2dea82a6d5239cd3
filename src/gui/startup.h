#pragma once
// The program's start-up sequence: storage folder, settings, translation,
// windows, event loop, and writing the settings at exit.

#include <string>
#include <vector>

class QApplication;

/// Decides the storage folder, loads the settings and installs the translation and text direction.
/// The application object must exist; no window may exist yet.
void InitApplication(const std::vector<std::string>& args);
/// Creates every window once, in the program's order; the main window first.
void CreateForms();
/// Destroys the windows (the main window last, as it owns the worker that feeds the others).
void DestroyForms();
/// Writes Settings.ini at the end of the run; a failure is shown in one message box
/// naming the file and the cause. Returns whether the settings were saved.
bool SaveSettingsAtExit();
/// The whole sequence; returns the process exit code.
int RunApplication(int argc, char** argv);
