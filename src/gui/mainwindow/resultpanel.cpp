/*
 * Runs the result area of the main window: the path box, four file information boxes, and one row
 * per hash type made of a select button, a tick box, a digest box, and copy and compare buttons.
 * The constructor finds the classic rows' controls by object name in the designed form, builds the
 * newer types' rows in code, wires every row and moves the form into a scroll area. ShowNewerRows
 * decides which newer rows are visible, and ShownTypes (the default types plus those) limits what
 * the selection and Show methods touch. Copy and compare requests leave as signals, whether they
 * come from the buttons or from Ctrl keys caught by the event filter. ShowPath keeps the path's
 * bytes so that TypedPath returns them unchanged while the box is unedited.
 */
#include "gui/mainwindow/resultpanel.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFontDatabase>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <algorithm>

#include "core/i18n/messages.h"
#include "core/settings/settings.h"
#include "core/view/exporttext.h"
#include "core/view/mnemonics.h"
#include "core/view/typedpath.h"
#include "gui/common/icons.h"
#include "gui/common/themecolors.h"
#include "gui/common/translator.h"

using namespace dorvane;

namespace {

// Each text is found by section and key, with the English as fallback; the %s patterns take a hash
// type's name through withType.
const TMessageText sAccessFilePath("fmain", "sAccessFilePath", "File path");
const TMessageText sAccessDigest("fmain", "sAccessDigest", "%s digest");
const TMessageText sAccessCopy("fmain", "sAccessCopy", "Copy %s");
const TMessageText sAccessCompare("fmain", "sAccessCompare", "Compare %s");
const TMessageText sAccessSelect("fmain", "sAccessSelect", "Select only %s");
const TMessageText sHintHashType("fmain", "sHintHashType", "Compute %s for the next files");
const TMessageText
    sHintRowKeys("fmain", "sHintRowKeys",
                 "Ctrl+C copies it, Ctrl+V compares it with the clipboard, Ctrl+Enter selects only its type");

// Fills the single %s with the type's name; sAccessCopy, for example, gives "Copy " followed by
// that name.
QString withType(const TMessageText& pattern, int type) {
    return qs(FormatMessage(pattern.text(), {HashTypeToName(type)}));
}

// A label's caption as a name: no mnemonic, no closing colon ("File size:" -> "File size").
QString nameOfLabel(const QLabel* label) {
    // Worked case: "File &size: :" loses its mnemonic to "File size: :"; the loop then chops and
    // trims twice, giving "File size".
    QString text = qs(StripMnemonic(label->text().toStdString())).trimmed();
    while (text.endsWith(':'))
        text = text.chopped(1).trimmed();
    return text;
}

// The hash rows, as tall as they are: the window grows with them, and they scroll only when it
// cannot (a small screen, a large scale factor), down to a few rows.
class THashRowsArea : public QScrollArea {
public:
    // The form takes the area's width, so no horizontal bar is needed. With the Maximum vertical
    // policy, the layout never stretches the area beyond its hint, which is the rows' full height.
    THashRowsArea() {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
        // Tab goes to the rows, not to the area, which scrolls to the row that takes the focus.
        setFocusPolicy(Qt::NoFocus);
        viewport()->setAutoFillBackground(false);
    }
    // The whole form plus the frame: when there is room, every row shows unscrolled.
    QSize sizeHint() const override {
        const int frame = 2 * frameWidth();
        return (widget() ? widget()->sizeHint() : QSize()) + QSize(frame, frame);
    }
    // The width leaves room for the vertical bar. The height is three 24-pixel rows plus the
    // frame, or the full height if the form is shorter: a form hint of 300 with no frame gives
    // min(300, 72) = 72.
    QSize minimumSizeHint() const override {
        constexpr int kRowsAtLeast = 3;
        constexpr int kRowHeight = 24;
        const int frame = 2 * frameWidth();
        const QSize rows = widget() ? widget()->minimumSizeHint() : QSize();
        return QSize(rows.width() + verticalScrollBar()->sizeHint().width() + frame,
                     std::min(sizeHint().height(), kRowsAtLeast * kRowHeight + frame));
    }
};

// Long texts show their beginning, not the end where the cursor would leave them.
void showText(QLineEdit* edit, const QString& text) {
    edit->setText(text);
    edit->setCursorPosition(0);
}

} // namespace

