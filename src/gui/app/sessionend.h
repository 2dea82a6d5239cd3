#pragma once
// Ending the run in order when the desktop session or the user asks the
// program to quit: SIGTERM, SIGINT and SIGHUP close the main window as its
// Close command does, and the session manager's request to save data writes
// the settings at once.

#include <QObject>

class QSocketNotifier;
class TFormMain;

class TSessionEnd : public QObject {
    Q_OBJECT
public:
    /// Handles the three signals from now on. The handler only writes to a socket that the event
    /// loop watches (nothing else is safe in a signal handler); the main window is then closed from
    /// the event loop, a modal dialog open at the time included, and the run ends as after Close.
    /// A second signal ends the program at once, leaving no temporary file behind.
    explicit TSessionEnd(TFormMain& main);
    ~TSessionEnd() override;
    TSessionEnd(const TSessionEnd&) = delete;
    TSessionEnd& operator=(const TSessionEnd&) = delete;

    /// Whether a signal ended the run: nobody may be there to answer a message box any more.
    bool Requested() const { return m_requested; }
    /// The session manager's request to save data (commitDataRequest): the session may end the
    /// program without asking again, so what the Close command stores is written now, silently.
    void CommitData();

private:
    void HandleSignal();

    TFormMain& m_main;
    int m_sockets[2] = {-1, -1};
    QSocketNotifier* m_notifier = nullptr;
    bool m_requested = false;
};
