#pragma once
// The checks of checksum files the verification window runs, in turn: the
// check files read into a plan on a thread of the pool (bounded, cancellable),
// the plan's files read through a job client of the check's own, and the
// client's notices turned into the window's rows and progress.

#include <QFutureWatcher>
#include <QObject>
#include <QStringList>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "core/check/checkplan.h"
#include "core/check/checkrun.h"
#include "core/engine/hashjob.h"
#include "gui/common/noticewake.h"

class TFormVerify;

class TVerifySession : public QObject {
    Q_OBJECT
public:
    TVerifySession(TFormVerify& window, dorvane::THashJob& job, QObject* parent = nullptr);
    /// Stops the reading of check files and every check; nothing of them reaches the window afterwards.
    ~TVerifySession() override;

    /// Checks the files these check files list. While a check is read or runs, the new one is
    /// listed as waiting and begins when the ones before it have ended.
    void Start(const std::vector<std::string>& checkFiles);
    /// Stops the file of the running check being read now; the check goes on.
    void Skip();
    /// Ends the running check (its files not yet read are not checked, the one being read is
    /// stopped) and drops the checks waiting.
    void Cancel();
    /// A check is being read, runs or waits.
    bool Running() const;
    /// Shows check index (in the window's list) in the window.
    void Show(size_t index);

    /// How many checks the session holds (ended ones included), and which one the window shows.
    size_t CheckCount() const { return m_checks.size(); }
    size_t Shown() const { return m_shown; }

private:
    struct TCheck;

    void begin(TCheck& check);
    void planRead();
    void takeAllNotices();
    void takeNotices(TCheck& check);
    void finish(TCheck& check);
    void beginNext();
    void showList();
    TCheck* running() const;
    bool shown(const TCheck& check) const;
    void showProgress(const TCheck& check);

    TFormVerify& m_window;
    dorvane::THashJob& m_job;
    std::vector<std::unique_ptr<TCheck>> m_checks; // in the order asked for
    size_t m_shown = 0;
    std::atomic<bool> m_stopReading{false};
    TNoticeWake m_wake;
    QFutureWatcher<std::shared_ptr<dorvane::TCheckPlanRead>> m_reader;
};
