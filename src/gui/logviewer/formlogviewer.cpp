#include "gui/logviewer/formlogviewer.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScreen>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/settings/settings.h"
#include "core/view/exporttext.h"
#include "gui/common/icons.h"
#include "gui/common/keyboard.h"
#include "gui/common/locationtracker.h"
#include "gui/common/rowtable.h"
#include "gui/common/translator.h"
#include "gui/logviewer/logviewermodel.h"
#include "ui_formlogviewer.h"

namespace {

constexpr int kNumberColumnWidth = 30;
constexpr int kHashColumnWidth = 80;
constexpr int kFileColumnWidth = 200;
// New rows are shown at most this often while files arrive.
constexpr int kFlushIntervalMs = 33;

int digitCount(int value) {
    int digits = 1;
    for (; value >= 10; value /= 10)
        ++digits;
    return digits;
}

} // namespace

TFormLogViewer::TFormLogViewer(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::TFormLogViewer>()) {
    ui->setupUi(this);
    SetUpToolWindow(this);
    TranslateForm(this, "TFormLogViewer");
    AssignWindowMnemonics(this);
    // The first three column captions are window texts of the list, as they
    // would be of a list whose columns the layout holds.
    m_model = new TLogViewerModel(this);
    m_model->setHeaderData(TLogViewerModel::NumberColumn, Qt::Horizontal,
                           TranslateWindowText("TFormLogViewer", "ListView", "COLUMNS[0].CAPTION", "#"));
    m_model->setHeaderData(TLogViewerModel::FileColumn, Qt::Horizontal,
                           TranslateWindowText("TFormLogViewer", "ListView", "COLUMNS[1].CAPTION", "File"));
    m_model->setHeaderData(TLogViewerModel::SizeColumn, Qt::Horizontal,
                           TranslateWindowText("TFormLogViewer", "ListView", "COLUMNS[2].CAPTION", "Size"));
    ui->ListView->setModel(m_model);

    QTableView* list = ui->ListView;
    list->setAccessibleName(windowTitle());
    SetUpRowTable(list);
    list->setColumnWidth(TLogViewerModel::NumberColumn, kNumberColumnWidth);
    list->setColumnWidth(TLogViewerModel::FileColumn, kFileColumnWidth);
    list->setColumnWidth(TLogViewerModel::SizeColumn, 80);
    HandleTableKeys(
        list, [this](const QKeyEvent& key) { ListViewKeyUp(key.key(), key.modifiers()); },
        // The selected rows, as the Copy to clipboard button gives them (not the current cell).
        [this] { TB_CopyToClipboardClick(); });
    // Keys (Ctrl+A, Ctrl+C) go to the table when the window opens, not to a tool button.
    list->setFocus();

    m_flushTimer.setSingleShot(true);
    m_flushTimer.setInterval(kFlushIntervalMs);
    connect(&m_flushTimer, &QTimer::timeout, this, &TFormLogViewer::FlushRows);

    AttachLocationTracker(this, dorvane::Settings().LogViewerLocation);
    CreateHashColumns();
    BindToolButtons();
    // The file names take whatever width the other columns leave.
    list->viewport()->installEventFilter(this);
    connect(list->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column) {
        if (column != TLogViewerModel::FileColumn)
            fitFileColumn();
    });
}

bool TFormLogViewer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->ListView->viewport() && event->type() == QEvent::Resize)
        fitFileColumn();
    return QWidget::eventFilter(watched, event);
}

void TFormLogViewer::fitFileColumn() {
    QTableView* list = ui->ListView;
    int others = 0;
    for (int c = 0; c < TLogViewerModel::ColumnCount; ++c)
        if (c != TLogViewerModel::FileColumn && !list->isColumnHidden(c))
            others += list->columnWidth(c);
    // Never narrower than designed: with many digest columns the table scrolls instead.
    const int width = std::max(kFileColumnWidth, list->viewport()->width() - others);
    if (width != list->columnWidth(TLogViewerModel::FileColumn))
        list->setColumnWidth(TLogViewerModel::FileColumn, width);
}

TFormLogViewer::~TFormLogViewer() = default;

void TFormLogViewer::CreateHashColumns() {
    for (int type = dorvane::htFirst; type <= dorvane::htLast; ++type) {
        const int column = TLogViewerModel::HashColumn(type);
        ui->ListView->setColumnWidth(column, kHashColumnWidth);
        ui->ListView->setColumnHidden(column, true);
        HashColumns[type] = column;
    }
}

void TFormLogViewer::BindToolButtons() {
    ui->TB_CopyToClipboard->setIcon(SmallImage(siCopy));
    connect(ui->TB_CopyToClipboard, &QToolButton::clicked, this, &TFormLogViewer::TB_CopyToClipboardClick);
}

