/*
 * Shows the log viewer: a list with one row per hashed file and one column per hash type. AddFile
 * appends a row and stores its position in the record's ViewerIndex, and the record's address in
 * the row. UpdateFile later fills the size and hash cells only when both still agree, and uncovers
 * each hash column the first time a value appears in it. ApplyHashCase changes the case of every
 * hash cell. ExportText turns the visible columns of the selected rows, or of all rows when none
 * is selected, into tab-separated text for the clipboard.
 */
#include "formlogviewer.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScreen>
#include <QToolButton>
#include <QTreeWidget>
#include <string>
#include <vector>

#include "core/exporttext.h"
#include "core/settings.h"
#include "core/windowlogic.h"
#include "formmain.h"
#include "forms.h"
#include "locationtracker.h"
#include "secondaryicons.h"
#include "translator.h"
#include "ui_formlogviewer.h"

namespace {

// The fixed columns come first, and CreateHashColumns appends the hash columns after them.
constexpr int kNumberColumn = 0;
constexpr int kFileColumn = 1;
constexpr int kSizeColumn = 2;
constexpr int kHashColumnWidth = 80;

// Each row remembers the record it was added for, so an update meant for a
// row that has since been cleared away cannot land on another file's row.
constexpr int kRecordRole = Qt::UserRole + 1;

// Wraps a batch of changes so the list is redrawn once.
class TListUpdate {
public:
    // Repainting is off while the object lives on the stack and comes back on in its destructor,
    // so an early return cannot leave the list frozen.
    explicit TListUpdate(QWidget* list) : m_list(list) { m_list->setUpdatesEnabled(false); }
    ~TListUpdate() { m_list->setUpdatesEnabled(true); }
    TListUpdate(const TListUpdate&) = delete;
    TListUpdate& operator=(const TListUpdate&) = delete;

private:
    QWidget* m_list;
};

} // namespace

TFormLogViewer::TFormLogViewer(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TFormLogViewer>()) {
    ui->setupUi(this);
    // Qt::Window makes the widget a top-level window even though it has a parent.
    setWindowFlags(Qt::Window);
    TranslateForm(this, "TFormLogViewer");

    QTreeWidget* list = ui->ListView;
    list->setColumnWidth(kNumberColumn, 30);
    list->setColumnWidth(kFileColumn, 200);
    list->setColumnWidth(kSizeColumn, 80);
    list->headerItem()->setTextAlignment(kSizeColumn, Qt::AlignRight | Qt::AlignVCenter);
    list->header()->setSectionsMovable(false);
    // eventFilter receives the list's key releases so that Ctrl+A can be handled.
    list->installEventFilter(this);

    AttachLocationTracker(this, dorvane::Settings().LogViewerLocation);
    CreateHashColumns();
    BindToolButtons();
}

TFormLogViewer::~TFormLogViewer() = default;

void TFormLogViewer::CreateHashColumns() {
    QTreeWidget* list = ui->ListView;
    const int first = list->columnCount();
    // There is one column per type ordinal, at first + type - 1. With three fixed columns, for
    // example, type 4 goes to column 6.
    list->setColumnCount(first + dorvane::htLast);
    for (int type = dorvane::htFirst; type <= dorvane::htLast; ++type) {
        const int column = first + type - 1;
        // Display names are fixed texts, never translated.
        list->headerItem()->setText(column, QString::fromStdString(dorvane::HashTypeToName(type)));
        list->setColumnWidth(column, kHashColumnWidth);
        // Every hash column starts hidden; UpdateFile reveals one when a file first has a value of
        // that type.
        list->setColumnHidden(column, true);
        // HashColumns maps a type to its column for UpdateFile and ApplyHashCase.
        HashColumns[type] = column;
    }
}

void TFormLogViewer::BindToolButtons() {
    TFormMain* main = Forms().Main;
    QIcon copyIcon;
    // Without a main window, the clear and save buttons get no action, and the copy button falls
    // back to CopyIcon.
    if (main) {
        if (auto* action = main->findChild<QAction*>(QStringLiteral("ActionClearLog")))
            ui->TB_ClearLog->setDefaultAction(action);
        if (auto* action = main->findChild<QAction*>(QStringLiteral("ActionSaveLog")))
            ui->TB_SaveToFile->setDefaultAction(action);
        copyIcon = main->SmallIcon(siCopy);
    }
    // The fallback icon is also used when the main window returns a null icon.
    ui->TB_CopyToClipboard->setIcon(copyIcon.isNull() ? CopyIcon() : copyIcon);
    connect(ui->TB_CopyToClipboard, &QToolButton::clicked, this, &TFormLogViewer::TB_CopyToClipboardClick);
}

void TFormLogViewer::AddFile(dorvane::THashFile& record) {
    QTreeWidget* list = ui->ListView;
    TListUpdate update(list);
    auto* row = new QTreeWidgetItem();
    // The shown row number is one-based, while ViewerIndex keeps the zero-based position.
    const int index = list->topLevelItemCount();
    row->setText(kNumberColumn, QString::number(index + 1));
    row->setText(kFileColumn, QString::fromStdString(record.FileName()));
    row->setTextAlignment(kSizeColumn, Qt::AlignRight | Qt::AlignVCenter);
    // The address is stored as a plain integer and is only ever compared, never followed.
    row->setData(kNumberColumn, kRecordRole, QVariant::fromValue(reinterpret_cast<quintptr>(&record)));
    list->addTopLevelItem(row);
    record.ViewerIndex = index;
}

