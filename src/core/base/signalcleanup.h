#pragma once
// What a program does when SIGTERM, SIGINT or SIGHUP (the ways a session or a
// user asks it to end) come: no temporary file is left behind, and a copy
// that must not be cut is finished first.

#include <signal.h>

#include <string>

namespace dorvane {

/// Registers the name of a temporary file that a signal ending the program removes; returns the
/// slot to unregister it with, or -1 when all slots are taken (the file is then not removed).
int RegisterTemporaryFile(const std::string& path);
/// Forgets a registered name (-1 is ignored). The file itself is left to the caller.
void UnregisterTemporaryFile(int slot);

/// Handles SIGTERM, SIGINT and SIGHUP from now on (a signal the process was started to ignore stays
/// ignored). Without notifyFd a signal removes the registered temporary files and ends the process
/// with the signal's default action (so that the parent sees how it ended). With notifyFd >= 0 the
/// first signal only writes one byte, its number, to notifyFd, for the program to close in order;
/// a second one ends it as without. Call from the main thread before other threads start.
void InstallSignalCleanup(int notifyFd = -1);

/// While one lives, SIGTERM, SIGINT and SIGHUP wait: blocked in the thread that holds them, and put
/// off by the handler when they reach another thread. They are acted on when the last hold ends.
class THoldSignals {
public:
    THoldSignals();
    ~THoldSignals();
    THoldSignals(const THoldSignals&) = delete;
    THoldSignals& operator=(const THoldSignals&) = delete;

private:
    sigset_t m_previous;
};

} // namespace dorvane
