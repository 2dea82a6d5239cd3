/*
 * Builds the Verify Checksums window and feeds a TVerifyModel table from a check plan that someone
 * else runs and owns. BeginCheck hands the plan to the model, resets the window's state and must
 * come before the result slots for that plan, since they index into the plan it set.
 * SetCurrentItem, SetProgress, ItemChecked and EntriesChanged only record what changed and start a
 * single-shot timer. When the timer fires, FlushRows pushes the recorded entries into the model
 * and refreshes the current-file label, the summary and the progress bar. CheckFinished and
 * ShowEnded do one last flush and mark the model ended, while dropped or opened check files leave
 * through CheckFilesRequested.
 */
#include "gui/verify/formverify.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QToolButton>
#include <algorithm>
#include <cstdio>

#include "core/check/verifyview.h"
#include "core/i18n/messages.h"
#include "core/settings/settings.h"
#include "gui/common/dialoghooks.h"
#include "gui/common/icons.h"
#include "gui/common/keyboard.h"
#include "gui/common/localpaths.h"
#include "gui/common/locationtracker.h"
#include "gui/common/rowtable.h"
#include "gui/common/themecolors.h"
#include "gui/common/translator.h"
#include "gui/verify/digestdelegate.h"
#include "gui/verify/verifymodel.h"
#include "ui_formverify.h"

using namespace dorvane;

namespace {

const TMessageText sStatusWaiting("fverify", "sStatusWaiting", "Waiting");
const TMessageText sStatusNotChecked("fverify", "sStatusNotChecked", "Not checked");
const TMessageText sStatusOK("fverify", "sStatusOK", "OK");
const TMessageText sStatusFailed("fverify", "sStatusFailed", "FAILED");
const TMessageText sStatusMissing("fverify", "sStatusMissing", "MISSING");
const TMessageText sStatusError("fverify", "sStatusError", "ERROR");
const TMessageText
    sSummary("fverify", "sSummary",
             "OK: %d   Failed: %d   Missing: %d   Errors: %d   Improperly formatted lines: %d");
const TMessageText sCheckFinished("fverify", "sCheckFinished", "Finished");
const TMessageText sCheckCancelled("fverify", "sCheckCancelled", "Cancelled");
const TMessageText sAccessProgress("fverify", "sAccessProgress", "Progress of the check");

// Results are shown at most this often while they arrive.
constexpr int kFlushIntervalMs = 33;
// The messages above the table take at most this many lines; more scroll.
constexpr int kMessageLines = 4;

const TMessageText sStatusSkipped("fverify", "sStatusSkipped", "Skipped");
const TMessageText sSummaryUnchecked("fverify", "sSummaryUnchecked", "Skipped: %d   Not checked: %d");
const TMessageText sWaitingChecks("fverify", "sWaitingChecks", "Waiting: %s");
const TMessageText sStatusUnsupported("fverify", "sStatusUnsupported", "UNSUPPORTED");
const TMessageText sStatusUnlisted("fverify", "sStatusUnlisted", "UNLISTED");
const TMessageText sSummaryUnsupported("fverify", "sSummaryUnsupported", "Unsupported: %d");
const TMessageText sSummaryUnlisted("fverify", "sSummaryUnlisted", "Unlisted: %d");
const TMessageText sAlgorithmAny("fverify", "sAlgorithmAny", "Any");

// Gathers every status word and summary format for the model. The constructor takes them once and
// gives them to TVerifyModel::SetTexts, and the status-width loop below reads them back from the
// model.
TVerifyTexts translatedTexts() {
    TVerifyTexts texts;
    texts.Skipped = sStatusSkipped.text();
    texts.SummaryUnchecked = sSummaryUnchecked.text();
    texts.Waiting = sStatusWaiting.text();
    texts.NotChecked = sStatusNotChecked.text();
    texts.OK = sStatusOK.text();
    texts.Failed = sStatusFailed.text();
    texts.Missing = sStatusMissing.text();
    texts.Error = sStatusError.text();
    texts.Summary = sSummary.text();
    texts.Unsupported = sStatusUnsupported.text();
    texts.Unlisted = sStatusUnlisted.text();
    texts.SummaryUnsupported = sSummaryUnsupported.text();
    texts.SummaryUnlisted = sSummaryUnlisted.text();
    return texts;
}

} // namespace

