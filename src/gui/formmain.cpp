#include "formmain.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <chrono>
#include <cstdio>
#include <limits>
#include <malloc.h>

#include "core/exporttext.h"
#include "core/formlocation.h"
#include "core/languages.h"
#include "core/mainwindowlogic.h"
#include "core/pofile.h"
#include "core/settings.h"
#include "core/storage.h"
#include "core/verificationfile.h"
#include "dialoghooks.h"
#include "formabout.h"
#include "formcompare.h"
#include "formcomparefiles.h"
#include "formlogviewer.h"
#include "forms.h"
#include "formsavelog.h"
#include "formsettings.h"
#include "formtext.h"
#include "icons.h"
#include "languagemenu.h"
#include "localpaths.h"
#include "locationtracker.h"
#include "translator.h"
#include "ui_formmain.h"

using namespace dorvane;

namespace {

const TMessageText sStatusFinished("fmain", "sStatusFinished", "Finished");
const TMessageText sStatusError("fmain", "sStatusError", "Error");
const TMessageText sStatusCancelled("fmain", "sStatusCancelled", "Cancelled");
const TMessageText sStatusWorking("fmain", "sStatusWorking", "Working...");
const TMessageText sStatusLogCleared("fmain", "sStatusLogCleared", "Log cleared");
const TMessageText sStatusMessagesCleared("fmain", "sStatusMessagesCleared", "Messages cleared");
const TMessageText sErrorOccurred("fmain", "sErrorOccurred", "An error has occurred.");
const TMessageText sHashCoppied("fmain", "sHashCoppied", "copied");
const TMessageText sTextHashed("fmain", "sTextHashed", "Text hashed");
const TMessageText sFileNotFound("fmain", "sFileNotFound", "File not found");
const TMessageText sFolderNotRead("fmain", "sFolderNotRead", "Unable to read folder");
const TMessageText sFileCancelled("fmain", "sFileCancelled", "File cancelled");
const TMessageText sHashesOfFilesDontMatch("fmain", "sHashesOfFilesDontMatch", "Hashes of files do not match");
const TMessageText sLogFileSaved("fmain", "sLogFileSaved", "Log file saved");
const TMessageText sFailedToSaveLog("fmain", "sFailedToSaveLog", "Failed to save the log:");

QString qs(const std::string& s) { return QString::fromStdString(s); }
QString qs(const TMessageText& t) { return QString::fromStdString(t.text()); }

constexpr int kMessageKindRole = Qt::UserRole + 1;
constexpr int kStatusPanelWidths[] = {30, 30, 70, 100, 50, 50};

// While notices arrive in a stream the widgets are repainted at most this
// often; a batch is taken in slices of at most kSliceSeconds, so that input
// waiting behind it is answered in time.
constexpr double kRepaintSeconds = 1.0 / 30;
constexpr double kSliceSeconds = 0.010;

// Lines of the messages list: the kind's background over the full width, the
// text at the top-left corner without margin, whatever the selection.
class TMessageLineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const int kind = index.data(kMessageKindRole).toInt();
        QColor background = option.palette.color(QPalette::Base);
        if (kind == mkWarning)
            background = QColor(255, 223, 102);
        else if (kind == mkError)
            background = QColor(255, 154, 154);
        painter->save();
        painter->fillRect(option.rect, background);
        painter->setPen(option.palette.color(QPalette::WindowText));
        painter->setFont(option.font);
        painter->drawText(option.rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                          index.data(Qt::DisplayRole).toString());
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QFontMetrics metrics(option.font);
        return {metrics.horizontalAdvance(index.data(Qt::DisplayRole).toString()), metrics.height() + 1};
    }
};

// Long texts show their beginning, not the end where the cursor would leave them.
void showText(QLineEdit* edit, const QString& text) {
    edit->setText(text);
    edit->setCursorPosition(0);
}

double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Restores the normal cursor however the block is left.
struct TBusyCursor {
    TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};

} // namespace

TFormMain::TFormMain(QWidget* parent) : QMainWindow(parent), ui(std::make_unique<Ui::TFormMain>()) {
    ui->setupUi(this);
    for (int i = 0; i < siSmallImageCount; ++i)
        m_smallIcons[static_cast<size_t>(i)] = ProgramIcon(i);
    BindActions();
    BuildStatusBar();
    TranslateForm(this, "TFormMain");
    FormCreate();
}

TFormMain::~TFormMain() {
    // The intake and the worker post into this window and the worker may still
    // be filling the newest log entry: stop both and wait for them before
    // anything they could touch goes away.
    m_intake.reset();
    if (m_hashingThread) {
        m_hashingThread->DetachWindow();
        m_hashingThread->Terminate();
        m_hashingThread.reset();
    }
    Languages().OnLanguageSelected = nullptr;
    Languages().OnHowToTranslate = nullptr;
    // The child windows destroyed after this body may still change the focus.
    disconnect(qApp, nullptr, this, nullptr);
    qApp->removeEventFilter(this);
}