void TFormLogViewer::SetLogActions(QAction* clearLog, QAction* saveLog) {
    // Caption, picture, hint and enabled state come from the actions.
    ui->TB_ClearLog->setDefaultAction(clearLog);
    ui->TB_SaveToFile->setDefaultAction(saveLog);
}

void TFormLogViewer::AddFile(dorvane::THashFile& record) {
    record.ViewerIndex = m_model->Append(&record);
    scheduleFlush();
}

void TFormLogViewer::UpdateFile(const dorvane::THashFile& record) {
    if (!m_model->MarkFinished(record.ViewerIndex, &record, dorvane::Settings().UpperCaseHash))
        return;
    scheduleFlush();
    // Once shown, a hash column stays for the rest of the run.
    const dorvane::THashTypes types = record.Hashes().Types();
    if ((types.mask() & ~m_shownTypes.mask()) == 0)
        return;
    for (int type = dorvane::htFirst; type <= dorvane::htLast; ++type) {
        if (types.contains(static_cast<dorvane::THashType>(type)) &&
            !m_shownTypes.contains(static_cast<dorvane::THashType>(type))) {
            ui->ListView->setColumnHidden(HashColumns[type], false);
            m_shownTypes.include(static_cast<dorvane::THashType>(type));
        }
    }
    fitFileColumn();
}

void TFormLogViewer::ClearRows() {
    m_flushTimer.stop();
    m_model->Clear();
    fitNumberColumn();
}

void TFormLogViewer::ApplyHashCase(bool upperCase) {
    m_model->SetUpperCase(upperCase);
}

void TFormLogViewer::scheduleFlush() {
    if (!m_flushTimer.isActive())
        m_flushTimer.start();
}

void TFormLogViewer::FlushRows() {
    m_flushTimer.stop();
    m_model->Flush();
    fitNumberColumn();
}

void TFormLogViewer::fitNumberColumn() {
    // Wide enough for the largest number, never narrower than the design's 30.
    const int digits = digitCount(std::max(1, m_model->rowCount()));
    if (digits == m_numberDigits)
        return;
    m_numberDigits = digits;
    QTableView* list = ui->ListView;
    const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
    const int width =
        list->fontMetrics().horizontalAdvance(QString(digits, QLatin1Char('9'))) + 2 * margin + 4;
    list->setColumnWidth(TLogViewerModel::NumberColumn, std::max(kNumberColumnWidth, width));
    fitFileColumn();
}

QString TFormLogViewer::ExportText() {
    FlushRows();
    const QTableView* list = ui->ListView;
    std::vector<int> columns;
    dorvane::THashTypes hashTypes;
    for (int c = 0; c < TLogViewerModel::ColumnCount; ++c) {
        if (list->isColumnHidden(c))
            continue;
        columns.push_back(c);
        if (c >= TLogViewerModel::HashColumn(dorvane::htFirst))
            hashTypes.include(static_cast<dorvane::THashType>(
                c - TLogViewerModel::HashColumn(dorvane::htFirst) + dorvane::htFirst));
    }

    std::string text;
    if (dorvane::Settings().LogViewerIncludeHeaderInExport) {
        std::vector<std::string> header;
        for (int c : columns)
            header.push_back(m_model->headerData(c, Qt::Horizontal).toString().toStdString());
        text = dorvane::TabSeparatedText(&header, {});
    }

    // Cells of the first three columns come first in a row; hidden ones are left out. The
    // selected rows (every row when none is) in display order.
    std::vector<std::vector<std::string>> line(1);
    for (const auto& [top, bottom] : SelectedRowRuns(list)) {
        for (int row = top; row <= bottom; ++row) {
            std::vector<std::string> cells = m_model->RowCells(row, hashTypes);
            std::vector<std::string>& shown = line[0];
            shown.clear();
            size_t hash = 3; // the digests follow in the order of their columns
            for (int c : columns)
                shown.push_back(std::move(cells[c < 3 ? static_cast<size_t>(c) : hash++]));
            text += dorvane::TabSeparatedText(nullptr, line);
        }
    }
    return QString::fromStdString(text);
}

void TFormLogViewer::TB_CopyToClipboardClick() {
    QApplication::clipboard()->setText(ExportText());
}

void TFormLogViewer::ListViewKeyUp(int key, Qt::KeyboardModifiers modifiers) {
    if (key == Qt::Key_A && (modifiers & Qt::ControlModifier))
        ui->ListView->selectAll();
}

void TFormLogViewer::showEvent(QShowEvent* event) {
    FlushRows();
    // Centred on the main window the first time, unless a remembered place was applied.
    PlaceOnOwnerOnce(this, m_placedOnce);
    QWidget::showEvent(event);
}