TFormVerify::TFormVerify(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TFormVerify>()) {
    ui->setupUi(this);
    SetUpToolWindow(this);
    TranslateForm(this, "TFormVerify");
    AssignWindowMnemonics(this);

    m_model = new TVerifyModel(this);
    m_model->SetTexts(translatedTexts());
    // The captions are kept by the model, and failedTip also uses them to label the lines of a
    // failed row's tip. The header view therefore and the tips always agree.
    m_model->setHeaderData(TVerifyModel::StatusColumn, Qt::Horizontal,
                           TranslateWindowText("TFormVerify", "ListView", "COLUMNS[0].CAPTION", "Status"));
    m_model->setHeaderData(TVerifyModel::NameColumn, Qt::Horizontal,
                           TranslateWindowText("TFormVerify", "ListView", "COLUMNS[1].CAPTION", "Name"));
    m_model->setHeaderData(TVerifyModel::AlgorithmColumn, Qt::Horizontal,
                           TranslateWindowText("TFormVerify", "ListView", "COLUMNS[2].CAPTION", "Algorithm"));
    m_model->setHeaderData(TVerifyModel::ExpectedColumn, Qt::Horizontal,
                           TranslateWindowText("TFormVerify", "ListView", "COLUMNS[3].CAPTION", "Expected"));
    m_model->setHeaderData(TVerifyModel::ComputedColumn, Qt::Horizontal,
                           TranslateWindowText("TFormVerify", "ListView", "COLUMNS[4].CAPTION", "Computed"));

    QTableView* list = ui->ListView;
    list->setModel(m_model);
    list->setAccessibleName(windowTitle());
    ui->ProgressBar->setAccessibleName(qs(sAccessProgress));
    SetUpRowTable(list);
    // The status column as wide as its longest word, the sign and the cell's margins.
    int statusWidth = 110;
    // These are read back from the model, so SetTexts above must run first or the loop would
    // measure empty words.
    const TVerifyTexts& words = m_model->Texts();
    // Each word's width plus 16 for the sign and 24 for the margins, never under 110. For example,
    // a word 90 px wide gives 90 + 40 = 130, so the column becomes 130 px.
    for (const std::string* word : {&words.OK, &words.Failed, &words.Missing, &words.Error, &words.Skipped,
                                    &words.NotChecked, &words.Unsupported, &words.Unlisted})
        statusWidth = std::max(statusWidth, list->fontMetrics().horizontalAdvance(qs(*word)) + 16 + 24);
    list->setColumnWidth(TVerifyModel::StatusColumn, statusWidth);
    list->setColumnWidth(TVerifyModel::NameColumn, 240);
    list->setColumnWidth(TVerifyModel::AlgorithmColumn, 80);
    list->setColumnWidth(TVerifyModel::ExpectedColumn, 160);
    // A line that failed shows where its two digests differ, in the columns and in its tip.
    auto* digests = new TDigestDelegate(TVerifyModel::DifferencesRole, list);
    list->setItemDelegateForColumn(TVerifyModel::ExpectedColumn, digests);
    list->setItemDelegateForColumn(TVerifyModel::ComputedColumn, digests);
    HandleTableKeys(
        list, [this](const QKeyEvent& key) { ListViewKeyUp(key.key(), key.modifiers()); },
        // The selected rows, as the Copy to clipboard button gives them (not the current cell).
        [this] { TB_CopyToClipboardClick(); });
    // Keys (Ctrl+A, Ctrl+C) go to the table when the window opens, not to a button.
    list->setFocus();

    // Any algorithm of a line's length, or the one the user knows wrote the lines.
    ui->CB_Algorithm->addItem(qs(sAlgorithmAny), int(htNone));
    // The item data is the type number, from htFirst to htLast inclusive. AllowedHashTypes reads
    // it back and turns anything IsHashType rejects into an empty set, which means any type.
    for (int type = htFirst; type <= htLast; ++type)
        ui->CB_Algorithm->addItem(qs(HashTypeToName(type)), type);

    ui->TB_Open->setIcon(SmallImage(siAddFiles));
    ui->TB_CopyToClipboard->setIcon(SmallImage(siCopy));
    ui->BB_Skip->setIcon(SmallImage(siSkip));
    ui->BB_Cancel->setIcon(SmallImage(siCancel));
    QPlainTextEdit* messages = ui->Memo_Messages;
    // Dark red where it reads; on a dark palette a lighter red toward the palette's text.
    QPalette warning = messages->palette();
    warning.setColor(QPalette::Text, ReadableText(QColor(0x8f, 0x21, 0x18), warning.color(QPalette::Base),
                                                  warning.color(QPalette::Text)));
    messages->setPalette(warning);

    // Check files dropped anywhere on the window are taken by the window, also over the
    // messages, which would otherwise take the dropped names as text.
    setAcceptDrops(true);
    // findChildren searches all descendants, and it runs after setupUi so every widget the form
    // created is covered. A widget that refuses a drop lets it pass up to its parent, so every
    // drop ends in dragEnterEvent and dropEvent below.
    for (QWidget* child : findChildren<QWidget*>())
        child->setAcceptDrops(false);

    // The timer is single-shot and scheduleFlush starts it only when idle. The first new result
    // therefore starts a 33 ms countdown that later results do not push back, so rows appear at a
    // steady pace even under a stream of results.
    m_flushTimer.setSingleShot(true);
    m_flushTimer.setInterval(kFlushIntervalMs);
    connect(&m_flushTimer, &QTimer::timeout, this, &TFormVerify::FlushRows);
    connect(ui->TB_Open, &QToolButton::clicked, this, &TFormVerify::OpenCheckFiles);
    connect(ui->TB_CopyToClipboard, &QToolButton::clicked, this, &TFormVerify::TB_CopyToClipboardClick);
    connect(ui->CB_ProblemsOnly, &QCheckBox::toggled, this, &TFormVerify::CB_ProblemsOnlyClick);
    connect(ui->BB_Skip, &QPushButton::clicked, this, &TFormVerify::SkipRequested);
    connect(ui->BB_Cancel, &QPushButton::clicked, this, &TFormVerify::CancelRequested);
    // activated fires only on the user's choice, not on setCurrentIndex, so SetCheckList can
    // change the shown index without asking for another check.
    connect(ui->CB_Checks, &QComboBox::activated, this, &TFormVerify::CheckChosen);

    AttachLocationTracker(this, Settings().VerifyLocation);
    // With no plan the window starts empty: Skip and Cancel are disabled, the summary is blank and
    // the progress bar is at 0.
    BeginCheck(nullptr);
}