void TFormMain::BindActions() {
    setWindowIcon(ApplicationIcon());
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
    };
    for (const auto& [action, index] : pictures)
        action->setIcon(m_smallIcons[static_cast<size_t>(index)]);

    // Ctrl with the equals/plus key, wherever the layout puts it.
    ui->ActionSelectAll->setShortcuts({QKeySequence("Ctrl+="), QKeySequence("Ctrl++")});
    ui->ActionSelectNone->setShortcuts({QKeySequence("Ctrl+-")});
    // Actions that are only in menus still answer their shortcuts in the window.
    addActions(findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly));

    ui->SB_Rehash->setDefaultAction(ui->ActionRehashFile);
    ui->SB_Rehash->setIconSize(QSize(16, 16));

    auto run = [this](QAction* action, void (TFormMain::*handler)()) {
        connect(action, &QAction::triggered, this, handler);
    };
    run(ui->ActionAddFiles, &TFormMain::ActionAddFilesExecute);
    run(ui->ActionAddFolder, &TFormMain::ActionAddFolderExecute);
    run(ui->ActionTextHash, &TFormMain::ActionTextHashExecute);
    run(ui->ActionSettings, &TFormMain::ActionSettingsExecute);
    run(ui->ActionRehashFile, &TFormMain::ActionRehashFileExecute);
    run(ui->ActionViewLog, &TFormMain::ActionViewLogExecute);
    run(ui->ActionSaveLog, &TFormMain::ActionSaveLogExecute);
    run(ui->ActionClearLog, &TFormMain::ActionClearLogExecute);
    run(ui->ActionToggleMessages, &TFormMain::ActionToggleMessagesExecute);
    run(ui->ActionCopyMessages, &TFormMain::ActionCopyMessagesExecute);
    run(ui->ActionClearMessages, &TFormMain::ActionClearMessagesExecute);
    run(ui->ActionSkip, &TFormMain::ActionSkipExecute);
    run(ui->ActionCancel, &TFormMain::ActionCancelExecute);
    run(ui->ActionExportToClipboard, &TFormMain::ActionExportToClipboardExecute);
    run(ui->ActionAbout, &TFormMain::ActionAboutExecute);
    connect(ui->ActionExit, &QAction::triggered, this, &QWidget::close);
    connect(ui->ActionSelectAll, &QAction::triggered, this, [this] {
        SelectAllHashTypes(true);
        UpdateWorkerHashTypes();
    });
    connect(ui->ActionSelectNone, &QAction::triggered, this, [this] {
        SelectAllHashTypes(false);
        UpdateWorkerHashTypes();
    });
    connect(ui->ActionHelp, &QAction::triggered, this, [this] { ShellOpen(qs(WebPageUrl("/wiki/Dorvane")), this); });
    connect(ui->ActionForum, &QAction::triggered, this, [this] { ShellOpen(qs(WebPageUrl("/forum/")), this); });
    connect(ui->ActionHistory, &QAction::triggered, this,
            [this] { ShellOpen(qs(GetProgramPath() + "History.txt"), this); });
    connect(ui->ActionCopyrights, &QAction::triggered, this,
            [this] { ShellOpen(qs(GetProgramPath() + "Copyrights.txt"), this); });

    // Popup menus of the hash type boxes and of the messages list.
    auto* hashTypesMenu = new QMenu(this);
    hashTypesMenu->setObjectName("PopupMenu_HashTypes");
    hashTypesMenu->addAction(ui->ActionSelectAll);
    hashTypesMenu->addAction(ui->ActionSelectNone);
    auto* messagesMenu = new QMenu(this);
    messagesMenu->setObjectName("PopupMenu_Messages");
    messagesMenu->addAction(ui->ActionCopyMessages);
    messagesMenu->addAction(ui->ActionClearMessages);
    connect(ui->ListBox_Messages, &QWidget::customContextMenuRequested, this, [this, messagesMenu](const QPoint& p) {
        messagesMenu->popup(ui->ListBox_Messages->viewport()->mapToGlobal(p));
    });

    // The intro banners lie over the path box until the first path is added.
    QPalette navy = ui->Panel_DragAndDrop->palette();
    navy.setColor(QPalette::WindowText, QColor(0, 0, 128));
    for (QLabel* banner : {ui->Panel_DragAndDrop, ui->Panel_HoldControl}) {
        banner->setPalette(navy);
        QFont font = banner->font();
        font.setPixelSize(banner == ui->Panel_DragAndDrop ? 19 : 13);
        banner->setFont(font);
    }
    ui->Panel_Intro->raise();

    // Files dropped anywhere on the window are taken by the window, also over
    // the edit boxes, which would otherwise paste the dropped names as text.
    for (QWidget* child : findChildren<QWidget*>())
        child->setAcceptDrops(false);
    ui->EditFile->installEventFilter(this);
    ui->ListBox_Messages->setItemDelegate(new TMessageLineDelegate(ui->ListBox_Messages));
    ui->ListBox_Messages->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    for (int type = htFirst; type <= htLast; ++type) {
        QCheckBox* box = findChild<QCheckBox*>("CheckBox" + qs(HashTypeControlSuffix(static_cast<THashType>(type))));
        connect(box, &QWidget::customContextMenuRequested, this,
                [box, hashTypesMenu](const QPoint& p) { hashTypesMenu->popup(box->mapToGlobal(p)); });
    }
}

void TFormMain::BuildHashRows() {
    QFont digestFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    digestFont.setPixelSize(13);
    for (int type = htFirst; type <= htLast; ++type) {
        const QString suffix = qs(HashTypeControlSuffix(static_cast<THashType>(type)));
        THashRow& row = m_hashRows[static_cast<size_t>(type)];
        row.Edit = findChild<QLineEdit*>("Edit" + suffix);
        row.CheckBox = findChild<QCheckBox*>("CheckBox" + suffix);
        row.CopyButton = findChild<QToolButton*>("SB_Copy" + suffix);
        row.CompareButton = findChild<QToolButton*>("SB_Compare" + suffix);
        row.SelectButton = findChild<QToolButton*>("SB_Select" + suffix);
        Q_ASSERT(row.Edit && row.CheckBox && row.CopyButton && row.CompareButton && row.SelectButton);

        row.Edit->setFont(digestFont);
        row.SelectButton->setIcon(m_smallIcons[siSelect]);
        row.CopyButton->setIcon(m_smallIcons[siCopy]);
        row.CompareButton->setIcon(m_smallIcons[siCompare]);
        // Each hint ends with the type's name, so that the status bar names the row.
        const QString name = " (" + qs(HashTypeToName(type)) + ")";
        for (QToolButton* button : {row.CopyButton, row.CompareButton}) {
            button->setToolTip(button->toolTip() + name);
            button->setStatusTip(button->toolTip());
        }
        connect(row.CopyButton, &QToolButton::clicked, this, [this, b = row.CopyButton] { HandleHashCopyClick(b); });
        connect(row.CompareButton, &QToolButton::clicked, this,
                [this, b = row.CompareButton] { HandleHashCompareClick(b); });
        connect(row.SelectButton, &QToolButton::clicked, this,
                [this, b = row.SelectButton] { HandleHashSelectClick(b); });
        connect(row.CheckBox, &QCheckBox::toggled, this, [this] { UpdateWorkerHashTypes(); });
    }
}

