#include "gui/mainwindow/formmain.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QShortcut>
#include <QStatusTipEvent>
#include <QToolButton>
#include <algorithm>
#include <malloc.h>

#include "core/base/appinfo.h"
#include "core/base/commandline.h"
#include "core/check/verificationfile.h"
#include "core/i18n/languages.h"
#include "core/i18n/messages.h"
#include "core/i18n/pofile.h"
#include "core/settings/settings.h"
#include "core/settings/storage.h"
#include "core/view/comparemodes.h"
#include "core/view/typedpath.h"
#include "gui/common/dialoghooks.h"
#include "gui/common/icons.h"
#include "gui/common/keyboard.h"
#include "gui/common/localpaths.h"
#include "gui/common/locationtracker.h"
#include "gui/common/translator.h"
#include "gui/common/windowtools.h"
#include "gui/mainwindow/languagemenu.h"
#include "gui/mainwindow/messagespanel.h"
#include "gui/mainwindow/resultpanel.h"
#include "gui/mainwindow/statuspanels.h"
#include "gui/mainwindow/workerdispatch.h"
#include "ui_formmain.h"

using namespace dorvane;

namespace {

const TMessageText sStatusLogCleared("fmain", "sStatusLogCleared", "Log cleared");
const TMessageText sStatusMessagesCleared("fmain", "sStatusMessagesCleared", "Messages cleared");
const TMessageText sHashCoppied("fmain", "sHashCoppied", "copied");
const TMessageText sTextHashed("fmain", "sTextHashed", "Text hashed");
const TMessageText sHashesOfFilesDontMatch("fmain", "sHashesOfFilesDontMatch",
                                           "Hashes of files do not match");
const TMessageText sLogFileSaved("fmain", "sLogFileSaved", "Log file saved");
const TMessageText sFailedToSaveLog("fmain", "sFailedToSaveLog", "Failed to save the log:");
const TMessageText sAccessMessages("fmain", "sAccessMessages", "Messages list");

} // namespace

TFormMain::TFormMain(TMainWindowLinks links, QWidget* parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::TFormMain>()), m_links(std::move(links)),
      m_saveLog(m_links.Log) {
    ui->setupUi(this);
    m_messages = std::make_unique<TMessagesPanel>(
        this, TMessagesWidgets{ui->ListBox_Messages, ui->Panel_Messages, ui->Panel_Content, ui->StatusBar,
                               ui->ActionCopyMessages, ui->ActionClearMessages});
    m_status = std::make_unique<TStatusPanels>(
        TStatusWidgets{ui->StatusBar, ui->ProgressBar, ui->LabelFileProgress, ui->ProgressBarQueue,
                       ui->LabelQueueProgress, ui->ActionViewLog, ui->ActionToggleMessages});
    BindActions();
    TranslateForm(this, "TFormMain");
    FormCreate();
}

TFormMain::~TFormMain() {
    Languages().OnLanguageSelected = nullptr;
    Languages().OnHowToTranslate = nullptr;
    // The job client first: nothing the window takes arrives any more.
    m_dispatch.reset();
}

