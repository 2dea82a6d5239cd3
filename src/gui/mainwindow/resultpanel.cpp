#include "gui/mainwindow/resultpanel.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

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

const TMessageText sAccessFilePath("fmain", "sAccessFilePath", "File path");
const TMessageText sAccessDigest("fmain", "sAccessDigest", "%s digest");
const TMessageText sAccessCopy("fmain", "sAccessCopy", "Copy %s");
const TMessageText sAccessCompare("fmain", "sAccessCompare", "Compare %s");
const TMessageText sAccessSelect("fmain", "sAccessSelect", "Select only %s");
const TMessageText sHintHashType("fmain", "sHintHashType", "Compute %s for the next files");
const TMessageText
    sHintRowKeys("fmain", "sHintRowKeys",
                 "Ctrl+C copies it, Ctrl+V compares it with the clipboard, Ctrl+Enter selects only its type");

QString withType(const TMessageText& pattern, int type) {
    return qs(FormatMessage(pattern.text(), {HashTypeToName(type)}));
}

// A label's caption as a name: no mnemonic, no closing colon ("File size:" -> "File size").
QString nameOfLabel(const QLabel* label) {
    QString text = qs(StripMnemonic(label->text().toStdString())).trimmed();
    while (text.endsWith(':'))
        text = text.chopped(1).trimmed();
    return text;
}

// Long texts show their beginning, not the end where the cursor would leave them.
void showText(QLineEdit* edit, const QString& text) {
    edit->setText(text);
    edit->setCursorPosition(0);
}

} // namespace

TResultPanel::TResultPanel(const TResultWidgets& widgets) : ui(widgets) {
    QWidget* const form = ui.Panel_Hashes;
    // The intro banners lie over the path box until the first path is added.
    ApplyPalette();
    for (QLabel* banner : {ui.Panel_DragAndDrop, ui.Panel_HoldControl}) {
        QFont font = banner->font();
        font.setPixelSize(banner == ui.Panel_DragAndDrop ? 19 : 13);
        banner->setFont(font);
    }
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

    QFont digestFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    digestFont.setPixelSize(13);
    const QIcon selectIcon = SmallImage(siSelect);
    const QIcon copyIcon = SmallImage(siCopy);
    const QIcon compareIcon = SmallImage(siCompare);

    // Select All and Select None on every hash type's box.
    auto* hashTypesMenu = new QMenu(form);
    hashTypesMenu->setObjectName("PopupMenu_HashTypes");
    hashTypesMenu->addAction(ui.ActionSelectAll);
    hashTypesMenu->addAction(ui.ActionSelectNone);

    for (int type = htFirst; type <= htClassicLast; ++type) {
        const QString suffix = qs(HashTypeControlSuffix(static_cast<THashType>(type)));
        THashRow& row = m_hashRows[static_cast<size_t>(type)];
        row.Edit = form->findChild<QLineEdit*>("Edit" + suffix);
        row.CheckBox = form->findChild<QCheckBox*>("CheckBox" + suffix);
        row.CopyButton = form->findChild<QToolButton*>("SB_Copy" + suffix);
        row.CompareButton = form->findChild<QToolButton*>("SB_Compare" + suffix);
        row.SelectButton = form->findChild<QToolButton*>("SB_Select" + suffix);
        Q_ASSERT(row.Edit && row.CheckBox && row.CopyButton && row.CompareButton && row.SelectButton);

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
        for (QWidget* control :
             {static_cast<QWidget*>(row.Edit), static_cast<QWidget*>(row.CheckBox),
              static_cast<QWidget*>(row.SelectButton), static_cast<QWidget*>(row.CopyButton),
              static_cast<QWidget*>(row.CompareButton)}) {
            control->installEventFilter(this);
            if (control != row.CheckBox)
                control->setFocusPolicy(Qt::StrongFocus);
        }
        row.SelectButton->setIcon(selectIcon);
        row.CopyButton->setIcon(copyIcon);
        row.CompareButton->setIcon(compareIcon);
        // Each hint ends with the type's name, so that the status bar names the row.
        const QString name = " (" + qs(HashTypeToName(type)) + ")";
        for (QToolButton* button : {row.CopyButton, row.CompareButton}) {
            button->setToolTip(button->toolTip() + name);
            button->setStatusTip(button->toolTip());
        }
        connect(row.CopyButton, &QToolButton::clicked, this, [this, type] { emit HashCopyClicked(type); });
        connect(row.CompareButton, &QToolButton::clicked, this,
                [this, type] { emit HashCompareClicked(type); });
        connect(row.SelectButton, &QToolButton::clicked, this, [this, type] { HandleHashSelectClick(type); });
        connect(row.CheckBox, &QCheckBox::toggled, this, &TResultPanel::HashTypesChanged);
        QCheckBox* box = row.CheckBox;
        connect(box, &QWidget::customContextMenuRequested, this,
                [box, hashTypesMenu](const QPoint& p) { hashTypesMenu->popup(box->mapToGlobal(p)); });
    }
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

QList<QWidget*> TResultPanel::TabChain() const {
    QList<QWidget*> chain{ui.EditFile, ui.EditFileSize, ui.EditFileTimeCreated, ui.EditAttributes,
                          ui.EditFileTimeModified};
    for (int type = htFirst; type <= htClassicLast; ++type) {
        const THashRow& row = HashRow(type);
        chain << row.SelectButton << row.CheckBox << row.Edit << row.CopyButton << row.CompareButton;
    }
    return chain;
}

int TResultPanel::rowOf(const QObject* control) const {
    for (int type = htFirst; type <= htClassicLast; ++type) {
        const THashRow& row = HashRow(type);
        if (control == row.Edit || control == row.CheckBox || control == row.SelectButton ||
            control == row.CopyButton || control == row.CompareButton)
            return type;
    }
    return htNone;
}

bool TResultPanel::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() != QEvent::KeyPress && e->type() != QEvent::ShortcutOverride)
        return false;
    const int type = rowOf(watched);
    const auto* key = static_cast<QKeyEvent*>(e);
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
    THashTypes types;
    for (int type = htFirst; type <= htClassicLast; ++type)
        if (HashRow(type).CheckBox->isChecked())
            types.include(static_cast<THashType>(type));
    return types;
}

