#pragma once
// The worker's notices and the intake's reports on their way into the main
// window: one wake-up per batch, every notice applied in order, in time
// slices, and the widgets repainted at most about 30 times a second. With it
// the state of the job the window shows: Skip, Cancel and Clear Log follow
// the worker and the intake, and so do the counts, the speed and the icons.

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/base/functions.h"
#include "core/engine/hashingthread.h"
#include "core/engine/hashrecords.h"
#include "core/engine/noticequeue.h"
#include "core/engine/pathintake.h"

class QTimer;
class TMessagesPanel;
class TResultPanel;
class TStatusPanels;

namespace Ui {
class TFormMain;
}

class TWorkerDispatch : public QObject {
    Q_OBJECT
public:
    /// Starts the speed timer. The worker is to post into NoticeSink(); the
    /// intake's reports and idle events are taken here from now on.
    TWorkerDispatch(QObject* parent, Ui::TFormMain& ui, dorvane::THashFileList& log,
                    dorvane::THashingThread& worker, dorvane::TPathIntake& intake, TResultPanel& results,
                    TMessagesPanel& messages, TStatusPanels& status);
    ~TWorkerDispatch() override;

    /// Where the worker's notices go (a fake worker in tests may post there too).
    dorvane::INoticeSink* NoticeSink() const { return m_notices.get(); }
    /// Asked first of every notice: one it answers true for is left alone here.
    void SetNoticeFilter(std::function<bool(const dorvane::THashingNotice&)> filter) {
        m_filter = std::move(filter);
    }
    /// Applies one notice to the log, the other windows and the counts at once;
    /// while a batch is being taken the widgets are repainted afterwards.
    void HandleWorkerEvent(const dorvane::THashingNotice& notice);
    /// Takes every notice and report waiting, however long that takes.
    void TakeAllWaiting();
    /// Brings the widgets up to date with every notice applied so far.
    void RepaintResults();

    /// The file information the worker reported last (all zero before the first).
    const dorvane::TFileInfo& CurrentFileInfo() const { return m_currentFileInfo; }

    /// A message and a detail line of the messages list (shown at the next repaint).
    void AddMessage(int kind, const QString& text);
    void AddMessageLine(const QString& text);
    /// The intake may have begun or ended a walk: the commands and icons follow.
    void IntakeStateChanged();
    /// The worker is hashing or the intake is still walking.
    bool Working() const;
    void UpdateFileCounts();
    /// Skip and Cancel while working, Clear Log while the worker is not busy.
    void UpdateActionStates();
    void RepaintStatusIcons();

signals:
    /// The log took a file the worker began.
    void FileStarted(dorvane::THashFile& file);
    /// The worker finished a file of the log: its digests are there.
    void FileFinished(dorvane::THashFile& file);

protected:
    bool event(QEvent* e) override;

private:
    /// What the result panel and the status bar are to show at the next repaint.
    struct TPendingDisplay {
        bool Any = false;
        bool Clear = false;
        bool HasPath = false;
        std::string Path;
        bool HasInfo = false;
        dorvane::TFileInfo Info;
        dorvane::THashFilePtr Finished; // the file whose digests to show
        bool HasProgress = false;
        int Progress = -1;
        bool HasStatus = false;
        QString Status;
        bool Counts = false;
        bool Icons = false;
        bool Messages = false; // lines were added: scroll to them and show the area
    };

    void RequestWake();
    /// Applies the waiting notices for at most sliceSeconds; what is left is taken in the next round.
    void TakeWaitingNotices(double sliceSeconds);
    void HandleIntakeReport(const dorvane::TIntakeReport& report);
    TPendingDisplay& Pending();
    void DisplayChanged();
    void ScheduleRepaint();
    void ReportFinished();
    void TimerSpeedTimer();

    Ui::TFormMain& ui;
    dorvane::THashFileList& m_log;
    dorvane::THashingThread& m_worker;
    dorvane::TPathIntake& m_intake;
    TResultPanel& m_results;
    TMessagesPanel& m_messages;
    TStatusPanels& m_status;

    std::unique_ptr<dorvane::TNoticeQueue> m_notices;
    std::atomic<bool> m_wakePosted{false};
    std::vector<dorvane::THashingNotice> m_taken; // taken from m_notices, applied from m_takenNext on
    size_t m_takenNext = 0;
    std::mutex m_reportLock;
    std::vector<dorvane::TIntakeReport> m_reports; // from the intake's thread
    bool m_intakeWasBusy = false;
    bool m_finishedDeferred = false; // the worker went idle while the intake was still walking
    bool m_inBatch = false;
    std::function<bool(const dorvane::THashingNotice&)> m_filter;
    TPendingDisplay m_pending;
    dorvane::TFileInfo m_currentFileInfo{};
    QTimer* m_repaintTimer = nullptr;
    double m_lastRepaint = 0; // seconds of a monotonic clock
    QTimer* m_timerSpeed = nullptr;
    double m_lastSpeedTime = 0; // seconds of a monotonic clock
    int64_t m_lastSpeedBytes = 0;
};