void TFormMain::BindActions() {
    setWindowIcon(ApplicationIcon());
    // clang-format off
    const std::pair<QAction*, int> pictures[] = {
        {ui->ActionAddFiles, siAddFiles},       {ui->ActionAddFolder, siAddFolder},
        {ui->ActionTextHash, siHashText},       {ui->ActionSettings, siSettings},
        {ui->ActionExit, siExit},               {ui->ActionRehashFile, siRehash},
        {ui->ActionViewLog, siViewLog},         {ui->ActionSaveLog, siSaveLog},
        {ui->ActionClearLog, siClearLog},       {ui->ActionToggleMessages, siToggleMessages},
        {ui->ActionCopyMessages, siCopy},       {ui->ActionClearMessages, siClearMessages},
        {ui->ActionSkip, siSkip},               {ui->ActionCancel, siCancel},
        {ui->ActionExportToClipboard, siExport}, {ui->ActionHelp, siHelp},
        {ui->ActionForum, siForum},             {ui->ActionHistory, siHistory},
        {ui->ActionCopyrights, siCopyrights},   {ui->ActionAbout, siAbout},
        {ui->ActionVerifyChecksums, siVerify}};
    // clang-format on
    for (const auto& [action, index] : pictures)
        action->setIcon(SmallImage(index));

    // The desktop's usual keys where there are some, and keys of their own for the other commands
    // of the File menu.
    ui->ActionAddFiles->setShortcut(QKeySequence::Open);
    ui->ActionAddFolder->setShortcut(QKeySequence("Ctrl+Shift+O"));
    ui->ActionTextHash->setShortcut(QKeySequence("Ctrl+T"));
    ui->ActionVerifyChecksums->setShortcut(QKeySequence("Ctrl+K"));
    ui->ActionExit->setShortcut(QKeySequence::Quit);
    // F10 opens the menu bar, as on the desktops.
    auto* menuKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(menuKey, &QShortcut::activated, this, [this] {
        if (!ui->MainMenu->actions().isEmpty()) {
            ui->MainMenu->setFocus(Qt::ShortcutFocusReason);
            ui->MainMenu->setActiveAction(ui->MainMenu->actions().constFirst());
        }
    });
    // Ctrl with the equals/plus key, wherever the layout puts it.
    ui->ActionSelectAll->setShortcuts({QKeySequence("Ctrl+="), QKeySequence("Ctrl++")});
    ui->ActionSelectNone->setShortcuts({QKeySequence("Ctrl+-")});
    // Actions that are only in menus still answer their shortcuts in the window.
    addActions(findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly));
    ui->SB_Rehash->setDefaultAction(ui->ActionRehashFile);
    ui->SB_Rehash->setIconSize(QSize(16, 16));

    auto run = [this](QAction* action, auto handler) { connect(action, &QAction::triggered, this, handler); };
    run(ui->ActionAddFiles, &TFormMain::ActionAddFilesExecute);
    run(ui->ActionAddFolder, &TFormMain::ActionAddFolderExecute);
    run(ui->ActionRehashFile, &TFormMain::ActionRehashFileExecute);
    run(ui->ActionSaveLog, &TFormMain::ActionSaveLogExecute);
    run(ui->ActionClearLog, &TFormMain::ActionClearLogExecute);
    run(ui->ActionToggleMessages, &TFormMain::ActionToggleMessagesExecute);
    run(ui->ActionCopyMessages, &TFormMain::ActionCopyMessagesExecute);
    run(ui->ActionClearMessages, &TFormMain::ActionClearMessagesExecute);
    run(ui->ActionSkip, &TFormMain::ActionSkipExecute);
    run(ui->ActionCancel, &TFormMain::ActionCancelExecute);
    run(ui->ActionExportToClipboard, &TFormMain::ActionExportToClipboardExecute);
    run(ui->ActionTextHash, &TFormMain::ActionTextHashExecute);
    run(ui->ActionViewLog, &TFormMain::ActionViewLogExecute);
    run(ui->ActionSettings, &TFormMain::ActionSettingsExecute);
    run(ui->ActionAbout, &TFormMain::ActionAboutExecute);
    run(ui->ActionVerifyChecksums, &TFormMain::ActionVerifyChecksumsExecute);
    run(ui->ActionExit, &QWidget::close);
    run(ui->ActionSelectAll, [this] {
        m_results->SelectAllHashTypes(true);
        UpdateWorkerHashTypes();
    });
    run(ui->ActionSelectNone, [this] {
        m_results->SelectAllHashTypes(false);
        UpdateWorkerHashTypes();
    });
    run(ui->ActionHelp, [this] { ShellOpen(qs(WebPageUrl("/wiki/Dorvane")), this); });
    run(ui->ActionForum, [this] { ShellOpen(qs(WebPageUrl("/forum/")), this); });
    run(ui->ActionHistory, [this] { ShellOpen(qs(GetProgramPath() + "History.txt"), this); });
    run(ui->ActionCopyrights, [this] { ShellOpen(qs(GetProgramPath() + "Copyrights.txt"), this); });

    // Files dropped anywhere on the window are taken by the window, also over
    // the edit boxes, which would otherwise paste the dropped names as text.
    for (QWidget* child : findChildren<QWidget*>())
        child->setAcceptDrops(false);
    ui->EditFile->installEventFilter(this);
}