// The destructor is defined here, where Ui::TFormVerify is a complete type, because the header
// only declares it and the unique_ptr needs the full type to delete it.
TFormVerify::~TFormVerify() = default;

void TFormVerify::BeginCheck(const TCheckPlan* plan) {
    // Stopping the timer drops a flush still pending for the previous plan. SetPlan also discards
    // that plan's noted entries, so nothing from the old check reaches the new rows.
    m_flushTimer.stop();
    m_plan = plan;
    m_running = plan != nullptr;
    m_currentItem = TCheckPlan::npos;
    m_progress = 0;
    m_currentFile.clear();
    // The digest case is reset from the setting on every check, so a case chosen earlier through
    // ApplyHashCase lasts only until then.
    m_model->SetUpperCase(Settings().UpperCaseHash);
    m_model->SetEnded(false);
    m_model->SetPlan(plan);
    ui->Memo_Messages->clear();
    ui->Memo_Messages->hide();
    ui->BB_Skip->setEnabled(m_running);
    ui->BB_Cancel->setEnabled(m_running);
    showCurrentFile();
    showProgress();
}

// Each message is one block. The height is the line spacing times the number of blocks, capped at
// kMessageLines, plus the frame: the contents margins, the frame on both sides, the document
// margin on both sides and 2 px. For example, with a line spacing of 16 and 6 messages, the box is
// 4 × 16 = 64 px plus the frame, and the scroll bar appears.
void TFormVerify::ShowCheckFileError(const QString& message) {
    QPlainTextEdit* messages = ui->Memo_Messages;
    messages->appendPlainText(message);
    // As high as its lines, up to a few; more scroll.
    const int lines = std::min(messages->blockCount(), kMessageLines);
    const QMargins margins = messages->contentsMargins();
    const int frame = margins.top() + margins.bottom() + 2 * messages->frameWidth() +
                      2 * static_cast<int>(messages->document()->documentMargin()) + 2;
    messages->setFixedHeight(lines * messages->fontMetrics().lineSpacing() + frame);
    messages->setVerticalScrollBarPolicy(messages->blockCount() > kMessageLines ? Qt::ScrollBarAsNeeded
                                                                                : Qt::ScrollBarAlwaysOff);
    messages->show();
}

void TFormVerify::SetCurrentItem(size_t item) {
    // An item out of range, or any item when there is no plan, becomes npos, which FlushRows shows
    // as an empty label. That keeps the Items() lookup in FlushRows in range.
    m_currentItem = m_plan && item < m_plan->Items().size() ? item : TCheckPlan::npos;
    scheduleFlush();
}

