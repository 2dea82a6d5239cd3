#pragma once
// The program's primary window: takes paths from every intake, owns the log
// and the hashing worker, shows results, messages and the status bar.

#include <QEvent>
#include <QIcon>
#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/digests.h"
#include "core/functions.h"
#include "core/hashingthread.h"
#include "core/hashrecords.h"
#include "core/noticequeue.h"
#include "core/pathintake.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QToolButton;
class QTimer;

namespace Ui {
class TFormMain;
}

/// Images of the small image list, by the index the program uses for them.
enum TSmallImage : int {
    siWorkerIdle = 0,
    siWorkerBusy = 1,
    siAddFiles = 2,
    siAddFolder = 3,
    siHashText = 4,
    siViewLog = 5,
    siSaveLog = 6,
    siSkip = 7,
    siCancel = 8,
    siSettings = 9,
    siExit = 10,
    siRehash = 11,
    siMessagesNone = 12,
    siMessagesWarning = 13,
    siMessagesError = 14,
    siClearLog = 15,
    siCopy = 16,
    siCompare = 17,
    siSelect = 18,
    siHelp = 19,
    siAbout = 20,
    siClearMessages = 21,
    siToggleMessages = 22,
    siExport = 23,
    siForum = 24,
    siHistory = 25,
    siCopyrights = 26,
    siSmallImageCount = 27,
};

/// Tells the window that worker notices or intake reports are waiting. One is
/// posted per batch, not per notice: the window takes everything waiting.
class TNoticesWaitingEvent : public QEvent {
public:
    static constexpr QEvent::Type EventType = static_cast<QEvent::Type>(QEvent::User + 10);
    TNoticesWaitingEvent() : QEvent(EventType) {}
};

/// The controls of one hash row.
struct THashRow {
    QLineEdit* Edit = nullptr;
    QCheckBox* CheckBox = nullptr;
    QToolButton* CopyButton = nullptr;
    QToolButton* CompareButton = nullptr;
    QToolButton* SelectButton = nullptr;
};

/// Message kinds of the messages list.
enum TMessageKind : int { mkDetail = 0, mkInformation = 1, mkWarning = 2, mkError = 3 };

class TFormMain : public QMainWindow {
    Q_OBJECT

public:
    explicit TFormMain(QWidget* parent = nullptr);
    ~TFormMain() override;

    // Used by the other windows.
    void HashText(const std::string& bytes);
    void ApplySettings(bool onlyWindow);
    dorvane::THashTypes GetSelectedHashTypes() const;
    dorvane::THashFileList& Log() { return m_log; }
    void SetStatusText(const QString& text);
    QIcon SmallIcon(int index) const;

    // Intake. Paths are bytes, as the system gives them; names that come from
    // Qt as text are turned back into bytes with QFile::encodeName. Folders are
    // walked by the intake's own thread, files queued in the order given.
    void AddPath(const std::string& path);
    void AddPath(const QString& path);
    void AddPaths(const std::vector<std::string>& paths);
    void AddPaths(const QStringList& paths);
    /// Takes the paths of the process's command line (see dorvane::PathArguments).
    void ProcessCommandLine();
    /// Switches the comparison modes on from the given keys (Shift, Ctrl).
    void CheckCompareKeys(Qt::KeyboardModifiers modifiers);
    void CheckCompareKeys();
    /// Dropped files and folders, with the keys held at the drop.
    void FormDropFiles(const std::vector<std::string>& fileNames, Qt::KeyboardModifiers modifiers);
    void FormDropFiles(const QStringList& fileNames, Qt::KeyboardModifiers modifiers);
    void HideIntroPanels();

    // Worker notices and job control.
    /// Applies one notice to the log, the log viewer and the counts at once;
    /// while a batch is being taken the widgets are repainted afterwards.
    void HandleWorkerEvent(const dorvane::THashingNotice& notice);
    dorvane::THashingThread* HashingThread() const { return m_hashingThread.get(); }
    /// Where the worker's notices go (a fake worker in tests may post there too).
    dorvane::INoticeSink* NoticeSink() const { return m_notices.get(); }
    dorvane::TPathIntake* Intake() const { return m_intake.get(); }
    /// The worker is hashing or the intake is still walking.
    bool Working() const;
    void SetSelectedHashTypes(dorvane::THashTypes types);
    void SelectAllHashTypes(bool on);
    void UpdateWorkerHashTypes();
    void SetProgress(int percent);
    void SetSpeed(int64_t bytesPerSecond);