namespace {

// A status bar panel: a picture, or a text that is elided at its end when it
// does not fit, never cut off on both sides.
class TStatusPanel : public QLabel {
public:
    using QLabel::QLabel;
    static constexpr int Padding = 3;
    /// The width at which text fits without eliding.
    int WidthFor(const QString& text) const {
        return fontMetrics().horizontalAdvance(text) + 2 * (frameWidth() + Padding) + 1;
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        if (!pixmap().isNull() || text().isEmpty()) {
            QLabel::paintEvent(e);
            return;
        }
        QPainter painter(this);
        drawFrame(&painter);
        const QRect area = contentsRect().adjusted(Padding, 0, -Padding, 0);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(area, int(alignment()) | Qt::TextSingleLine,
                         fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
    }
};

// Clicks and hovers of the status bar, resolved by panel. Installed on the bar
// and on each panel (and nowhere else), and a click is taken where it lands,
// so that one click acts once however many widgets it would pass through.
class TStatusBarMouse : public QObject {
public:
    TStatusBarMouse(TFormMain* form, QStatusBar* bar) : QObject(bar), m_form(form), m_bar(bar) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget)
            return false;
        switch (e->type()) {
        case QEvent::Leave:
            if (widget == m_bar)
                m_form->StatusBarMouseMove(-1);
            return false;
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(e);
            const int panel = m_form->StatusBarPanelAt(widget->mapTo(m_bar, mouse->position().toPoint()));
            if (e->type() == QEvent::MouseMove) {
                m_form->StatusBarMouseMove(panel);
                return false;
            }
            if (mouse->button() != Qt::LeftButton)
                return false;
            m_form->StatusBarClick(panel);
            return true;
        }
        default:
            return false;
        }
    }

private:
    TFormMain* m_form;
    QStatusBar* m_bar;
};

} // namespace

void TFormMain::BuildStatusBar() {
    QStatusBar* bar = ui->StatusBar;
    auto* mouse = new TStatusBarMouse(this, bar);
    bar->setMouseTracking(true);
    bar->installEventFilter(mouse);
    bar->setMinimumHeight(23);
    for (int i = 0; i < 6; ++i) {
        auto* panel = new TStatusPanel(bar);
        panel->setObjectName(QString("StatusPanel%1").arg(i));
        panel->setMouseTracking(true);
        panel->installEventFilter(mouse);
        panel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        if (i == 5) {
            // A hint longer than the panel's width (see FormCreate) is elided at its end
            // instead of widening the window.
            panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            panel->setMinimumWidth(kStatusPanelWidths[i]);
            panel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        } else {
            panel->setFixedWidth(kStatusPanelWidths[i]);
            panel->setAlignment(Qt::AlignCenter);
        }
        // Permanent widgets are never covered by the bar's own temporary messages.
        bar->addPermanentWidget(panel, i == 5 ? 1 : 0);
        m_statusPanels[static_cast<size_t>(i)] = panel;
    }
}

void TFormMain::FormCreate() {
    m_currentFileInfo = TFileInfo{};

    // Hints go to the status bar only (see eventFilter and event).
    qApp->installEventFilter(this);

    BuildHashRows();
    // The last panel is wide enough for the hints of the row buttons, which end
    // with the row's type; longer hints are elided at their end.
    auto* hintPanel = static_cast<TStatusPanel*>(m_statusPanels[5]);
    int hintWidth = kStatusPanelWidths[5];
    for (int type = htFirst; type <= htLast; ++type)
        for (const QToolButton* button : {HashRow(type).CopyButton, HashRow(type).CompareButton})
            hintWidth = std::max(hintWidth, hintPanel->WidthFor(button->statusTip()));
    hintPanel->setMinimumWidth(hintWidth);
    // The status bar's inner layouts keep their old minimum until activated.
    if (QLayout* bar = ui->StatusBar->layout())
        bar->activate();
    setMinimumWidth(std::max(width(), minimumSizeHint().width()));
    if (const QScreen* screen = this->screen()) {
        QRect frame(QPoint(0, 0), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] { HandleFocusWindowChanged(); });
    AttachLocationTracker(this, Settings().MainFormLocation);

    m_lastSpeedTime = steadySeconds();
    m_lastSpeedBytes = 0;
    SetProgress(-1);
    SetSpeed(-1);

    SetSelectedHashTypes(Settings().HashTypes);
    ApplySettings(true);

    m_repaintTimer = new QTimer(this);
    m_repaintTimer->setSingleShot(true);
    connect(m_repaintTimer, &QTimer::timeout, this, [this] { RepaintResults(); });

    // The worker and the intake post from their own threads; the first notice
    // or report of a batch wakes the window once, and the window takes all.
    m_notices = std::make_unique<TNoticeQueue>([this] { RequestWake(); });
    m_hashingThread = std::make_unique<THashingThread>();
    m_hashingThread->SetQueue(&FileQueue());
    m_hashingThread->SetWindow(m_notices.get());
    m_hashingThread->Start();
    m_intake = std::make_unique<TPathIntake>(FileQueue());
    m_intake->SetOnReport([this](const TIntakeReport& report) {
        {
            std::lock_guard lock(m_reportLock);
            m_reports.push_back(report);
        }
        RequestWake();
    });
    m_intake->SetOnIdle([this] { RequestWake(); });

    UpdateWorkerHashTypes();
    UpdateFileCounts();
    UpdateActionStates();
    RepaintStatusIcons();

    m_timerSpeed = new QTimer(this);
    m_timerSpeed->setInterval(1000);
    connect(m_timerSpeed, &QTimer::timeout, this, [this] { TimerSpeedTimer(); });
    m_timerSpeed->start();

    TLanguages& languages = Languages();
    languages.OnLanguageSelected = [this](const std::string& code) { OnLanguageSelected(code); };
    languages.OnHowToTranslate = [this] { OnHowToTranslate(); };
    languages.Scan(GetProgramPath() + "Languages", GetProgramPath() + "Languages/Flags");
    BuildMenu(ui->MI_Language, languages);
}

void TFormMain::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    const int compact = CompactClientHeight();
    // A window restored maximized keeps its remembered normal height; its
    // minimum must still be the compact one, not the screen's height.
    const bool normalState = !isMinimized() && !isMaximized() && !isFullScreen();
    if (normalState)
        resize(width(), compact);
    setMinimumHeight(compact);
    if (normalState) {
        ShowMessagesArea(false, true);
        // The remembered place was applied as the window became visible, before
        // the compact height above; it was captured with whatever height the
        // messages area had then, so it is applied again over the compact one
        // (a remembered height below the minimum ends at the minimum).
        Settings().MainFormLocation.Restore();
        FitIntoScreen();
    }
    // Command-line paths are taken once the window is on screen.
    QMetaObject::invokeMethod(this, [this] { ProcessCommandLine(); }, Qt::QueuedConnection);
}