void TFormMain::FormCreate() {
    m_results = std::make_unique<TResultPanel>(TResultWidgets{
        ui->EditFile, ui->Panel_Intro, ui->Panel_DragAndDrop, ui->Panel_HoldControl, ui->LabelFileSize,
        ui->LabelAttributes, ui->LabelFileTimeCreated, ui->LabelFileTimeModified, ui->EditFileSize,
        ui->EditAttributes, ui->EditFileTimeCreated, ui->EditFileTimeModified, ui->Panel_Hashes,
        ui->ActionSelectAll, ui->ActionSelectNone});
    TResultPanel* results = m_results.get();
    connect(results, &TResultPanel::HashTypesChanged, this, &TFormMain::UpdateWorkerHashTypes);
    connect(results, &TResultPanel::HashCopyClicked, this, &TFormMain::HandleHashCopyClick);
    connect(results, &TResultPanel::HashCompareClicked, this, &TFormMain::HandleHashCompareClick);
    // The last panel is wide enough for the hints of the row buttons, which end
    // with the row's type; longer hints are elided at their end.
    QStringList rowHints;
    for (int type = htFirst; type <= htLast; ++type)
        for (const QToolButton* button :
             {m_results->HashRow(type).CopyButton, m_results->HashRow(type).CompareButton})
            rowHints << button->statusTip();
    m_status->FitHints(rowHints);
    setMinimumWidth(std::max(width(), minimumSizeHint().width()));
    m_designMinimumWidth = minimumWidth();
    CenterOnScreen(this);
    AttachLocationTracker(this, Settings().MainFormLocation);

    m_dispatch =
        std::make_unique<TWorkerDispatch>(TJobWidgets{ui->ActionSkip, ui->ActionCancel, ui->ActionClearLog},
                                          m_links.Log, m_links.Job, *m_results, *m_messages, *m_status);
    connect(m_dispatch.get(), &TWorkerDispatch::FileStarted, this, &TFormMain::FileStarted);
    connect(m_dispatch.get(), &TWorkerDispatch::FileFinished, this, [this](THashFile& file) {
        emit FileFinished(file);
        CompareWithPrevious(file);
    });
    // The rows of the newer types the settings show, then the ticks of every row shown.
    m_results->ShowNewerRows(Settings().NewerHashRows);
    m_results->SetSelectedHashTypes(Settings().HashTypes);
    ApplySettings(true);
    UpdateWorkerHashTypes();
    m_dispatch->UpdateFileCounts();
    m_dispatch->UpdateActionStates();
    m_dispatch->RepaintStatusIcons();

    TLanguages& languages = Languages();
    languages.OnLanguageSelected = [this](const std::string& code) { OnLanguageSelected(code); };
    languages.OnHowToTranslate = [this] { OnHowToTranslate(); };
    languages.Scan(GetProgramPath() + "Languages", GetProgramPath() + "Languages/Flags");
    BuildMenu(ui->MI_Language, languages);
    // A catalogue too large to be used at the start is named among the messages.
    for (const std::string& warning : TakeCatalogueWarnings())
        AddMessage(mkWarning, qs(warning));
    SetUpKeyboard();
}

void TFormMain::SetUpKeyboard() {
    // Mnemonics once every caption is translated; the hash types' boxes are reached by Tab.
    QList<QWidget*> hashTypeBoxes;
    for (int type = htFirst; type <= htLast; ++type)
        hashTypeBoxes << m_results->HashRow(type).CheckBox;
    AssignWindowMnemonics(this, hashTypeBoxes);

    // Tab goes through the window in reading order: the path box and its button, the file
    // information, each hash row from left to right, then the messages.
    ui->SB_Rehash->setFocusPolicy(Qt::StrongFocus);
    ui->SB_Rehash->setAccessibleName(ui->ActionRehashFile->statusTip());
    ui->ListBox_Messages->setAccessibleName(qs(sAccessMessages));
    QList<QWidget*> chain = m_results->TabChain();
    chain.insert(1, ui->SB_Rehash);
    chain << ui->ListBox_Messages;
    for (qsizetype i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);

    // A hint whose control the pointer left with a menu open, or with the window, goes with it.
    for (QMenu* menu : findChildren<QMenu*>())
        connect(menu, &QMenu::aboutToHide, this, [this] { m_status->SetApplicationHint(QString()); });
}

QRect TFormMain::HashRowsRect() const {
    const QWidget* rows = m_results->RowsArea();
    return QRect(rows->mapToGlobal(QPoint(0, 0)), rows->size());
}