// The order matters: the classic rows are found, the newer ones built, all of them set up, and
// only then is the form moved into the scroll area.
TResultPanel::TResultPanel(const TResultWidgets& widgets) : ui(widgets) {
    QWidget* const form = ui.Panel_Hashes;
    // The intro banners lie over the path box until the first path is added.
    ApplyPalette();
    for (QLabel* banner : {ui.Panel_DragAndDrop, ui.Panel_HoldControl}) {
        QFont font = banner->font();
        // The size is set in pixels, so the banners keep their size whatever the system font.
        font.setPixelSize(banner == ui.Panel_DragAndDrop ? 19 : 13);
        banner->setFont(font);
    }
    // Raised so that the banners lie on top of the path box, which shares their place.
    ui.Panel_Intro->raise();

    // Every box can take the focus (the read-only ones to select and copy), and each is named
    // after what it holds: the path box, and the file information by its label.
    ui.EditFile->setAccessibleName(qs(sAccessFilePath));
    ui.EditFile->setToolTip(qs(sAccessFilePath));
    const std::pair<QLabel*, QLineEdit*> infoBoxes[] = {{ui.LabelFileSize, ui.EditFileSize},
                                                        {ui.LabelAttributes, ui.EditAttributes},
                                                        {ui.LabelFileTimeCreated, ui.EditFileTimeCreated},
                                                        {ui.LabelFileTimeModified, ui.EditFileTimeModified}};
    for (const auto& [label, edit] : infoBoxes) {
        label->setBuddy(edit);
        edit->setFocusPolicy(Qt::StrongFocus);
        edit->setAccessibleName(nameOfLabel(label));
    }

    // Select All and Select None on every hash type's box.
    auto* hashTypesMenu = new QMenu(form);
    hashTypesMenu->setObjectName("PopupMenu_HashTypes");
    hashTypesMenu->addAction(ui.ActionSelectAll);
    hashTypesMenu->addAction(ui.ActionSelectNone);

    for (int type = htFirst; type <= htClassicLast; ++type) {
        const QString suffix = qs(HashTypeControlSuffix(static_cast<THashType>(type)));
        THashRow& row = m_hashRows[static_cast<size_t>(type)];
        // Each control's object name is a prefix plus the type's control suffix; the designed form
        // must hold all five controls for every classic type.
        row.Edit = form->findChild<QLineEdit*>("Edit" + suffix);
        row.CheckBox = form->findChild<QCheckBox*>("CheckBox" + suffix);
        row.CopyButton = form->findChild<QToolButton*>("SB_Copy" + suffix);
        row.CompareButton = form->findChild<QToolButton*>("SB_Compare" + suffix);
        row.SelectButton = form->findChild<QToolButton*>("SB_Select" + suffix);
        Q_ASSERT(row.Edit && row.CheckBox && row.CopyButton && row.CompareButton && row.SelectButton);
    }
    // The newer types' rows follow the ten, hidden until the settings show them; their buttons
    // take the hints of the layout's, as translated.
    const THashRow& first = HashRow(htFirst);
    for (int type = htClassicLast + 1; type <= htLast; ++type)
        addNewerRow(type, first.CopyButton->toolTip(), first.CompareButton->toolTip());
    for (int type = htFirst; type <= htLast; ++type)
        setUpRow(type, hashTypesMenu);

    // The rows scroll when the window is too small for all of them; otherwise the area is as
    // tall as the rows.
    auto* area = new THashRowsArea;
    area->setObjectName("ScrollBox_Hashes");
    // replaceWidget returns the layout item that held the form; deleting it leaves the form alive,
    // and setWidget then takes it into the area.
    if (QLayout* layout = form->parentWidget()->layout())
        delete layout->replaceWidget(form, area);
    area->setWidget(form);
    m_rowsArea = area;
}