    // Result panel.
    void ClearDisplay();
    /// Shows the path of the file being hashed in the path box.
    void ShowPath(const std::string& path);
    void ShowFileInfo(const dorvane::TFileInfo& info);
    void ShowHashes(const dorvane::THashList& hashes);
    void RecaseHashes(bool upper);
    void CollectHashes(dorvane::THashList& target) const;
    void CompareWithPrevious(const dorvane::THashFile& finished);
    /// The clipboard text of "Export file info to clipboard".
    QString FileExportText() const;
    const THashRow& HashRow(int type) const { return m_hashRows[static_cast<size_t>(type)]; }

    // Messages and status bar.
    void AddMessage(int kind, const QString& text);
    void AddMessageLine(const QString& text);
    void ShowMessagesArea(bool show, bool force);
    bool MessagesAreaVisible() const;
    int CompactClientHeight() const;
    void UpdateFileCounts();
    int MessagesState() const { return m_messagesState; }
    int StatusBarPanelCount() const { return 6; }
    /// Index of the panel under a point of the status bar, -1 when none.
    int StatusBarPanelAt(const QPoint& pos) const;
    QString StatusPanelText(int panel) const;
    void StatusBarClick(int panel);
    void StatusBarMouseMove(int panel);
    /// The hint of the control under the mouse; shown in the last panel when it changes.
    void SetApplicationHint(const QString& hint);
    /// Supplies the log entries to the verification writer, in order.
    bool NextLogItem(dorvane::THashFile*& item);
    /// Handlers of the language menu.
    void OnLanguageSelected(const std::string& langCode);
    void OnHowToTranslate();

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    /// No menu for hiding the tool bar: the window has no such command.
    QMenu* createPopupMenu() override { return nullptr; }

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

    void FormCreate();
    void FitIntoScreen();
    // Taking notices in batches and repainting at a bounded rate.
    void RequestWake();
    /// Applies the waiting notices for at most sliceSeconds; what is left is taken in the next round.
    void TakeWaitingNotices(double sliceSeconds);
    void HandleIntakeReport(const dorvane::TIntakeReport& report);
    void IntakeStateChanged();
    TPendingDisplay& Pending();
    void DisplayChanged();
    void ScheduleRepaint();
    void RepaintResults();
    void ReportFinished();
    void BuildHashRows();
    void BuildStatusBar();
    void BindActions();
    void RepaintStatusIcons();
    void UpdateActionStates();
    void TimerSpeedTimer();
    void HandleHashCopyClick(QObject* sender);
    void HandleHashSelectClick(QObject* sender);
    void HandleHashCompareClick(QObject* sender);
    void ActionAddFilesExecute();
    void ActionAddFolderExecute();
    void ActionRehashFileExecute();
    void ActionTextHashExecute();
    void ActionViewLogExecute();
    void ActionSaveLogExecute();
    void ActionClearLogExecute();
    void ActionToggleMessagesExecute();
    void ActionCopyMessagesExecute();
    void ActionClearMessagesExecute();
    void ActionSkipExecute();
    void ActionCancelExecute();
    void ActionExportToClipboardExecute();
    void ActionSettingsExecute();
    void ActionAboutExecute();
    void HandleFocusWindowChanged();

    std::unique_ptr<Ui::TFormMain> ui;
    dorvane::THashFileList m_log;
    std::unique_ptr<dorvane::TNoticeQueue> m_notices;
    std::unique_ptr<dorvane::THashingThread> m_hashingThread;
    std::unique_ptr<dorvane::TPathIntake> m_intake;
    std::atomic<bool> m_wakePosted{false};
    std::vector<dorvane::THashingNotice> m_taken; // taken from m_notices, applied from m_takenNext on
    size_t m_takenNext = 0;
    std::mutex m_reportLock;
    std::vector<dorvane::TIntakeReport> m_reports; // from the intake's thread
    bool m_intakeWasBusy = false;
    bool m_finishedDeferred = false; // the worker went idle while the intake was still walking
    bool m_inBatch = false;
    TPendingDisplay m_pending;
    QTimer* m_repaintTimer = nullptr;
    double m_lastRepaint = 0; // seconds of a monotonic clock
    std::string m_shownPath;  // bytes of the path shown in EditFile
    QString m_shownPathText;  // and the text it was shown as
    std::array<THashRow, dorvane::htLast + 1> m_hashRows{};
    dorvane::TFileInfo m_currentFileInfo{};
    double m_lastSpeedTime = 0; // seconds of a monotonic clock
    int64_t m_lastSpeedBytes = 0;
    int m_infoCount = 0;
    int m_warningCount = 0;
    int m_errorCount = 0;
    int m_messagesState = 0;
    int m_saveLogIndex = 0;
    bool m_shownOnce = false;
    QString m_applicationHint;
    QTimer* m_timerSpeed = nullptr;
    std::array<QLabel*, 6> m_statusPanels{};
    std::array<QIcon, siSmallImageCount> m_smallIcons;
};