void TFormMain::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    const int compact = m_messages->CompactClientHeight();
    // A window restored maximized keeps its remembered normal height; its
    // minimum must still be the compact one, not the screen's height.
    const bool normalState = !isMinimized() && !isMaximized() && !isFullScreen();
    if (normalState)
        resize(width(), compact);
    setMinimumHeight(compact);
    if (normalState) {
        m_messages->ShowMessagesArea(false, true);
        // The remembered place was applied as the window became visible, before
        // the compact height above; it was captured with whatever height the
        // messages area had then, so it is applied again over the compact one
        // (a remembered height below the minimum ends at the minimum). Without
        // one, the window is centred by its real frame, now that it has it.
        if (!Settings().MainFormLocation.Restore())
            CenterOnScreen(this);
        FitWindowIntoScreen(this);
    }
    // Command-line paths are taken once the window is on screen.
    QMetaObject::invokeMethod(
        this, [this] { ProcessCommandLine(m_links.Arguments); }, Qt::QueuedConnection);
}

void TFormMain::closeEvent(QCloseEvent* e) {
    // Closing is always allowed, also while a file is being hashed.
    Settings().HashTypes = m_results->GetSelectedHashTypes();
    e->accept();
}

bool TFormMain::event(QEvent* e) {
    // The pointer left the window: no control's hint is current any more.
    if (e->type() == QEvent::Leave)
        m_status->SetApplicationHint(QString());
    if (e->type() == QEvent::StatusTip) {
        // Hints of the controls show in the status bar.
        m_status->SetApplicationHint(static_cast<QStatusTipEvent*>(e)->tip());
        return true;
    }
    return QMainWindow::event(e);
}

bool TFormMain::eventFilter(QObject* watched, QEvent* e) {
    // EditFileKeyPress: Enter rehashes the typed path, Escape skips.
    if (watched == ui->EditFile && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ui->ActionRehashFile->trigger();
            return true;
        }
        if (key == Qt::Key_Escape) {
            ui->ActionSkip->trigger();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, e);
}

void TFormMain::dragEnterEvent(QDragEnterEvent* e) {
    if (HasLocalFiles(e->mimeData()))
        e->acceptProposedAction();
}

void TFormMain::dropEvent(QDropEvent* e) {
    // The names as the file system spells them, also those that are not valid UTF-8.
    const std::vector<std::string> names = LocalPathsOf(e->mimeData());
    if (names.empty())
        return;
    e->acceptProposedAction();
    FormDropFiles(names, e->modifiers());
}

// ---------------------------------------------------------------- intake

void TFormMain::AddPath(const QString& path) {
    // Files, folders, missing paths: all in order on the intake's thread, which
    // reports what it cannot take.
    m_results->HideIntroPanels();
    m_dispatch->AddPaths({QFile::encodeName(path).toStdString()});
}

void TFormMain::AddPaths(const QStringList& paths) {
    AddPaths(PathBytes(paths));
}

void TFormMain::AddPaths(const std::vector<std::string>& paths) {
    if (!paths.empty()) {
        m_results->HideIntroPanels();
        m_dispatch->AddPaths(paths);
    }
    m_dispatch->UpdateFileCounts();
}

void TFormMain::ProcessCommandLine(const std::vector<std::string>& args) {
    CheckCompareKeys();
    AddPaths(PathArguments(args));
    const std::vector<std::string> checkFiles = CheckFileArguments(args);
    if (!checkFiles.empty())
        emit CheckFilesRequested(checkFiles);
    else if (HasVerifyOption(args))
        emit VerifyRequested(); // "--verify" alone: the check files are chosen in the dialog
}

void TFormMain::CheckCompareKeys() {
    CheckCompareKeys(QGuiApplication::queryKeyboardModifiers());
}

void TFormMain::CheckCompareKeys(Qt::KeyboardModifiers modifiers) {
    TCompareModes modes{ui->ActionCompareToNextFile->isChecked(), ui->ActionCompareNextTwoFiles->isChecked()};
    dorvane::CheckCompareKeys(modes, modifiers.testFlag(Qt::ShiftModifier),
                              modifiers.testFlag(Qt::ControlModifier));
    ui->ActionCompareToNextFile->setChecked(modes.ToNext);
    ui->ActionCompareNextTwoFiles->setChecked(modes.NextTwo);
}

void TFormMain::FormDropFiles(const std::vector<std::string>& fileNames, Qt::KeyboardModifiers modifiers) {
    CheckCompareKeys(modifiers);
    AddPaths(fileNames);
}

void TFormMain::FormDropFiles(const QStringList& fileNames, Qt::KeyboardModifiers modifiers) {
    FormDropFiles(PathBytes(fileNames), modifiers);
}

void TFormMain::ActionAddFilesExecute() {
    const QStringList files =
        GetOpenFileNames(this, TranslateWindowText("TFormMain", "OpenDialog", "TITLE", "Add files"),
                         "All files (*);;Executables (*.exe *.dll)");
    if (files.isEmpty())
        return;
    CheckCompareKeys();
    AddPaths(files);
}