void TResultPanel::addNewerRow(int type, const QString& copyHint, const QString& compareHint) {
    // The cast takes the designed form's layout to be a grid.
    auto* grid = static_cast<QGridLayout*>(ui.Panel_Hashes->layout());
    const QString suffix = qs(HashTypeControlSuffix(static_cast<THashType>(type)));
    THashRow& row = m_hashRows[static_cast<size_t>(type)];
    // As the layout's rows are: flat buttons of fixed size, a box ticked, a read-only digest box.
    auto button = [&](const QString& name, QSize size, const QString& hint) {
        auto* b = new QToolButton(ui.Panel_Hashes);
        b->setObjectName(name);
        b->setFixedSize(size);
        b->setAutoRaise(true);
        b->setToolTip(hint);
        b->setStatusTip(hint);
        return b;
    };
    row.SelectButton = button("SB_Select" + suffix, QSize(16, 24), QString());
    row.CheckBox = new QCheckBox(qs(HashTypeToName(type)), ui.Panel_Hashes);
    row.CheckBox->setObjectName("CheckBox" + suffix);
    // Ticked from the start but hidden: GetSelectedHashTypes ignores rows that are not shown, so
    // the tick counts only once ShowNewerRows reveals the row.
    row.CheckBox->setChecked(true);
    // Needed for setUpRow's connection to customContextMenuRequested to open the Select All and
    // Select None menu.
    row.CheckBox->setContextMenuPolicy(Qt::CustomContextMenu);
    row.Edit = new QLineEdit(ui.Panel_Hashes);
    row.Edit->setObjectName("Edit" + suffix);
    row.Edit->setReadOnly(true);
    row.Edit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    row.Edit->setMinimumWidth(HashRow(htFirst).Edit->minimumWidth());
    row.CopyButton = button("SB_Copy" + suffix, QSize(23, 24), copyHint);
    row.CompareButton = button("SB_Compare" + suffix, QSize(23, 24), compareHint);
    // The grid row is the type's offset from htFirst. The columns run select, tick, digest, copy,
    // compare, as in the designed rows.
    const int line = type - htFirst;
    int column = 0;
    for (QWidget* control : {static_cast<QWidget*>(row.SelectButton), static_cast<QWidget*>(row.CheckBox),
                             static_cast<QWidget*>(row.Edit), static_cast<QWidget*>(row.CopyButton),
                             static_cast<QWidget*>(row.CompareButton)}) {
        grid->addWidget(control, line, column++);
        // Every newer row stays hidden until ShowNewerRows shows it.
        control->hide();
    }
}

void TResultPanel::setUpRow(int type, QMenu* hashTypesMenu) {
    // A fixed-pitch 13-pixel font makes the digests' characters line up from row to row.
    QFont digestFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    digestFont.setPixelSize(13);
    THashRow& row = m_hashRows[static_cast<size_t>(type)];
    row.Edit->setFont(digestFont);
    row.Edit->setFocusPolicy(Qt::StrongFocus);
    row.Edit->setAccessibleName(withType(sAccessDigest, type));
    row.Edit->setToolTip(withType(sAccessDigest, type) + "\n" + qs(sHintRowKeys));
    row.CheckBox->setToolTip(withType(sHintHashType, type));
    row.CheckBox->setStatusTip(row.CheckBox->toolTip());
    row.SelectButton->setAccessibleName(withType(sAccessSelect, type));
    row.SelectButton->setToolTip(withType(sAccessSelect, type));
    row.SelectButton->setStatusTip(row.SelectButton->toolTip());
    row.CopyButton->setAccessibleName(withType(sAccessCopy, type));
    row.CompareButton->setAccessibleName(withType(sAccessCompare, type));
    for (QWidget* control : {static_cast<QWidget*>(row.Edit), static_cast<QWidget*>(row.CheckBox),
                             static_cast<QWidget*>(row.SelectButton), static_cast<QWidget*>(row.CopyButton),
                             static_cast<QWidget*>(row.CompareButton)}) {
        // Every control of the row gets the filter, so Ctrl+C, Ctrl+V and Ctrl+Enter act on the
        // row whichever control has the focus. The tick box keeps its focus policy.
        control->installEventFilter(this);
        if (control != row.CheckBox)
            control->setFocusPolicy(Qt::StrongFocus);
    }
    row.SelectButton->setIcon(SmallImage(siSelect));
    row.CopyButton->setIcon(SmallImage(siCopy));
    row.CompareButton->setIcon(SmallImage(siCompare));
    // Each hint ends with the type's name, so that the status bar names the row.
    const QString name = " (" + qs(HashTypeToName(type)) + ")";
    for (QToolButton* button : {row.CopyButton, row.CompareButton}) {
        button->setToolTip(button->toolTip() + name);
        button->setStatusTip(button->toolTip());
    }
    connect(row.CopyButton, &QToolButton::clicked, this, [this, type] { emit HashCopyClicked(type); });
    connect(row.CompareButton, &QToolButton::clicked, this, [this, type] { emit HashCompareClicked(type); });
    connect(row.SelectButton, &QToolButton::clicked, this, [this, type] { HandleHashSelectClick(type); });
    // This fires once for each box whose state changes, so a single SetSelectedHashTypes call can
    // emit HashTypesChanged several times.
    connect(row.CheckBox, &QCheckBox::toggled, this, &TResultPanel::HashTypesChanged);
    QCheckBox* box = row.CheckBox;
    connect(box, &QWidget::customContextMenuRequested, this,
            [box, hashTypesMenu](const QPoint& p) { hashTypesMenu->popup(box->mapToGlobal(p)); });
}

