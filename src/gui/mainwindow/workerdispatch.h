#pragma once
// The main window's share of the hash job as the window shows it: its job
// client's notices applied to the log and the display (one wake-up per batch,
// every notice in order, in time slices, the widgets repainted at most about
// 30 times a second), and the state of its work: Skip, Cancel and Clear Log,
// the counts, the speed, the icons and the status text.

#include <QObject>
#include <QString>
#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "core/base/functions.h"
#include "core/engine/hashjob.h"
#include "core/engine/hashrecords.h"
#include "gui/common/noticewake.h"

class QAction;
class QTimer;
class TMessagesPanel;
class TResultPanel;
class TStatusPanels;

/// The commands whose state follows the main window's work.
struct TJobWidgets {
    QAction* ActionSkip = nullptr;
    QAction* ActionCancel = nullptr;
    QAction* ActionClearLog = nullptr;
};

class TWorkerDispatch : public QObject {
    Q_OBJECT
public:
    /// Takes a client of the job for the main window and starts the speed timer.
    TWorkerDispatch(const TJobWidgets& widgets, dorvane::THashFileList& log, dorvane::THashJob& job,
                    TResultPanel& results, TMessagesPanel& messages, TStatusPanels& status);
    /// Lets go of the client first: nothing more is posted here.
    ~TWorkerDispatch() override;

    /// The main window's client of the job: its paths, its types, its notices.
    dorvane::TJobClient& Client() const { return *m_client; }
    /// Where the client's notices arrive (a fake worker in tests may post there too).
    dorvane::INoticeSink* NoticeSink() const { return &m_client->Sink(); }
    /// Paths to hash: files queued, folders walked, in order.
    void AddPaths(std::vector<std::string> paths);
    /// Stops the main window's file being read (never another window's).
    void Skip();
    /// Drops the main window's paths and files not taken up yet and stops its file being read.
    void Cancel();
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
    /// Work was added or taken back: the commands, icons and counts follow.
    void WorkChanged();
    /// The main window's files are being walked, are waiting or are being read.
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

private:
    /// What the result panel and the status bar are to show at the next repaint.
    struct TPendingDisplay {
        bool Any = false;
        bool Clear = false;
        bool HasPath = false;
        std::string Path;
        bool HasInfo = false;
        dorvane::TFileInfo Info;
        dorvane::THashFilePtr Done; // the file whose digests to show
        /// Digests of the file being hashed that are ready before its others, in the order told.
        std::vector<std::pair<dorvane::THashType, std::string>> Ready;
        /// How far each row still computing has come; -1: nothing new.
        std::array<int, dorvane::htLast + 1> RowProgress = [] {
            std::array<int, dorvane::htLast + 1> none;
            none.fill(-1);
            return none;
        }();
        bool HasProgress = false;
        int Progress = -1;
        bool HasStatus = false;
        QString Status;
        bool Finished = false; // the status is the end of the work, not cancelled
        bool Counts = false;
        bool Icons = false;
        bool Messages = false; // lines were added: scroll to them and show the area
    };

    void RequestWake();
    /// Applies the waiting notices for at most sliceSeconds; what is left is taken in the next round.
    void TakeWaitingNotices(double sliceSeconds);
    void HandleIntakeReport(const dorvane::TIntakeReport& report);
    void SetStatus(const QString& text, bool finished = false);
    TPendingDisplay& Pending();
    void DisplayChanged();
    void ScheduleRepaint();
    void ReportFinished();
    /// After a large batch, the heap's free memory goes back to the system.
    void GiveBackFreedMemory();
    /// With DORVANE_REPORT_FINISHED, "digest NAME ready" for a row of the shown file as it fills.
    void ReportDigestReady(dorvane::THashType type);
    void TimerSpeedTimer();
    /// The file's line (bytes done, time left) and the queue's bar and line.
    void UpdateProgressLines();

    const TJobWidgets ui;
    dorvane::THashFileList& m_log;
    dorvane::THashJob& m_job;
    TResultPanel& m_results;
    TMessagesPanel& m_messages;
    TStatusPanels& m_status;

    std::vector<dorvane::THashingNotice> m_taken; // taken from the client, applied from m_takenNext on
    size_t m_takenNext = 0;
    bool m_wasWorking = false;
    int m_logAtLastGiveBack = 0; // log size when freed memory last went back to the system
    bool m_inBatch = false;
    TPendingDisplay m_pending;
    dorvane::TFileInfo m_currentFileInfo{};
    QTimer* m_repaintTimer = nullptr;
    double m_lastRepaint = 0; // seconds of a monotonic clock
    QTimer* m_timerSpeed = nullptr;
    double m_lastSpeedTime = 0; // seconds of a monotonic clock
    int64_t m_lastSpeedBytes = 0;
    TNoticeWake m_wake;
    int64_t m_speed = 0;                           // bytes per second of the last second, 0 when none
    int64_t m_fileSize = -1;                       // of the file being read, -1 before its information came
    int m_percent = -1;                            // of the file being read, -1 when none
    dorvane::THashFilePtr m_hashing;               // the file whose rows fill as its digests are ready
    dorvane::THashTypes m_rowsReported;            // its rows told filled (DORVANE_REPORT_FINISHED)
    int64_t m_batchEnded = 0;                      // files of the client ended before the current work began
    std::unique_ptr<dorvane::TJobClient> m_client; // last: it goes first, and nothing is posted here after
};