void TFormMain::ActionAddFolderExecute() {
    const QStringList folders = GetExistingDirectories(
        this, TranslateWindowText("TFormMain", "SelectDirectoryDialog", "TITLE", "Add folders"));
    if (!folders.isEmpty())
        AddPaths(folders);
}

void TFormMain::ActionRehashFileExecute() {
    const std::string path = m_results->TypedPath();
    if (TypedPathIsEmpty(path)) {
        ui->ActionAddFiles->trigger();
        return;
    }
    // Another path than the shown file's: the results shown are not its own, whether it is
    // found or not. The box keeps the text, so that a mistyped path can be corrected.
    if (path != m_results->ShownPath())
        m_results->ClearResults();
    CheckCompareKeys();
    AddPaths(std::vector<std::string>{path});
}

// ---------------------------------------------------------------- worker and results

INoticeSink* TFormMain::NoticeSink() const {
    return m_dispatch->NoticeSink();
}

TJobClient& TFormMain::JobClient() const {
    return m_dispatch->Client();
}

void TFormMain::ActionSkipExecute() {
    m_dispatch->Skip();
}

void TFormMain::ActionCancelExecute() {
    m_dispatch->Cancel();
    m_dispatch->UpdateFileCounts();
}

void TFormMain::UpdateWorkerHashTypes() {
    m_dispatch->Client().SetHashTypes(m_results->GetSelectedHashTypes());
}

void TFormMain::ApplySettings(bool onlyWindow) {
    // The rows of the newer types the settings show: the window grows or shrinks by them.
    const int compactBefore = m_shownOnce ? m_messages->CompactClientHeight() : 0;
    const bool rowsChanged = m_results->ShowNewerRows(Settings().NewerHashRows);
    ui->MainToolBar->setToolButtonStyle(Settings().ToolbarCaptions ? Qt::ToolButtonTextBesideIcon
                                                                   : Qt::ToolButtonIconOnly);
    // Every tool button stays on the bar, Skip and Cancel too: with captions the window is at
    // least as wide as the whole bar, never hiding a button behind the bar's overflow menu.
    if (m_designMinimumWidth == 0)
        m_designMinimumWidth = minimumWidth();
    ui->MainToolBar->updateGeometry();
    const int barWidth = ui->MainToolBar->sizeHint().width();
    // A newer row's caption may be wider than the ten's.
    const int wanted = std::max({m_designMinimumWidth, barWidth, minimumSizeHint().width()});
    if (wanted != minimumWidth()) {
        setMinimumWidth(wanted);
        if (width() < wanted)
            resize(wanted, height());
        if (isVisible())
            FitWindowIntoScreen(this);
    }
    if (rowsChanged && m_shownOnce)
        FitHashRows(compactBefore);
    if (!onlyWindow) {
        m_results->RecaseHashes(Settings().UpperCaseHash);
        emit LetterCaseChanged(Settings().UpperCaseHash);
    }
}

void TFormMain::FitHashRows(int compactBefore) {
    // The rows shown changed by compact - compactBefore: the window changes by as much, its
    // messages area keeping its height, and stays on the screen (the rows scroll if need be).
    const int compact = m_messages->CompactClientHeight();
    setMinimumHeight(std::min(minimumHeight(), compact));
    if (!isMinimized() && !isMaximized() && !isFullScreen())
        resize(width(), std::max(compact, height() + compact - compactBefore));
    setMinimumHeight(compact);
    FitWindowIntoScreen(this);
}

void TFormMain::CompareWithPrevious(const THashFile& finished) {
    TCompareModes modes{ui->ActionCompareToNextFile->isChecked(), ui->ActionCompareNextTwoFiles->isChecked()};
    const THashFile* previous = modes.ToNext ? m_links.Log.Previous(&finished) : nullptr;
    const bool compare = CompareStep(modes, previous != nullptr);
    ui->ActionCompareToNextFile->setChecked(modes.ToNext);
    ui->ActionCompareNextTwoFiles->setChecked(modes.NextTwo);
    if (!compare)
        return;
    if (!m_links.CompareFiles(finished, *previous)) {
        AddMessage(mkWarning, qs(sHashesOfFilesDontMatch));
        AddMessageLine(qs(finished.FileName()));
        AddMessageLine(qs(previous->FileName()));
    }
}