bool TResultPanel::ShowNewerRows(THashTypes newer) {
    // The default types are masked out, so a set holding only default types hides every newer row.
    // An unchanged set returns false without a signal.
    newer = THashTypes(newer.mask() & ~DefaultHashTypes().mask());
    if (newer == m_newerShown)
        return false;
    for (int type = htClassicLast + 1; type <= htLast; ++type) {
        const auto t = static_cast<THashType>(type);
        const bool show = newer.contains(t);
        // Rows whose visibility stays the same are left alone, with their tick and digest kept.
        if (show == m_newerShown.contains(t))
            continue;
        const THashRow& row = HashRow(type);
        // A row that appears is ticked, as the ten are at first; one that goes shows nothing.
        if (show)
            row.CheckBox->setChecked(true);
        else
            row.Edit->clear();
        for (QWidget* control : {static_cast<QWidget*>(row.SelectButton), static_cast<QWidget*>(row.CheckBox),
                                 static_cast<QWidget*>(row.Edit), static_cast<QWidget*>(row.CopyButton),
                                 static_cast<QWidget*>(row.CompareButton)})
            control->setVisible(show);
    }
    m_newerShown = newer;
    // The area's height follows the rows at once: the window is sized by it right after.
    ui.Panel_Hashes->layout()->invalidate();
    ui.Panel_Hashes->updateGeometry();
    m_rowsArea->updateGeometry();
    emit HashTypesChanged();
    return true;
}

THashTypes TResultPanel::ShownTypes() const {
    return THashTypes(DefaultHashTypes().mask() | m_newerShown.mask());
}

void TResultPanel::ApplyPalette() {
    // Navy as designed where it reads; on a dark window a lighter blue toward the palette's text.
    const QPalette palette = ui.Panel_Intro->palette();
    const QColor navy =
        ReadableText(QColor(0, 0, 128), palette.color(QPalette::Window), palette.color(QPalette::WindowText));
    for (QLabel* banner : {ui.Panel_DragAndDrop, ui.Panel_HoldControl}) {
        QPalette own = banner->palette();
        own.setColor(QPalette::WindowText, navy);
        banner->setPalette(own);
    }
}

// The tab order covers the path and information boxes, then, for each type from htFirst to htLast,
// its five controls from left to right. Hidden rows are skipped by Qt's focus handling.
QList<QWidget*> TResultPanel::TabChain() const {
    QList<QWidget*> chain{ui.EditFile, ui.EditFileSize, ui.EditFileTimeCreated, ui.EditAttributes,
                          ui.EditFileTimeModified};
    for (int type = htFirst; type <= htLast; ++type) {
        const THashRow& row = HashRow(type);
        chain << row.SelectButton << row.CheckBox << row.Edit << row.CopyButton << row.CompareButton;
    }
    return chain;
}

// A linear scan over every row; htNone means the control belongs to no row.
int TResultPanel::rowOf(const QObject* control) const {
    for (int type = htFirst; type <= htLast; ++type) {
        const THashRow& row = HashRow(type);
        if (control == row.Edit || control == row.CheckBox || control == row.SelectButton ||
            control == row.CopyButton || control == row.CompareButton)
            return type;
    }
    return htNone;
}