void TFormLogViewer::UpdateFile(const dorvane::THashFile& record) {
    QTreeWidget* list = ui->ListView;
    // topLevelItem gives null for an index past the end, for example after ClearRows. The address
    // check catches a row that now belongs to another record.
    QTreeWidgetItem* row = list->topLevelItem(record.ViewerIndex);
    if (!row || row->data(kNumberColumn, kRecordRole).value<quintptr>() != reinterpret_cast<quintptr>(&record))
        return;
    TListUpdate update(list);
    row->setText(kSizeColumn, QString::fromStdString(dorvane::LogViewerSizeText(record.FileInfo())));
    const dorvane::THashList hashes = record.Hashes();
    const bool upper = dorvane::Settings().UpperCaseHash;
    for (int type = dorvane::htFirst; type <= dorvane::htLast; ++type) {
        // A type without a value leaves its cell as it is.
        if (!hashes.HasValue(type))
            continue;
        const int column = HashColumns[type];
        // Once shown, a hash column stays for the rest of the run.
        if (list->isColumnHidden(column))
            list->setColumnHidden(column, false);
        row->setText(column, QString::fromStdString(dorvane::CaseHashText(hashes.GetValue(type), upper)));
    }
}

void TFormLogViewer::ClearRows() {
    // The rows go away together with their stored addresses, so updates for records added earlier
    // find no matching row.
    ui->ListView->clear();
}

void TFormLogViewer::ApplyHashCase(bool upperCase) {
    QTreeWidget* list = ui->ListView;
    TListUpdate update(list);
    // The case is changed from the text already shown, not from the records, and empty cells are
    // skipped.
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = list->topLevelItem(i);
        for (int type = dorvane::htFirst; type <= dorvane::htLast; ++type) {
            const int column = HashColumns[type];
            const QString text = row->text(column);
            if (!text.isEmpty())
                row->setText(column,
                             QString::fromStdString(dorvane::CaseHashText(text.toStdString(), upperCase)));
        }
    }
}

QString TFormLogViewer::CellText(const QTreeWidgetItem* row, int column) const {
    return row->text(column);
}

QString TFormLogViewer::ExportText() const {
    const QTreeWidget* list = ui->ListView;
    std::vector<int> columns;
    for (int c = 0; c < list->columnCount(); ++c)
        if (!list->isColumnHidden(c))
            columns.push_back(c);

    std::vector<std::string> header;
    for (int c : columns)
        header.push_back(list->headerItem()->text(c).toStdString());

    bool anySelected = false;
    // The scan stops at the first selected row.
    for (int i = 0; i < list->topLevelItemCount() && !anySelected; ++i)
        anySelected = list->topLevelItem(i)->isSelected();

    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = list->topLevelItem(i);
        // When any row is selected, only selected rows are exported; otherwise every row is.
        if (anySelected && !row->isSelected())
            continue;
        std::vector<std::string> cells;
        for (int c : columns)
            cells.push_back(CellText(row, c).toStdString());
        rows.push_back(std::move(cells));
    }
    const bool withHeader = dorvane::Settings().LogViewerIncludeHeaderInExport;
    // A null header pointer tells TabSeparatedText to leave out the header line.
    return QString::fromStdString(dorvane::TabSeparatedText(withHeader ? &header : nullptr, rows));
}

void TFormLogViewer::TB_CopyToClipboardClick() {
    QApplication::clipboard()->setText(ExportText());
}

void TFormLogViewer::ListViewKeyUp(int key, Qt::KeyboardModifiers modifiers) {
    // This runs on key release, so it fires when A is let go while Ctrl is still held.
    if (key == Qt::Key_A && (modifiers & Qt::ControlModifier))
        ui->ListView->selectAll();
}

bool TFormLogViewer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->ListView && event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        ListViewKeyUp(key->key(), key->modifiers());
    }
    // The event is always passed on, so the list still handles the key itself.
    return QWidget::eventFilter(watched, event);
}

void TFormLogViewer::showEvent(QShowEvent* event) {
    // Centred on the main window the first time, unless a remembered place was applied.
    if (!m_placedOnce) {
        // The flag is set before any move, so later showings keep the window wherever it was last
        // placed.
        m_placedOnce = true;
        QWidget* owner = parentWidget();
        // Qt sets WA_Moved after any explicit move made before this first showing, and then the
        // window is not centred.
        if (owner && !testAttribute(Qt::WA_Moved)) {
            QRect frame = geometry();
            // moveCenter keeps the frame's size. A 400×300 frame centred on an owner whose centre
            // is at (600,400) gets its top-left corner at (400,250).
            frame.moveCenter(owner->geometry().center());
            move(frame.topLeft());
        }
    }
    QWidget::showEvent(event);
}
