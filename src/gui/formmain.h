#pragma once
// The program's primary window: takes paths from every intake, owns the log
// and the hashing worker, shows results, messages and the status bar.

#include <QEvent>
#include <QIcon>
#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <string>

#include "core/digests.h"
#include "core/functions.h"
#include "core/hashingthread.h"
#include "core/hashrecords.h"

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

/// Carries one worker notice into the window's event queue.
class THashingNoticeEvent : public QEvent {
public:
    static constexpr QEvent::Type EventType = static_cast<QEvent::Type>(QEvent::User + 10);
    explicit THashingNoticeEvent(dorvane::THashingNotice notice)
        : QEvent(EventType), Notice(std::move(notice)) {}
    dorvane::THashingNotice Notice;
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

    // Intake.
    void AddPath(const QString& path);
    void AddPaths(const QStringList& paths);
    /// Takes the paths of the process's command line (see dorvane::PathArguments).
    void ProcessCommandLine();
    /// Switches the comparison modes on from the given keys (Shift, Ctrl).
    void CheckCompareKeys(Qt::KeyboardModifiers modifiers);
    void CheckCompareKeys();
    /// Dropped files and folders, with the keys held at the drop.
    void FormDropFiles(const QStringList& fileNames, Qt::KeyboardModifiers modifiers);
    void HideIntroPanels();

    // Worker notices and job control.
    void HandleWorkerEvent(const dorvane::THashingNotice& notice);
    dorvane::THashingThread* HashingThread() const { return m_hashingThread.get(); }
    void SetSelectedHashTypes(dorvane::THashTypes types);
    void SelectAllHashTypes(bool on);
    void UpdateWorkerHashTypes();
    void SetProgress(int percent);
    void SetSpeed(int64_t bytesPerSecond);

    // Result panel.
    void ClearDisplay();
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
    void FormCreate();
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
    std::unique_ptr<dorvane::THashingThread> m_hashingThread;
    std::unique_ptr<dorvane::INoticeSink> m_noticeSink;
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