void TResultPanel::SetSelectedHashTypes(THashTypes types) {
    for (int type = htFirst; type <= htClassicLast; ++type)
        HashRow(type).CheckBox->setChecked(types.contains(static_cast<THashType>(type)));
}

void TResultPanel::SelectAllHashTypes(bool on) {
    for (int type = htFirst; type <= htClassicLast; ++type)
        HashRow(type).CheckBox->setChecked(on);
}

void TResultPanel::HandleHashSelectClick(int type) {
    // Exactly the clicked row's type stays ticked; the boxes tell the worker.
    for (int t = htFirst; t <= htClassicLast; ++t)
        HashRow(t).CheckBox->setChecked(t == type);
}

void TResultPanel::ClearDisplay() {
    ui.EditFile->clear();
    ClearResults();
}

void TResultPanel::ClearResults() {
    m_shownPath.clear();
    m_shownPathText.clear();
    for (QLineEdit* edit :
         {ui.EditFileSize, ui.EditAttributes, ui.EditFileTimeCreated, ui.EditFileTimeModified})
        edit->clear();
    for (int type = htFirst; type <= htClassicLast; ++type)
        HashRow(type).Edit->clear();
}

void TResultPanel::ShowPath(const std::string& path) {
    m_shownPath = path;
    m_shownPathText = qs(path); // a name that is not valid UTF-8 shows replacement characters
    showText(ui.EditFile, m_shownPathText);
}

std::string TResultPanel::TypedPath() const {
    const QString text = ui.EditFile->text();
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
    for (int type = htFirst; type <= htClassicLast; ++type)
        showText(HashRow(type).Edit, qs(CaseHashText(hashes.GetValue(type), upper)));
}

void TResultPanel::RecaseHashes(bool upper) {
    for (int type = htFirst; type <= htClassicLast; ++type) {
        QLineEdit* edit = HashRow(type).Edit;
        showText(edit, qs(CaseHashText(edit->text().toStdString(), upper)));
    }
}

void TResultPanel::CollectHashes(THashList& target) const {
    target.Clear();
    for (int type = htFirst; type <= htClassicLast; ++type) {
        const THashRow& row = HashRow(type);
        if (row.CheckBox->isChecked() && !row.Edit->text().isEmpty())
            target.SetValue(type, row.Edit->text().toStdString());
    }
}

void TResultPanel::CopyHash(int type) {
    QLineEdit* edit = HashRow(type).Edit;
    edit->selectAll();
    edit->copy(); // nothing is copied from an empty box
    // No highlight left behind, and the digest shown from its start.
    edit->deselect();
    edit->setCursorPosition(0);
}

QString TResultPanel::FileExportText(const TFileInfo& currentInfo) const {
    TFileExport e;
    e.FileName = ui.EditFile->text().toStdString();
    e.SizeLabel = ui.LabelFileSize->text().toStdString();
    e.SizeText = ui.EditFileSize->text().toStdString();
    e.SizeBytes = currentInfo.Size;
    e.AttributesLabel = ui.LabelAttributes->text().toStdString();
    e.AttributesText = ui.EditAttributes->text().toStdString();
    e.CreatedLabel = ui.LabelFileTimeCreated->text().toStdString();
    e.CreatedText = ui.EditFileTimeCreated->text().toStdString();
    e.ModifiedLabel = ui.LabelFileTimeModified->text().toStdString();
    e.ModifiedText = ui.EditFileTimeModified->text().toStdString();
    CollectHashes(e.Hashes);
    return qs(dorvane::FileExportText(e));
}