void TFormMain::FitIntoScreen() {
    // On a small screen (or a large scale factor) the window could be taller
    // than the screen's free area, its top with the menu and tool bar out of
    // reach: its minimum gives way, and it is pulled inside the way remembered
    // locations are.
    const QScreen* screen = this->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QRect frame = frameGeometry();
    const QMargins margins(geometry().left() - frame.left(), geometry().top() - frame.top(),
                           frame.right() - geometry().right(), frame.bottom() - geometry().bottom());
    const int maxWidth = area.width() - margins.left() - margins.right();
    const int maxHeight = area.height() - margins.top() - margins.bottom();
    if (minimumWidth() > maxWidth)
        setMinimumWidth(std::max(0, maxWidth));
    if (minimumHeight() > maxHeight)
        setMinimumHeight(std::max(0, maxHeight));
    const TRect fitted =
        TFormLocation::FitRectToDesktop({frame.left(), frame.top(), frame.width(), frame.height()},
                                        {area.left(), area.top(), area.width(), area.height()});
    if (fitted.Width != frame.width() || fitted.Height != frame.height())
        resize(fitted.Width - margins.left() - margins.right(),
               fitted.Height - margins.top() - margins.bottom());
    if (fitted.Left != frame.left() || fitted.Top != frame.top())
        move(fitted.Left, fitted.Top);
}

void TFormMain::closeEvent(QCloseEvent* e) {
    // Closing is always allowed, also while a file is being hashed.
    Settings().HashTypes = GetSelectedHashTypes();
    e->accept();
}

bool TFormMain::event(QEvent* e) {
    if (e->type() == TNoticesWaitingEvent::EventType) {
        m_wakePosted.store(false);
        TakeWaitingNotices(kSliceSeconds);
        return true;
    }
    if (e->type() == QEvent::StatusTip) {
        SetApplicationHint(static_cast<QStatusTipEvent*>(e)->tip());
        return true;
    }
    return QMainWindow::event(e);
}