void TFormVerify::SetProgress(double fraction) {
    // The value is clamped so the progress bar never gets a value outside 0 to maximum. For
    // example, 1.2 is kept as 1.
    m_progress = std::clamp(fraction, 0.0, 1.0);
    scheduleFlush();
}

void TFormVerify::ItemChecked(size_t item) {
    if (!m_plan || item >= m_plan->Items().size())
        return;
    const std::vector<size_t>& entries = m_plan->Items()[item].Entries;
    if (entries.empty())
        return;
    const auto [first, last] = std::minmax_element(entries.begin(), entries.end());
    EntriesChanged(*first, *last);
}

void TFormVerify::EntriesChanged(size_t first, size_t last) {
    // The model merges this range into a single span until the next flush, so many calls between
    // two flushes cost one update.
    m_model->NoteEntries(first, last);
    scheduleFlush();
}

void TFormVerify::CheckFinished(bool cancelled) {
    // ShowEnded leaves the buttons alone. Only a check that actually ran disables Skip and Cancel
    // here.
    ShowEnded(cancelled);
    ui->BB_Skip->setEnabled(false);
    ui->BB_Cancel->setEnabled(false);
}

void TFormVerify::ShowEnded(bool cancelled) {
    // m_running must be false before FlushRows below, or FlushRows would replace the Finished or
    // Cancelled text with the current item's path.
    m_running = false;
    m_currentItem = TCheckPlan::npos;
    // A cancelled check keeps its progress where it stopped, while a finished one fills the bar.
    if (!cancelled)
        m_progress = 1;
    m_currentFile = QString::fromStdString(cancelled ? sCheckCancelled.text() : sCheckFinished.text());
    FlushRows();
    // This comes after the last flush. It repaints the status column with the ended flag, which
    // VerifyRowCells receives and uses to show lines that are still waiting as Not checked.
    m_model->SetEnded(true);
}

void TFormVerify::ReportCheckEnded(const TCheckPlan& plan) const {
    // As the main window does with DORVANE_REPORT_FINISHED: the summary on
    // standard output when a check ends.
    if (qEnvironmentVariableIsSet("DORVANE_REPORT_FINISHED")) {
        // The summary uses the plan passed in, not m_plan, but the model's texts. fflush makes the
        // line reach a pipe at once instead of waiting in the stdout buffer.
        std::printf("verified %s\n", VerifySummaryText(plan.Counts(), m_model->Texts()).c_str());
        std::fflush(stdout);
    }
}

void TFormVerify::SetCheckList(const QStringList& titles, int shown, const QStringList& waiting) {
    QComboBox* list = ui->CB_Checks;
    // The blocker keeps clear, addItems and setCurrentIndex from emitting any of the combo box's
    // signals while the list is rebuilt.
    const QSignalBlocker quiet(list);
    list->clear();
    list->addItems(titles);
    list->setCurrentIndex(shown);
    // One check needs no choice: the list shows once there are two.
    list->setVisible(titles.size() > 1);
    ui->Label_Checks->setVisible(titles.size() > 1);
    // All waiting check names are joined with "; " and fill the one %s of sWaitingChecks. An empty
    // list hides the label.
    ui->Label_Waiting->setText(
        waiting.isEmpty() ? QString()
                          : qs(FormatMessage(sWaitingChecks.text(), {waiting.join("; ").toStdString()})));
    ui->Label_Waiting->setVisible(!waiting.isEmpty());
}

void TFormVerify::SetCommandsEnabled(bool enabled) {
    ui->BB_Skip->setEnabled(enabled);
    ui->BB_Cancel->setEnabled(enabled);
}

void TFormVerify::ApplyHashCase(bool upperCase) {
    m_model->SetUpperCase(upperCase);
}

void TFormVerify::scheduleFlush() {
    // If a flush is already pending, nothing happens, so it runs at its original time, not 33 ms
    // after the latest result.
    if (!m_flushTimer.isActive())
        m_flushTimer.start();
}

void TFormVerify::FlushRows() {
    // Stopping the timer lets a direct call (a copy, a show, the end of a check) take the place of
    // the pending flush instead of running it twice.
    m_flushTimer.stop();
    m_model->Flush();
    // The label is updated only while running, so after ShowEnded it keeps its ending text.
    // m_currentItem is not npos only when SetCurrentItem checked it against the current plan, so
    // m_plan is set here.
    if (m_running)
        m_currentFile = m_currentItem == TCheckPlan::npos
                            ? QString()
                            : QString::fromStdString(m_plan->Items()[m_currentItem].Path);
    showCurrentFile();
    showProgress();
}