void TFormMain::HandleHashCopyClick(int type) {
    m_dispatch->RepaintResults(); // the digest shown is the one of the last file
    m_results->CopyHash(type);
    SetStatusText(qs(HashTypeToName(type)) + " " + qs(sHashCoppied));
}

void TFormMain::HandleHashCompareClick(int type) {
    m_dispatch->RepaintResults();
    THashList shown;
    m_results->CollectHashes(shown);
    emit CompareHashRequested(type, m_results->HashRow(type).Edit->text(), shown);
}

void TFormMain::ActionExportToClipboardExecute() {
    m_dispatch->RepaintResults(); // the boxes may still lag behind the last file by a repaint
    QGuiApplication::clipboard()->setText(m_results->FileExportText(m_dispatch->CurrentFileInfo()));
}

void TFormMain::HashText(const std::string& bytes) {
    m_results->ClearDisplay();
    TDigestAlgorithmList digests;
    digests.Init(m_results->GetSelectedHashTypes());
    digests.UpdateString(bytes);
    digests.Final();
    THashList hashes;
    digests.GetResults(hashes);
    m_results->ShowHashes(hashes);
    SetStatusText(qs(sTextHashed));
}

// ---------------------------------------------------------------- messages and status bar

void TFormMain::AddMessage(int kind, const QString& text) {
    m_dispatch->AddMessage(kind, text);
}

void TFormMain::AddMessageLine(const QString& text) {
    m_dispatch->AddMessageLine(text);
}

void TFormMain::SetStatusText(const QString& text) {
    m_status->SetStatusText(text);
}

void TFormMain::ActionToggleMessagesExecute() {
    m_messages->ShowMessagesArea(!m_messages->MessagesAreaVisible(), false);
}

void TFormMain::ActionClearMessagesExecute() {
    m_messages->ClearMessages();
    m_dispatch->RepaintStatusIcons();
    m_messages->ShowMessagesArea(false, false);
    SetStatusText(qs(sStatusMessagesCleared));
}

void TFormMain::ActionCopyMessagesExecute() {
    QGuiApplication::clipboard()->setText(m_messages->MessagesText());
}

// ---------------------------------------------------------------- log, other windows and language

// The other windows belong to the application, which shows them on request.
void TFormMain::ActionViewLogExecute() {
    emit ViewLogRequested();
}

void TFormMain::ActionTextHashExecute() {
    emit TextHashRequested();
}

void TFormMain::ActionSettingsExecute() {
    emit SettingsRequested();
}

void TFormMain::ActionVerifyChecksumsExecute() {
    emit VerifyRequested();
}

void TFormMain::ActionAboutExecute() {
    emit AboutRequested();
}

QAction* TFormMain::ClearLogAction() const {
    return ui->ActionClearLog;
}

QAction* TFormMain::SaveLogAction() const {
    return ui->ActionSaveLog;
}

void TFormMain::ActionClearLogExecute() {
    // The worker may still be filling the newest entry.
    if (m_dispatch->Working())
        return;
    // Files already hashed but not yet taken into the log are cleared with it.
    m_dispatch->TakeAllWaiting();
    m_dispatch->RepaintResults();
    const bool large = m_links.Log.Count() > 1000;
    emit LogCleared();
    m_links.Log.Clear();
    // The memory of a large log goes back to the system, not only to the heap.
    if (large)
        malloc_trim(0);
    m_dispatch->UpdateFileCounts();
    SetStatusText(qs(sStatusLogCleared));
}

void TFormMain::ActionSaveLogExecute() {
    TSaveLogChoices choices;
    if (!m_links.AskSaveLog(choices))
        return;
    TBusyCursor busy;
    try {
        const int altered = m_saveLog.SaveToFile(choices);
        SetStatusText(qs(sLogFileSaved));
        if (altered > 0)
            AddMessage(mkWarning, qs(FormatMessage(sLineBreaksReplaced.text(), {std::to_string(altered)})));
    } catch (const std::exception& e) {
        ShowMessageBox(this, QMessageBox::Critical,
                       qs(sFailedToSaveLog) + "\r\n" + QString::fromStdString(e.what()));
    }
}

void TFormMain::OnLanguageSelected(const std::string& langCode) {
    if (langCode == Settings().LanguageCode)
        return;
    Settings().LanguageCode = langCode;
    ShowMessageBox(this, QMessageBox::Information, qs(LanguageRestartMessage(Languages(), langCode)));
}

void TFormMain::OnHowToTranslate() {
    ShellOpen(qs(WebPageUrl("/wiki/Localization")), this);
}