bool TResultPanel::eventFilter(QObject* watched, QEvent* e) {
    // Both event types are needed. Accepting the ShortcutOverride keeps the window's shortcuts
    // from taking the key, which then arrives as a KeyPress where the action runs.
    if (e->type() != QEvent::KeyPress && e->type() != QEvent::ShortcutOverride)
        return false;
    const int type = rowOf(watched);
    const auto* key = static_cast<QKeyEvent*>(e);
    // Only Ctrl alone counts: Ctrl+Shift+C or Ctrl+Alt+V pass through untouched.
    if (type == htNone || key->modifiers() != Qt::ControlModifier)
        return false;
    const THashRow& row = HashRow(type);
    // A part of the digest the user selected is copied as the box would copy it.
    const bool partSelected =
        watched == row.Edit && row.Edit->hasSelectedText() && row.Edit->selectedText() != row.Edit->text();
    const bool copy = key->key() == Qt::Key_C && !partSelected;
    const bool compare = key->key() == Qt::Key_V;
    const bool select = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (!copy && !compare && !select)
        return false;
    // Claimed before the window's shortcuts and the box's own keys see it.
    e->accept();
    // The override only claims the key; the action runs on the KeyPress that follows, so it
    // happens once.
    if (e->type() == QEvent::ShortcutOverride)
        return true;
    if (copy)
        emit HashCopyClicked(type);
    else if (compare)
        emit HashCompareClicked(type);
    else
        HandleHashSelectClick(type);
    return true;
}

void TResultPanel::HideIntroPanels() {
    if (!ui.Panel_Intro->isHidden()) {
        ui.Panel_DragAndDrop->hide();
        ui.Panel_HoldControl->hide();
        ui.Panel_Intro->hide();
    }
}

THashTypes TResultPanel::GetSelectedHashTypes() const {
    const THashTypes shown = ShownTypes();
    THashTypes types;
    // A hidden row counts as unticked even if its box is ticked.
    for (int type = htFirst; type <= htLast; ++type)
        if (shown.contains(static_cast<THashType>(type)) && HashRow(type).CheckBox->isChecked())
            types.include(static_cast<THashType>(type));
    return types;
}

void TResultPanel::SetSelectedHashTypes(THashTypes types) {
    const THashTypes shown = ShownTypes();
    // Boxes of hidden rows keep whatever tick they had.
    for (int type = htFirst; type <= htLast; ++type)
        if (shown.contains(static_cast<THashType>(type)))
            HashRow(type).CheckBox->setChecked(types.contains(static_cast<THashType>(type)));
}

void TResultPanel::SelectAllHashTypes(bool on) {
    SetSelectedHashTypes(on ? ShownTypes() : THashTypes());
}

void TResultPanel::HandleHashSelectClick(int type) {
    // Exactly the clicked row's type stays ticked; the boxes tell the worker.
    SetSelectedHashTypes(THashTypes{static_cast<THashType>(type)});
}

void TResultPanel::ClearDisplay() {
    ui.EditFile->clear();
    ClearResults();
}

// The stored path is dropped, so TypedPath resolves the box's text from then on. The box itself
// keeps its text; only ClearDisplay empties it. Progress placeholders go too.
void TResultPanel::ClearResults() {
    m_shownPath.clear();
    m_shownPathText.clear();
    for (QLineEdit* edit :
         {ui.EditFileSize, ui.EditAttributes, ui.EditFileTimeCreated, ui.EditFileTimeModified})
        edit->clear();
    for (int type = htFirst; type <= htLast; ++type) {
        HashRow(type).Edit->clear();
        HashRow(type).Edit->setPlaceholderText(QString());
    }
}

void TResultPanel::ShowPath(const std::string& path) {
    m_shownPath = path;
    m_shownPathText = qs(path); // a name that is not valid UTF-8 shows replacement characters
    showText(ui.EditFile, m_shownPathText);
}