void TFormVerify::showProgress() {
    if (!m_plan) {
        ui->Label_Summary->clear();
        ui->ProgressBar->setValue(0);
        return;
    }
    const TCheckCounts& counts = m_plan->Counts();
    ui->Label_Summary->setText(QString::fromStdString(VerifySummaryText(counts, m_model->Texts())));
    const int maximum = ui->ProgressBar->maximum();
    // The product is truncated toward zero, and the min keeps it at or below maximum. For example,
    // with a maximum of 1000, a fraction of 0.9996 gives 999.
    ui->ProgressBar->setValue(std::min(maximum, static_cast<int>(m_progress * maximum)));
}

void TFormVerify::showCurrentFile() {
    QLabel* label = ui->Label_CurrentFile;
    // A long path is shortened in the middle, where it tells least, to the width there is.
    label->setText(label->fontMetrics().elidedText(m_currentFile, Qt::ElideMiddle, label->width()));
    label->setToolTip(m_currentFile);
}

THashTypes TFormVerify::AllowedHashTypes() const {
    const int type = ui->CB_Algorithm->currentData().toInt();
    return IsHashType(type) ? THashTypes{static_cast<THashType>(type)} : THashTypes();
}

bool TFormVerify::ListUnlisted() const {
    return ui->CB_ListUnlisted->isChecked();
}

QString TFormVerify::ExportText() {
    // The flush first ensures the copy includes results that were noted but not yet shown.
    // SelectedRowRuns supplies the selected rows as runs.
    FlushRows();
    return m_model->ResultText(SelectedRowRuns(ui->ListView));
}

void TFormVerify::TB_CopyToClipboardClick() {
    QApplication::clipboard()->setText(ExportText());
}

void TFormVerify::OpenCheckFiles() {
    const QStringList files = GetOpenFileNames(
        this, TranslateWindowText("TFormVerify", "OpenDialog", "TITLE", "Verify checksum files"),
        "Checksum files (*.sfv *.md5 *.md4 *.sha1 *.sha224 *.sha256 *.sha384 *.sha512 *.sha3-* *.b2 *.b3 "
        "*.blake2b *.blake3 *.xxh* *.crc32c *.ed2k *.rmd128 *.rmd160 *.md5sum *.sha1sum *.sha256sum "
        "*.sha512sum *SUMS *sums);;All files (*)");
    if (!files.isEmpty())
        emit CheckFilesRequested(PathBytes(files));
}

void TFormVerify::CB_ProblemsOnlyClick(bool checked) {
    // Switching the filter resets the table, so flushing first leaves no noted entries pending
    // against the old row layout.
    FlushRows();
    m_model->SetProblemsOnly(checked);
}

void TFormVerify::ListViewKeyUp(int key, Qt::KeyboardModifiers modifiers) {
    // Only Ctrl+A is handled here. Ctrl+C reaches TB_CopyToClipboardClick through HandleTableKeys.
    if (key == Qt::Key_A && (modifiers & Qt::ControlModifier))
        ui->ListView->selectAll();
}

void TFormVerify::dragEnterEvent(QDragEnterEvent* event) {
    // A drag without local files is not accepted, so the cursor shows that it cannot be dropped.
    if (HasLocalFiles(event->mimeData()))
        event->acceptProposedAction();
}

void TFormVerify::dropEvent(QDropEvent* event) {
    // The names as the file system spells them, also those that are not valid UTF-8.
    const std::vector<std::string> names = LocalPathsOf(event->mimeData());
    // The mime data is checked again on drop. With no usable names the drop is left unaccepted and
    // nothing is requested.
    if (names.empty())
        return;
    event->acceptProposedAction();
    emit CheckFilesRequested(names);
}

void TFormVerify::showEvent(QShowEvent* event) {
    // Results noted while the window was hidden appear as soon as it shows, instead of after the
    // next result.
    FlushRows();
    // Centred on the window that owns it the first time, unless a remembered place was applied.
    PlaceOnOwnerOnce(this, m_placedOnce);
    QWidget::showEvent(event);
}

void TFormVerify::resizeEvent(QResizeEvent* event) {
    // The base handler runs first so the label already has its new width when the path is elided
    // again.
    QWidget::resizeEvent(event);
    showCurrentFile();
}
