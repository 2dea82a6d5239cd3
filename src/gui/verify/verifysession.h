#pragma once
// A check of checksum files as the verification window runs it: the check
// files read into a plan, the plan's files read by the program's one worker,
// and the worker's notices about them turned into the window's rows.

#include <QFutureWatcher>
#include <QObject>
#include <memory>
#include <string>
#include <vector>

#include "core/check/checkfile.h"
#include "core/check/checkrun.h"
#include "core/engine/hashingthread.h"

class TFormVerify;

class TVerifySession : public QObject {
    Q_OBJECT
public:
    TVerifySession(TFormVerify& window, dorvane::THashingThread& worker, dorvane::TFileQueue& queue,
                   QObject* parent = nullptr);
    /// Takes back the files of a check still running (after check files still being read).
    ~TVerifySession() override;

    /// Checks the files these check files list; the check files are read on a thread of the
    /// pool, not the window's. While a check runs, the next one waits for it to end.
    void Start(const std::vector<std::string>& checkFiles);
    /// Stops the file of the check being read now (the worker's Skip); the check goes on.
    void Skip();
    /// Ends the check: its files not yet read are taken back from the queue, the one being read is
    /// stopped; checks waiting to start are dropped.
    void Cancel();
    /// Takes one of the worker's notices, in order: true when it was about a file of the check,
    /// which is then no file of the log.
    bool HandleNotice(const dorvane::THashingNotice& notice);
    bool Running() const { return m_run != nullptr || m_reading; }

    /// The check files read into a plan, and what could not be read of them.
    struct TChecksRead {
        std::unique_ptr<dorvane::TCheckPlan> Plan;
        std::vector<std::string> Errors;
    };

private:
    void begin(const std::vector<std::string>& checkFiles);
    void planRead();
    void finish(bool cancelled);

    TFormVerify& m_window;
    dorvane::THashingThread& m_worker;
    dorvane::TFileQueue& m_queue;
    std::unique_ptr<dorvane::TCheckPlan> m_plan;
    std::unique_ptr<dorvane::TCheckRun> m_run;
    QFutureWatcher<std::shared_ptr<TChecksRead>> m_reader;
    bool m_reading = false;                          // check files are being read
    std::vector<std::vector<std::string>> m_waiting; // checks asked for while one runs
};
