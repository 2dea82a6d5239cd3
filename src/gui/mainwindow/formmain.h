#pragma once
// The program's primary window: takes paths from every intake, shows what the
// worker reports, and holds the commands. Its parts do the detailed work: the
// result panel, the messages area, the status bar and the worker dispatch.

#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/engine/hashjob.h"
#include "core/engine/hashrecords.h"
#include "gui/mainwindow/savelogflow.h"

class QAction;
class TMessagesPanel;
class TResultPanel;
class TStatusPanels;
class TWorkerDispatch;

namespace Ui {
class TFormMain;
}

/// What the main window works with and what it asks of the other windows;
/// the application supplies all of it and keeps it alive as long as the window.
struct TMainWindowLinks {
    dorvane::THashFileList& Log;
    /// The job the window hashes its files with, as one of its clients.
    dorvane::THashJob& Job;
    /// The program's command line, taken once the window is on screen (ProcessCommandLine).
    std::vector<std::string> Arguments;
    /// Shows the comparison of a finished file with the one before it; true when their digests match.
    std::function<bool(const dorvane::THashFile& finished, const dorvane::THashFile& previous)> CompareFiles;
    /// Runs the Save Log dialog; true, with the choices filled in, when the user confirmed.
    std::function<bool(TSaveLogChoices& choices)> AskSaveLog;
};

class TFormMain : public QMainWindow {
    Q_OBJECT

public:
    explicit TFormMain(TMainWindowLinks links, QWidget* parent = nullptr);
    ~TFormMain() override;

    // Intake. Paths are bytes as the system gives them; names that come from Qt
    // as text are turned back into bytes with QFile::encodeName. Folders are
    // walked by the intake's own thread, files queued in the order given.
    void AddPath(const QString& path);
    void AddPaths(const QStringList& paths);
    /// Takes the paths of a command line (see dorvane::PathArguments); check files after
    /// "--verify" are asked to be checked (CheckFilesRequested).
    void ProcessCommandLine(const std::vector<std::string>& args);
    /// Dropped files and folders, with the keys held at the drop.
    void FormDropFiles(const QStringList& fileNames, Qt::KeyboardModifiers modifiers);

    /// Where the window's job client receives its notices (a fake worker in tests may post there).
    dorvane::INoticeSink* NoticeSink() const;
    /// The window's client of the job.
    dorvane::TJobClient& JobClient() const;
    /// Hashes bytes with the ticked types and shows the digests.
    void HashText(const std::string& bytes);
    /// Tool bar captions and, unless onlyWindow, the letter case of the digests shown.
    void ApplySettings(bool onlyWindow);
    void SetStatusText(const QString& text);

    TResultPanel& ResultPanel() const { return *m_results; }
    TMessagesPanel& MessagesPanel() const { return *m_messages; }
    /// Where the hash rows are on the screen (global coordinates): what Hash Text fills.
    QRect HashRowsRect() const;
    TStatusPanels& StatusPanels() const { return *m_status; }
    /// The commands the log viewer's tool bar shows.
    QAction* ClearLogAction() const;
    QAction* SaveLogAction() const;

signals:
    /// The log took a file the worker began.
    void FileStarted(dorvane::THashFile& file);
    /// A file of the log has its digests.
    void FileFinished(const dorvane::THashFile& file);
    /// The log is being cleared: whatever refers to its entries lets go of them now.
    void LogCleared();
    /// The digests are shown in this letter case from now on.
    void LetterCaseChanged(bool upperCase);
    /// The compare button of a row: the row's type and digest, and every digest shown of a ticked type.
    void CompareHashRequested(int hashType, const QString& hashText, const dorvane::THashList& shown);
    void ViewLogRequested();
    void TextHashRequested();
    void SettingsRequested();
    void AboutRequested();
    /// File > Verify Checksum File: check files to be chosen and checked.
    void VerifyRequested();
    /// Check files named on the command line after --verify.
    void CheckFilesRequested(const std::vector<std::string>& checkFiles);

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
    void BindActions();
    void SetUpKeyboard();
    void AddPaths(const std::vector<std::string>& paths);
    void FormDropFiles(const std::vector<std::string>& fileNames, Qt::KeyboardModifiers modifiers);
    void CheckCompareKeys(Qt::KeyboardModifiers modifiers);
    void CheckCompareKeys();
    void UpdateWorkerHashTypes();
    /// After the newer rows shown changed: the window's height and minimum follow them.
    void FitHashRows(int compactBefore);
    void CompareWithPrevious(const dorvane::THashFile& finished);
    void AddMessage(int kind, const QString& text);
    void AddMessageLine(const QString& text);
    void HandleHashCopyClick(int type);
    void HandleHashCompareClick(int type);
    void ActionAddFilesExecute();
    void ActionAddFolderExecute();
    void ActionRehashFileExecute();
    void ActionTextHashExecute();
    void ActionViewLogExecute();
    void ActionSettingsExecute();
    void ActionAboutExecute();
    void ActionVerifyChecksumsExecute();
    void ActionSaveLogExecute();
    void ActionClearLogExecute();
    void ActionToggleMessagesExecute();
    void ActionCopyMessagesExecute();
    void ActionClearMessagesExecute();
    void ActionSkipExecute();
    void ActionCancelExecute();
    void ActionExportToClipboardExecute();
    void OnLanguageSelected(const std::string& langCode);
    void OnHowToTranslate();

    std::unique_ptr<Ui::TFormMain> ui;
    TMainWindowLinks m_links;
    TSaveLogFlow m_saveLog;
    // The parts work on widgets of ui: declared after it, they go before it.
    std::unique_ptr<TMessagesPanel> m_messages;
    std::unique_ptr<TStatusPanels> m_status;
    std::unique_ptr<TResultPanel> m_results;
    std::unique_ptr<TWorkerDispatch> m_dispatch;
    bool m_shownOnce = false;
    int m_designMinimumWidth = 0; // the window's minimum width without tool bar captions
};