std::string TResultPanel::TypedPath() const {
    const QString text = ui.EditFile->text();
    // An unedited box gives back the exact bytes ShowPath received, so a name that is not valid
    // UTF-8 survives the round trip. Edited or never-set text is encoded with QFile::encodeName
    // and resolved against the home folder.
    if (!m_shownPathText.isEmpty() && text == m_shownPathText)
        return m_shownPath;
    return ResolveTypedPath(QFile::encodeName(text).toStdString(),
                            QFile::encodeName(QDir::homePath()).toStdString());
}

void TResultPanel::ShowFileInfo(const TFileInfo& info) {
    showText(ui.EditFileSize, qs(FormatSize(info.Size)));
    showText(ui.EditAttributes, qs(FileAttributesToString(info.Attributes)));
    showText(ui.EditFileTimeCreated, qs(FormatDateTime(info.Created)));
    showText(ui.EditFileTimeModified, qs(FormatDateTime(info.Modified)));
}

void TResultPanel::ShowHashes(const THashList& hashes) {
    const bool upper = Settings().UpperCaseHash;
    const THashTypes shown = ShownTypes();
    for (int type = htFirst; type <= htLast; ++type) {
        // Types whose rows are hidden get an empty box. The placeholder is cleared, so a leftover
        // percentage cannot show when a digest is empty.
        showText(HashRow(type).Edit, shown.contains(static_cast<THashType>(type))
                                         ? qs(CaseHashText(hashes.GetValue(type), upper))
                                         : QString());
        HashRow(type).Edit->setPlaceholderText(QString());
    }
}

void TResultPanel::ShowHash(THashType type, const std::string& digest) {
    if (ShownTypes().contains(type))
        showText(HashRow(type).Edit, qs(CaseHashText(digest, Settings().UpperCaseHash)));
}

void TResultPanel::ShowHashProgress(THashType type, int percent) {
    if (ShownTypes().contains(type))
        HashRow(type).Edit->setPlaceholderText(QString::number(percent) + QLatin1Char('%'));
}

void TResultPanel::RecaseHashes(bool upper) {
    for (int type = htFirst; type <= htLast; ++type) {
        QLineEdit* edit = HashRow(type).Edit;
        // Each box is re-cased from its own text, so no digests need to be kept apart from the
        // display; empty boxes stay empty.
        showText(edit, qs(CaseHashText(edit->text().toStdString(), upper)));
    }
}

void TResultPanel::CollectHashes(THashList& target) const {
    // Only rows that are ticked and shown and hold text are collected, in the letter case
    // currently shown.
    target.Clear();
    const THashTypes ticked = GetSelectedHashTypes();
    for (int type = htFirst; type <= htLast; ++type) {
        const THashRow& row = HashRow(type);
        if (ticked.contains(static_cast<THashType>(type)) && !row.Edit->text().isEmpty())
            target.SetValue(type, row.Edit->text().toStdString());
    }
}

void TResultPanel::CopyHash(int type) {
    QLineEdit* edit = HashRow(type).Edit;
    edit->selectAll();
    // Selecting all first makes the box copy the whole digest, whatever part the user had
    // selected.
    edit->copy(); // nothing is copied from an empty box
    // No highlight left behind, and the digest shown from its start.
    edit->deselect();
    edit->setCursorPosition(0);
}

QString TResultPanel::FileExportText(const TFileInfo& currentInfo) const {
    TFileExport e;
    e.FileName = ui.EditFile->text().toStdString();
    // The labels go in as their captions stand on the form, including any mnemonic marker or
    // colon.
    e.SizeLabel = ui.LabelFileSize->text().toStdString();
    e.SizeText = ui.EditFileSize->text().toStdString();
    // The exact byte count comes from currentInfo, not from the formatted text in the box.
    e.SizeBytes = currentInfo.Size;
    e.AttributesLabel = ui.LabelAttributes->text().toStdString();
    e.AttributesText = ui.EditAttributes->text().toStdString();
    e.CreatedLabel = ui.LabelFileTimeCreated->text().toStdString();
    e.CreatedText = ui.EditFileTimeCreated->text().toStdString();
    e.ModifiedLabel = ui.LabelFileTimeModified->text().toStdString();
    e.ModifiedText = ui.EditFileTimeModified->text().toStdString();
    // Only ticked rows of shown types that hold a digest are exported.
    CollectHashes(e.Hashes);
    return qs(dorvane::FileExportText(e));
}
