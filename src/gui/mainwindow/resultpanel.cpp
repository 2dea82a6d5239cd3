#include "gui/mainwindow/resultpanel.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

#include "core/settings/settings.h"
#include "core/view/exporttext.h"
#include "gui/common/icons.h"
#include "gui/common/translator.h"

using namespace dorvane;

namespace {

// Long texts show their beginning, not the end where the cursor would leave them.
void showText(QLineEdit* edit, const QString& text) {
    edit->setText(text);
    edit->setCursorPosition(0);
}

} // namespace

TResultPanel::TResultPanel(const TResultWidgets& widgets) : ui(widgets) {
    QWidget* const form = ui.Panel_Hashes;
    // The intro banners lie over the path box until the first path is added.
    QPalette navy = ui.Panel_DragAndDrop->palette();
    navy.setColor(QPalette::WindowText, QColor(0, 0, 128));
    for (QLabel* banner : {ui.Panel_DragAndDrop, ui.Panel_HoldControl}) {
        banner->setPalette(navy);
        QFont font = banner->font();
        font.setPixelSize(banner == ui.Panel_DragAndDrop ? 19 : 13);
        banner->setFont(font);
    }
    ui.Panel_Intro->raise();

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

    for (int type = htFirst; type <= htLast; ++type) {
        const QString suffix = qs(HashTypeControlSuffix(static_cast<THashType>(type)));
        THashRow& row = m_hashRows[static_cast<size_t>(type)];
        row.Edit = form->findChild<QLineEdit*>("Edit" + suffix);
        row.CheckBox = form->findChild<QCheckBox*>("CheckBox" + suffix);
        row.CopyButton = form->findChild<QToolButton*>("SB_Copy" + suffix);
        row.CompareButton = form->findChild<QToolButton*>("SB_Compare" + suffix);
        row.SelectButton = form->findChild<QToolButton*>("SB_Select" + suffix);
        Q_ASSERT(row.Edit && row.CheckBox && row.CopyButton && row.CompareButton && row.SelectButton);

        row.Edit->setFont(digestFont);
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

void TResultPanel::HideIntroPanels() {
    if (!ui.Panel_Intro->isHidden()) {
        ui.Panel_DragAndDrop->hide();
        ui.Panel_HoldControl->hide();
        ui.Panel_Intro->hide();
    }
}

THashTypes TResultPanel::GetSelectedHashTypes() const {
    THashTypes types;
    for (int type = htFirst; type <= htLast; ++type)
        if (HashRow(type).CheckBox->isChecked())
            types.include(static_cast<THashType>(type));
    return types;
}

void TResultPanel::SetSelectedHashTypes(THashTypes types) {
    for (int type = htFirst; type <= htLast; ++type)
        HashRow(type).CheckBox->setChecked(types.contains(static_cast<THashType>(type)));
}

void TResultPanel::SelectAllHashTypes(bool on) {
    for (int type = htFirst; type <= htLast; ++type)
        HashRow(type).CheckBox->setChecked(on);
}

void TResultPanel::HandleHashSelectClick(int type) {
    // Exactly the clicked row's type stays ticked; the boxes tell the worker.
    for (int t = htFirst; t <= htLast; ++t)
        HashRow(t).CheckBox->setChecked(t == type);
}

void TResultPanel::ClearDisplay() {
    ui.EditFile->clear();
    m_shownPath.clear();
    m_shownPathText.clear();
    for (QLineEdit* edit :
         {ui.EditFileSize, ui.EditAttributes, ui.EditFileTimeCreated, ui.EditFileTimeModified})
        edit->clear();
    for (int type = htFirst; type <= htLast; ++type)
        HashRow(type).Edit->clear();
}

void TResultPanel::ShowPath(const std::string& path) {
    m_shownPath = path;
    m_shownPathText = qs(path); // a name that is not valid UTF-8 shows replacement characters
    showText(ui.EditFile, m_shownPathText);
}

std::string TResultPanel::TypedPath() const {
    const QString text = ui.EditFile->text();
    return text == m_shownPathText ? m_shownPath : QFile::encodeName(text).toStdString();
}

void TResultPanel::ShowFileInfo(const TFileInfo& info) {
    showText(ui.EditFileSize, qs(FormatSize(info.Size)));
    showText(ui.EditAttributes, qs(FileAttributesToString(info.Attributes)));
    showText(ui.EditFileTimeCreated, qs(FormatDateTime(info.Created)));
    showText(ui.EditFileTimeModified, qs(FormatDateTime(info.Modified)));
}

void TResultPanel::ShowHashes(const THashList& hashes) {
    const bool upper = Settings().UpperCaseHash;
    for (int type = htFirst; type <= htLast; ++type)
        showText(HashRow(type).Edit, qs(CaseHashText(hashes.GetValue(type), upper)));
}

void TResultPanel::RecaseHashes(bool upper) {
    for (int type = htFirst; type <= htLast; ++type) {
        QLineEdit* edit = HashRow(type).Edit;
        showText(edit, qs(CaseHashText(edit->text().toStdString(), upper)));
    }
}

void TResultPanel::CollectHashes(THashList& target) const {
    target.Clear();
    for (int type = htFirst; type <= htLast; ++type) {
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