bool TFormMain::eventFilter(QObject* watched, QEvent* e) {
    switch (e->type()) {
    case QEvent::ToolTip:
        // Pop-up hints are off for the whole program; hints show in the status bar.
        return true;
    case QEvent::KeyPress:
        if (watched == ui->EditFile) {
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
        break;
    default:
        break;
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

namespace {

// Changing the flag re-creates a shown window, which would end a modal
// dialog's run; a modal dialog is left as it is until it is shown again.
void setStayOnTop(QWidget* window, bool onTop) {
    if (!window || window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop)
        return;
    const bool visible = window->isVisible();
    if (visible && window->isModal())
        return;
    window->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (visible)
        window->show();
}

} // namespace

void TFormMain::HandleFocusWindowChanged() {
    // Dialogs stay above the main window while it floats above the others.
    QWidget* active = QApplication::activeWindow();
    if (!active || active == this || !active->isVisible())
        return;
    setStayOnTop(active, windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

// ---------------------------------------------------------------- intake

void TFormMain::HideIntroPanels() {
    if (ui->Panel_Intro->isVisibleTo(this)) {
        ui->Panel_DragAndDrop->hide();
        ui->Panel_HoldControl->hide();
        ui->Panel_Intro->hide();
    }
}

void TFormMain::AddPath(const std::string& path) {
    HideIntroPanels();
    // Files, folders, missing paths: all in order on the intake's thread, which
    // reports what it cannot take (see HandleIntakeReport).
    m_intake->Add({path});
    IntakeStateChanged();
}

void TFormMain::AddPath(const QString& path) {
    AddPath(QFile::encodeName(path).toStdString());
}

void TFormMain::AddPaths(const std::vector<std::string>& paths) {
    if (!paths.empty()) {
        HideIntroPanels();
        m_intake->Add(paths);
        IntakeStateChanged();
    }
    UpdateFileCounts();
}

void TFormMain::AddPaths(const QStringList& paths) {
    AddPaths(PathBytes(paths));
}

void TFormMain::ProcessCommandLine() {
    CheckCompareKeys();
    AddPaths(PathArguments(CommandLine()));
}

void TFormMain::CheckCompareKeys() { CheckCompareKeys(QGuiApplication::queryKeyboardModifiers()); }

void TFormMain::CheckCompareKeys(Qt::KeyboardModifiers modifiers) {
    TCompareModes modes{ui->ActionCompareToNextFile->isChecked(), ui->ActionCompareNextTwoFiles->isChecked()};
    dorvane::CheckCompareKeys(modes, modifiers.testFlag(Qt::ShiftModifier), modifiers.testFlag(Qt::ControlModifier));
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
    const QString text = ui->EditFile->text();
    if (TypedPathIsEmpty(text.toStdString())) {
        ui->ActionAddFiles->trigger();
        return;
    }
    CheckCompareKeys();
    // The box still showing the hashed file's path stands for that file's own
    // name, which text may not spell exactly (a name that is not valid UTF-8).
    AddPaths(std::vector<std::string>{text == m_shownPathText ? m_shownPath
                                                              : QFile::encodeName(text).toStdString()});
}

// ---------------------------------------------------------------- worker

void TFormMain::RequestWake() {
    // Any thread. One wake-up is enough however much arrives before it is handled.
    if (!m_wakePosted.exchange(true))
        QCoreApplication::postEvent(this, new TNoticesWaitingEvent());
}

void TFormMain::TakeWaitingNotices(double sliceSeconds) {
    m_notices->TakeAll(m_taken);
    std::vector<TIntakeReport> reports;
    {
        std::lock_guard lock(m_reportLock);
        reports.swap(m_reports);
    }

    const double deadline = steadySeconds() + sliceSeconds;
    m_inBatch = true;
    for (const TIntakeReport& report : reports)
        HandleIntakeReport(report);
    // Every notice is applied, in order; the widgets follow at the repaint.
    // A long backlog is taken in slices: input waiting behind it comes first.
    size_t applied = 0;
    while (m_takenNext < m_taken.size()) {
        THashingNotice notice = std::move(m_taken[m_takenNext++]);
        HandleWorkerEvent(notice);
        if ((++applied & 63) == 0 && steadySeconds() >= deadline)
            break;
    }
    m_inBatch = false;
    if (m_takenNext == m_taken.size()) {
        m_taken.clear();
        m_takenNext = 0;
        if (m_taken.capacity() > 65536)
            std::vector<THashingNotice>().swap(m_taken);
    } else {
        if (m_takenNext > 65536) {
            m_taken.erase(m_taken.begin(), m_taken.begin() + static_cast<std::ptrdiff_t>(m_takenNext));
            m_takenNext = 0;
        }
        // The rest in the next round of the event loop, after the input waiting now.
        RequestWake();
    }
    IntakeStateChanged();
    ScheduleRepaint();
}

void TFormMain::HandleIntakeReport(const TIntakeReport& report) {
    if (report.Kind == TIntakeReport::irFolderUnreadable) {
        AddMessage(mkWarning, qs(sFolderNotRead));
        AddMessageLine(qs(report.Path));
        AddMessageLine(qs(report.Reason));
    } else {
        AddMessage(mkWarning, qs(sFileNotFound));
        AddMessageLine(qs(report.Path));
    }
}

bool TFormMain::Working() const {
    return (m_hashingThread && m_hashingThread->Busy()) || (m_intake && m_intake->Busy());
}

void TFormMain::IntakeStateChanged() {
    const bool busy = m_intake && m_intake->Busy();
    if (busy == m_intakeWasBusy)
        return;
    m_intakeWasBusy = busy;
    // Skip and Cancel follow at once (a command must not find them stale);
    // the icons at the next repaint.
    UpdateActionStates();
    TPendingDisplay& d = Pending();
    d.Icons = true;
    d.Counts = true;
    // The worker went idle while files were still being found; now the walk is
    // over too, and nothing is left for the worker to take.
    if (!busy && m_finishedDeferred && !m_hashingThread->Busy() && FileQueue().Count() == 0) {
        m_finishedDeferred = false;
        d.HasStatus = true;
        d.Status = qs(sStatusFinished);
    }
    DisplayChanged();
}

void TFormMain::ReportFinished() {
    // For benchmarks that drive the window from outside: with DORVANE_REPORT_FINISHED
    // set, a line on standard output each time the window shows "Finished".
    static const bool report = qEnvironmentVariableIsSet("DORVANE_REPORT_FINISHED");
    if (report) {
        std::printf("finished %d\n", m_log.Count());
        std::fflush(stdout);
    }
}

TFormMain::TPendingDisplay& TFormMain::Pending() {
    m_pending.Any = true;
    return m_pending;
}

void TFormMain::DisplayChanged() {
    // Outside a batch (a test, a direct call) the widgets follow at once.
    if (!m_inBatch)
        RepaintResults();
}

void TFormMain::ScheduleRepaint() {
    if (!m_pending.Any)
        return;
    const double wait = m_lastRepaint + kRepaintSeconds - steadySeconds();
    if (wait <= 0)
        RepaintResults();
    else if (!m_repaintTimer->isActive())
        m_repaintTimer->start(static_cast<int>(wait * 1000) + 1);
}

void TFormMain::RepaintResults() {
    m_repaintTimer->stop();
    m_lastRepaint = steadySeconds();
    if (!m_pending.Any)
        return;
    const TPendingDisplay d = std::exchange(m_pending, TPendingDisplay{});
    if (d.Clear)
        ClearDisplay();
    if (d.HasPath)
        ShowPath(d.Path);
    if (d.HasInfo)
        ShowFileInfo(d.Info);
    if (d.Finished)
        ShowHashes(d.Finished->Hashes());
    if (d.HasProgress)
        SetProgress(d.Progress);
    if (d.HasStatus)
        SetStatusText(d.Status);
    // While the intake finds files the waiting count grows with every repaint.
    if (d.Counts || (m_intake && m_intake->Busy()))
        UpdateFileCounts();
    if (d.HasStatus && d.Status == qs(sStatusFinished))
        ReportFinished();
    if (d.Icons)
        RepaintStatusIcons();
    if (d.Messages) {
        ui->ListBox_Messages->scrollToBottom();
        ShowMessagesArea(true, false);
    }
}

void TFormMain::HandleWorkerEvent(const THashingNotice& notice) {
    TPendingDisplay& d = Pending();
    switch (notice.Kind) {
    case heThreadStarted:
        break;
    case heError:
        d.HasStatus = true;
        d.Status = qs(sStatusError);
        AddMessage(mkError, qs(sErrorOccurred));
        AddMessageLine(qs(notice.Text));
        break;
    case heFileStarted:
        if (!notice.File)
            break;
        m_log.Add(notice.File);
        if (Forms().LogViewer)
            Forms().LogViewer->AddFile(*notice.File);
        d.Counts = true;
        // ClearDisplay, then the new path: what an earlier file left to show is void.
        d.Clear = true;
        d.HasPath = true;
        d.Path = notice.File->FileName();
        d.HasInfo = false;
        d.Finished.reset();
        d.HasStatus = true;
        d.Status = qs(sStatusWorking);
        break;
    case heFileFinished:
        if (!notice.File)
            break;
        d.Counts = true;
        d.Finished = notice.File;
        if (Forms().LogViewer)
            Forms().LogViewer->UpdateFile(*notice.File);
        CompareWithPrevious(*notice.File);
        break;
    case heFileInfo:
        if (!notice.File)
            break;
        m_currentFileInfo = notice.File->FileInfo();
        d.HasInfo = true;
        d.Info = m_currentFileInfo;
        break;
    case heProgress:
        d.HasProgress = true;
        d.Progress = notice.Number;
        break;
    case heFileCancelled:
        d.Counts = true;
        d.HasStatus = true;
        d.Status = qs(sStatusCancelled);
        d.HasProgress = true;
        d.Progress = -1;
        AddMessage(mkWarning, qs(sFileCancelled));
        AddMessageLine(qs(notice.Text));
        break;
    case heBusy:
        m_finishedDeferred = false;
        UpdateActionStates();
        d.Icons = true;
        d.HasStatus = true;
        d.Status = qs(sStatusWorking);
        break;
    case heIdle:
        UpdateActionStates();
        d.Icons = true;
        // Not finished while the intake is still finding files to queue.
        if (m_intake && m_intake->Busy()) {
            m_finishedDeferred = true;
        } else {
            d.HasStatus = true;
            d.Status = qs(sStatusFinished);
        }
        break;
    }
    DisplayChanged();
}

void TFormMain::UpdateActionStates() {
    const bool busy = Working();
    ui->ActionSkip->setEnabled(busy);
    ui->ActionCancel->setEnabled(busy);
    ui->ActionClearLog->setEnabled(!(m_hashingThread && m_hashingThread->Busy()));
}

void TFormMain::ActionSkipExecute() {
    if (m_hashingThread)
        m_hashingThread->Skip();
}

void TFormMain::ActionCancelExecute() {
    // The walk first: once it has stopped, nothing more lands on the queue.
    if (m_intake)
        m_intake->Cancel();
    FileQueue().Clear();
    if (m_hashingThread)
        m_hashingThread->Skip();
    UpdateFileCounts();
}

void TFormMain::SetProgress(int percent) {
    ui->ProgressBar->setValue(percent < 0 ? 0 : std::min(percent, 100));
    m_statusPanels[4]->setText(qs(PercentText(percent)));
}

void TFormMain::SetSpeed(int64_t bytesPerSecond) {
    m_statusPanels[3]->setText(bytesPerSecond > 0 ? qs(FormatSpeed(static_cast<double>(bytesPerSecond)))
                                                  : QString());
}

void TFormMain::TimerSpeedTimer() {
    UpdateActionStates();
    if (m_intake && m_intake->Busy())
        UpdateFileCounts();
    if (!m_hashingThread)
        return;
    const double now = steadySeconds();
    const int64_t bytes = m_hashingThread->TotalBytes();
    SetSpeed(SpeedFromSamples(bytes, m_lastSpeedBytes, now - m_lastSpeedTime));
    m_lastSpeedBytes = bytes;
    m_lastSpeedTime = now;
}

THashTypes TFormMain::GetSelectedHashTypes() const {
    THashTypes types;
    for (int type = htFirst; type <= htLast; ++type)
        if (m_hashRows[static_cast<size_t>(type)].CheckBox->isChecked())
            types.include(static_cast<THashType>(type));
    return types;
}

void TFormMain::SetSelectedHashTypes(THashTypes types) {
    for (int type = htFirst; type <= htLast; ++type)
        m_hashRows[static_cast<size_t>(type)].CheckBox->setChecked(types.contains(static_cast<THashType>(type)));
}

void TFormMain::SelectAllHashTypes(bool on) {
    for (int type = htFirst; type <= htLast; ++type)
        m_hashRows[static_cast<size_t>(type)].CheckBox->setChecked(on);
}

void TFormMain::UpdateWorkerHashTypes() {
    if (m_hashingThread)
        m_hashingThread->SetHashTypes(GetSelectedHashTypes());
}

void TFormMain::ApplySettings(bool onlyWindow) {
    const bool onTop = Settings().StayOnTop;
    setStayOnTop(this, onTop);
    const TForms& forms = Forms();
    for (QWidget* window : {static_cast<QWidget*>(forms.Text), static_cast<QWidget*>(forms.LogViewer),
                            static_cast<QWidget*>(forms.About), static_cast<QWidget*>(forms.Compare),
                            static_cast<QWidget*>(forms.CompareFiles), static_cast<QWidget*>(forms.SaveLog),
                            static_cast<QWidget*>(forms.Settings)})
        setStayOnTop(window, onTop);
    ui->MainToolBar->setToolButtonStyle(Settings().ToolbarCaptions ? Qt::ToolButtonTextBesideIcon
                                                                   : Qt::ToolButtonIconOnly);
    if (!onlyWindow) {
        RecaseHashes(Settings().UpperCaseHash);
        if (Forms().LogViewer)
            Forms().LogViewer->ApplyHashCase(Settings().UpperCaseHash);
    }
}

// ---------------------------------------------------------------- result panel

void TFormMain::ClearDisplay() {
    ui->EditFile->clear();
    m_shownPath.clear();
    m_shownPathText.clear();
    for (QLineEdit* edit : {ui->EditFileSize, ui->EditAttributes, ui->EditFileTimeCreated, ui->EditFileTimeModified})
        edit->clear();
    for (int type = htFirst; type <= htLast; ++type)
        m_hashRows[static_cast<size_t>(type)].Edit->clear();
}

void TFormMain::ShowPath(const std::string& path) {
    m_shownPath = path;
    m_shownPathText = qs(path); // a name that is not valid UTF-8 shows replacement characters
    showText(ui->EditFile, m_shownPathText);
}

void TFormMain::ShowFileInfo(const TFileInfo& info) {
    showText(ui->EditFileSize, qs(FormatSize(info.Size)));
    showText(ui->EditAttributes, qs(FileAttributesToString(info.Attributes)));
    showText(ui->EditFileTimeCreated, qs(FormatDateTime(info.Created)));
    showText(ui->EditFileTimeModified, qs(FormatDateTime(info.Modified)));
}

void TFormMain::ShowHashes(const THashList& hashes) {
    const bool upper = Settings().UpperCaseHash;
    for (int type = htFirst; type <= htLast; ++type)
        showText(m_hashRows[static_cast<size_t>(type)].Edit, qs(CaseHashText(hashes.GetValue(type), upper)));
}

void TFormMain::RecaseHashes(bool upper) {
    for (int type = htFirst; type <= htLast; ++type) {
        QLineEdit* edit = m_hashRows[static_cast<size_t>(type)].Edit;
        showText(edit, qs(CaseHashText(edit->text().toStdString(), upper)));
    }
}

void TFormMain::CollectHashes(THashList& target) const {
    target.Clear();
    for (int type = htFirst; type <= htLast; ++type) {
        const THashRow& row = m_hashRows[static_cast<size_t>(type)];
        if (row.CheckBox->isChecked() && !row.Edit->text().isEmpty())
            target.SetValue(type, row.Edit->text().toStdString());
    }
}

void TFormMain::CompareWithPrevious(const THashFile& finished) {
    TCompareModes modes{ui->ActionCompareToNextFile->isChecked(), ui->ActionCompareNextTwoFiles->isChecked()};
    const THashFile* previous = modes.ToNext ? m_log.Previous(&finished) : nullptr;
    const bool compare = CompareStep(modes, previous != nullptr);
    ui->ActionCompareToNextFile->setChecked(modes.ToNext);
    ui->ActionCompareNextTwoFiles->setChecked(modes.NextTwo);
    if (!compare)
        return;
    bool match = false;
    if (Forms().CompareFiles) {
        match = Forms().CompareFiles->CompareFiles(finished, *previous);
    } else {
        THashTypes matched, mismatched;
        match = finished.Hashes().Compare(previous->Hashes(), matched, mismatched);
    }
    if (!match) {
        AddMessage(mkWarning, qs(sHashesOfFilesDontMatch));
        AddMessageLine(qs(finished.FileName()));
        AddMessageLine(qs(previous->FileName()));
    }
}

void TFormMain::HandleHashCopyClick(QObject* sender) {
    for (int type = htFirst; type <= htLast; ++type) {
        const THashRow& row = m_hashRows[static_cast<size_t>(type)];
        if (row.CopyButton != sender)
            continue;
        RepaintResults(); // the digest shown is the one of the last file
        row.Edit->selectAll();
        row.Edit->copy(); // nothing is copied from an empty box
        // No highlight left behind, and the digest shown from its start.
        row.Edit->deselect();
        row.Edit->setCursorPosition(0);
        SetStatusText(qs(HashTypeToName(type)) + " " + qs(sHashCoppied));
        return;
    }
}

void TFormMain::HandleHashSelectClick(QObject* sender) {
    for (int type = htFirst; type <= htLast; ++type) {
        const THashRow& row = m_hashRows[static_cast<size_t>(type)];
        row.CheckBox->setChecked(row.SelectButton == sender);
    }
}

void TFormMain::HandleHashCompareClick(QObject* sender) {
    for (int type = htFirst; type <= htLast; ++type) {
        const THashRow& row = m_hashRows[static_cast<size_t>(type)];
        if (row.CompareButton != sender)
            continue;
        RepaintResults();
        if (TFormCompare* compare = Forms().Compare) {
            CollectHashes(compare->HashList());
            compare->CompareHash(type, row.Edit->text());
        }
        return;
    }
}

QString TFormMain::FileExportText() const {
    TFileExport e;
    e.FileName = ui->EditFile->text().toStdString();
    e.SizeLabel = ui->LabelFileSize->text().toStdString();
    e.SizeText = ui->EditFileSize->text().toStdString();
    e.SizeBytes = m_currentFileInfo.Size;
    e.AttributesLabel = ui->LabelAttributes->text().toStdString();
    e.AttributesText = ui->EditAttributes->text().toStdString();
    e.CreatedLabel = ui->LabelFileTimeCreated->text().toStdString();
    e.CreatedText = ui->EditFileTimeCreated->text().toStdString();
    e.ModifiedLabel = ui->LabelFileTimeModified->text().toStdString();
    e.ModifiedText = ui->EditFileTimeModified->text().toStdString();
    CollectHashes(e.Hashes);
    return qs(dorvane::FileExportText(e));
}

void TFormMain::ActionExportToClipboardExecute() {
    RepaintResults(); // the boxes may still lag behind the last file by a repaint
    QGuiApplication::clipboard()->setText(FileExportText());
}

void TFormMain::HashText(const std::string& bytes) {
    ClearDisplay();
    TDigestAlgorithmList digests;
    digests.Init(GetSelectedHashTypes());
    digests.UpdateString(bytes);
    digests.Final();
    THashList hashes;
    digests.GetResults(hashes);
    ShowHashes(hashes);
    SetStatusText(qs(sTextHashed));
}

// ---------------------------------------------------------------- messages

void TFormMain::AddMessage(int kind, const QString& text) {
    if (kind == mkInformation)
        ++m_infoCount;
    else if (kind == mkWarning)
        ++m_warningCount;
    else if (kind == mkError)
        ++m_errorCount;
    auto* item = new QListWidgetItem(qs(TimeStampedText(Now(), text.toStdString())));
    item->setData(kMessageKindRole, kind);
    ui->ListBox_Messages->addItem(item);
    m_messagesState = MessagesStateOf(m_infoCount, m_warningCount, m_errorCount);
    // Scrolling, the icon and the area's height follow at the repaint: many
    // messages in a row cost one layout, not one each.
    TPendingDisplay& d = Pending();
    d.Icons = true;
    d.Messages = true;
    DisplayChanged();
}

void TFormMain::AddMessageLine(const QString& text) {
    auto* item = new QListWidgetItem(text);
    item->setData(kMessageKindRole, static_cast<int>(mkDetail));
    ui->ListBox_Messages->addItem(item);
    Pending().Messages = true;
    DisplayChanged();
}

int TFormMain::CompactClientHeight() const {
    // The area keeps its top and follows the window's bottom; at this height it has none.
    // Lay out now: while the window is being shown the children's resize
    // events are still pending and their positions stale.
    if (layout())
        layout()->activate();
    if (QLayout* central = centralWidget()->layout())
        central->setGeometry(centralWidget()->rect());
    const int top = ui->Panel_Messages->mapTo(this, QPoint(0, 0)).y();
    return top + ui->StatusBar->height();
}

bool TFormMain::MessagesAreaVisible() const {
    if (layout())
        layout()->activate();
    if (QLayout* central = centralWidget()->layout())
        central->setGeometry(centralWidget()->rect());
    return ui->Panel_Messages->height() > 10;
}

void TFormMain::ShowMessagesArea(bool show, bool force) {
    const bool normalState = !isMinimized() && !isMaximized() && !isFullScreen();
    const int height = MessagesAreaClientHeight(show, force, MessagesAreaVisible(), normalState, CompactClientHeight());
    if (height >= 0)
        resize(width(), height);
}

void TFormMain::ActionToggleMessagesExecute() { ShowMessagesArea(!MessagesAreaVisible(), false); }

void TFormMain::ActionClearMessagesExecute() {
    ui->ListBox_Messages->clear();
    m_infoCount = m_warningCount = m_errorCount = 0;
    m_messagesState = MessagesStateOf(0, 0, 0);
    RepaintStatusIcons();
    ShowMessagesArea(false, false);
    SetStatusText(qs(sStatusMessagesCleared));
}

void TFormMain::ActionCopyMessagesExecute() {
    std::vector<std::string> lines;
    for (int i = 0; i < ui->ListBox_Messages->count(); ++i)
        lines.push_back(ui->ListBox_Messages->item(i)->text().toStdString());
    QGuiApplication::clipboard()->setText(qs(JoinLinesCrLf(lines)));
}

// ---------------------------------------------------------------- status bar

QIcon TFormMain::SmallIcon(int index) const {
    if (index < 0 || index >= siSmallImageCount)
        return {};
    return m_smallIcons[static_cast<size_t>(index)];
}

void TFormMain::SetStatusText(const QString& text) { m_statusPanels[5]->setText(text); }

void TFormMain::SetApplicationHint(const QString& hint) {
    if (hint == m_applicationHint)
        return;
    m_applicationHint = hint;
    SetStatusText(hint);
}

QString TFormMain::StatusPanelText(int panel) const {
    if (panel < 0 || panel >= StatusBarPanelCount())
        return {};
    return m_statusPanels[static_cast<size_t>(panel)]->text();
}

void TFormMain::UpdateFileCounts() {
    QLabel* panel = m_statusPanels[2];
    panel->setText(qs(FileCountsText(m_log.Count(), FileQueue().Count())));
    // Large counts widen the panel rather than being cut; it is never narrower than designed.
    const int width =
        std::max(kStatusPanelWidths[2], static_cast<TStatusPanel*>(panel)->WidthFor(panel->text()));
    if (width != panel->width())
        panel->setFixedWidth(width);
}

void TFormMain::RepaintStatusIcons() {
    const int worker = Working() ? siWorkerBusy : siWorkerIdle;
    const int messages = m_messagesState == 3 ? siMessagesError
                         : m_messagesState == 2 ? siMessagesWarning
                                                : siMessagesNone;
    const qreal ratio = devicePixelRatioF();
    m_statusPanels[0]->setPixmap(SmallIcon(worker).pixmap(QSize(16, 16), ratio));
    m_statusPanels[1]->setPixmap(SmallIcon(messages).pixmap(QSize(16, 16), ratio));
    m_statusPanels[0]->setProperty("ImageIndex", worker);
    m_statusPanels[1]->setProperty("ImageIndex", messages);
}

int TFormMain::StatusBarPanelAt(const QPoint& pos) const {
    for (int i = 0; i < StatusBarPanelCount(); ++i) {
        const QWidget* panel = m_statusPanels[static_cast<size_t>(i)];
        if (panel->isVisible() && panel->geometry().contains(pos))
            return i;
    }
    return -1;
}

void TFormMain::StatusBarClick(int panel) {
    if (panel == 0 || panel == 2)
        ui->ActionViewLog->trigger();
    else if (panel == 1)
        ui->ActionToggleMessages->trigger();
}

void TFormMain::StatusBarMouseMove(int panel) {
    if (panel >= 0 && panel <= 2) {
        ui->StatusBar->setCursor(Qt::PointingHandCursor);
        SetApplicationHint(panel == 1 ? ui->ActionToggleMessages->statusTip() : ui->ActionViewLog->statusTip());
    } else {
        ui->StatusBar->unsetCursor();
        SetApplicationHint(QString());
    }
}

// ---------------------------------------------------------------- log and other commands

namespace {
// Shows a non-modal window in front, also when the desktop had minimized it.
void BringToFront(QWidget* window) {
    if (!window)
        return;
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}
} // namespace

void TFormMain::ActionViewLogExecute() {
    BringToFront(Forms().LogViewer);
}

void TFormMain::ActionClearLogExecute() {
    // The worker may still be filling the newest entry.
    if (m_hashingThread && m_hashingThread->Busy())
        return;
    // Files already hashed but not yet taken into the log are cleared with it.
    TakeWaitingNotices(std::numeric_limits<double>::infinity());
    RepaintResults();
    const bool large = m_log.Count() > 1000;
    if (Forms().LogViewer)
        Forms().LogViewer->ClearRows();
    m_log.Clear();
    // The memory of a large log goes back to the system, not only to the heap.
    if (large)
        malloc_trim(0);
    UpdateFileCounts();
    SetStatusText(qs(sStatusLogCleared));
}

bool TFormMain::NextLogItem(THashFile*& item) {
    if (m_saveLogIndex >= 0 && m_saveLogIndex < m_log.Count()) {
        item = m_log.Items(m_saveLogIndex++);
        return true;
    }
    return false;
}

void TFormMain::ActionSaveLogExecute() {
    TFormSaveLog* dialog = Forms().SaveLog;
    if (!dialog || ExecDialog(dialog) != QDialog::Accepted)
        return;
    TBusyCursor busy;
    m_saveLogIndex = 0;
    TVerificationWriter writer;
    writer.UpperCase = Settings().UpperCaseHash;
    writer.HashType = dialog->GetHashType();
    writer.Format = dialog->GetVerificationFormat();
    writer.UseFullPath = dialog->GetUseFullPath();
    const std::string target = dialog->GetTargetPath().toStdString();
    if (dialog->GetUseRelativePath()) {
        // Names as seen from the log's own folder, so that the saved tree can be checked anywhere.
        const std::filesystem::path folder = std::filesystem::path(target).parent_path();
        writer.RelativeToFolder = folder.empty() ? "." : folder.string();
    }
    writer.OnNextFile = [this](THashFile*& item) { return NextLogItem(item); };
    try {
        writer.SaveToFile(target);
        SetStatusText(qs(sLogFileSaved));
        if (writer.NamesAltered() > 0)
            AddMessage(mkWarning, qs(FormatMessage(sLineBreaksReplaced.text(),
                                                   {std::to_string(writer.NamesAltered())})));
    } catch (const std::exception& e) {
        ShowMessageBox(this, QMessageBox::Critical, qs(sFailedToSaveLog) + "\r\n" + QString::fromStdString(e.what()));
    }
}

void TFormMain::ActionTextHashExecute() {
    BringToFront(Forms().Text);
}

void TFormMain::ActionAboutExecute() {
    BringToFront(Forms().About);
}

void TFormMain::ActionSettingsExecute() {
    if (QDialog* settings = Forms().Settings)
        ExecDialog(settings);
}

void TFormMain::OnLanguageSelected(const std::string& langCode) {
    if (langCode == Settings().LanguageCode)
        return;
    Settings().LanguageCode = langCode;
    ShowMessageBox(this, QMessageBox::Information, qs(LanguageRestartMessage(Languages(), langCode)));
}

void TFormMain::OnHowToTranslate() { ShellOpen(qs(WebPageUrl("/wiki/Localization")), this); }
