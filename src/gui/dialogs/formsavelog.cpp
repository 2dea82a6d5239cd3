/*
 * Runs the Save Log dialog, which edits the settings used to write the log as a verification file.
 * The constructor fills the format and hash-type lists and then loads the stored choices. The
 * order matters, because loading looks up the stored values among the items just added. Each
 * non-spontaneous showing rebuilds the hash-type list from the default types plus the newer rows
 * enabled in settings. Save stores every choice back into settings and closes as accepted only
 * when a path is present. The getters read the controls directly for the caller.
 */
#include "gui/dialogs/formsavelog.h"

#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <vector>

#include "core/check/verificationfile.h"
#include "core/engine/digests.h"
#include "core/i18n/messages.h"
#include "core/settings/settings.h"
#include "core/view/listchoice.h"
#include "gui/common/dialoghooks.h"
#include "gui/common/keyboard.h"
#include "gui/common/translator.h"
#include "ui_formsavelog.h"

namespace {

const dorvane::TMessageText sHashTypeAuto("fsavelog", "sHashTypeAuto", "Auto");

// The all-files entry uses "*": on Linux "*.*" would hide names without a dot.
const QString kSaveDialogFilter = QStringLiteral(
    "Any files (*);;Simple file verification (*.sfv);;MD5 sum files (*.md5sum);;SHA1 sum files (*.sha1sum)");

// Collects every item's integer data in order, so a whole list can be compared for equality or
// searched with ComboIndexOfData.
std::vector<int> ItemData(const QComboBox* combo) {
    std::vector<int> data;
    for (int i = 0; i < combo->count(); ++i)
        data.push_back(combo->itemData(i).toInt());
    return data;
}

} // namespace

TFormSaveLog::TFormSaveLog(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TFormSaveLog>()) {
    ui->setupUi(this);
    TranslateForm(this, "TFormSaveLog");
    AssignWindowMnemonics(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    ui->BitBtn_Save->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    ui->BitBtn_Cancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    ui->SpeedButton_Browse->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    ui->SpeedButton_Browse->setToolButtonStyle(Qt::ToolButtonIconOnly);

    connect(ui->SpeedButton_Browse, &QToolButton::clicked, this, &TFormSaveLog::SpeedButton_BrowseClick);
    connect(ui->BitBtn_Save, &QPushButton::clicked, this, &TFormSaveLog::BitBtn_SaveClick);
    connect(ui->BitBtn_Cancel, &QPushButton::clicked, this, &QDialog::reject);

    // FillChoices must come first: LoadFromSettings maps the stored values onto items that already
    // exist.
    FillChoices();
    LoadFromSettings();
}

TFormSaveLog::~TFormSaveLog() = default;

void TFormSaveLog::FillChoices() {
    ui->ComboBox_FileFormat->clear();
    for (int format : {dorvane::vfSFV, dorvane::vfSUM})
        ui->ComboBox_FileFormat->addItem(
            QString::fromStdString(dorvane::VerificationFormatDescription(format)), format);
    FillHashTypes();
}

void TFormSaveLog::FillHashTypes() {
    // "Auto", the ten classic types, then the newer ones the main window shows rows for.
    const dorvane::THashTypes offered(dorvane::DefaultHashTypes().mask() |
                                      dorvane::Settings().NewerHashRows.mask());
    // Types are added in ordinal order after "Auto", so the same offered set always gives the same
    // list, which is what lets the equality check below skip the rebuild.
    std::vector<int> wanted{dorvane::htNone};
    for (int type = dorvane::htFirst; type <= dorvane::htLast; ++type)
        if (offered.contains(static_cast<dorvane::THashType>(type)))
            wanted.push_back(type);
    // Leaving an unchanged list alone keeps the current selection without having to clear and
    // refill the list on every showing.
    if (ItemData(ui->ComboBox_HashType) == wanted)
        return;
    // The choice stays where it is still offered; otherwise "Auto".
    const int chosen = GetHashType();
    ui->ComboBox_HashType->clear();
    for (int type : wanted)
        ui->ComboBox_HashType->addItem(QString::fromStdString(type == dorvane::htNone
                                                                  ? sHashTypeAuto.text()
                                                                  : dorvane::HashTypeToName(type)),
                                       type);
    ui->ComboBox_HashType->setCurrentIndex(dorvane::ComboIndexOfData(wanted, chosen));
}

void TFormSaveLog::showEvent(QShowEvent* event) {
    // The newer rows may have changed since the last showing.
    if (!event->spontaneous())
        FillHashTypes();
    QDialog::showEvent(event);
}

void TFormSaveLog::LoadFromSettings() {
    const dorvane::TSettings& settings = dorvane::Settings();
    const int formatIndex =
        dorvane::ComboIndexOfData(ItemData(ui->ComboBox_FileFormat), settings.SaveLogVerifyFormat);
    // Only an index inside the list is applied; otherwise the format that was selected when the
    // items were added stays.
    if (formatIndex < ui->ComboBox_FileFormat->count())
        ui->ComboBox_FileFormat->setCurrentIndex(formatIndex);
    ui->ComboBox_HashType->setCurrentIndex(
        dorvane::ComboIndexOfData(ItemData(ui->ComboBox_HashType), settings.SaveLogHashType));
    ui->Edit_TargetPath->setText(QString::fromStdString(settings.SaveLogFileName));
    // A stored full-path flag wins over the relative one if both are true; with neither set, names
    // are written without folders.
    if (settings.SaveLogUseFullPath)
        ui->RadioButton_UseFilePath->setChecked(true);
    else if (settings.SaveLogUseRelativePath)
        ui->RadioButton_UseRelativePath->setChecked(true);
    else
        ui->RadioButton_UseFileNameOnly->setChecked(true);
}

void TFormSaveLog::StoreToSettings() {
    dorvane::TSettings& settings = dorvane::Settings();
    settings.SaveLogFileName = GetTargetPath().toStdString();
    settings.SaveLogVerifyFormat = GetVerificationFormat();
    settings.SaveLogHashType = GetHashType();
    settings.SaveLogUseFullPath = GetUseFullPath();
    settings.SaveLogUseRelativePath = GetUseRelativePath();
}

int TFormSaveLog::GetHashType() const {
    // currentIndex is -1 when the list is empty or nothing is chosen, and that case reads as
    // htNone, the same as "Auto".
    const int index = ui->ComboBox_HashType->currentIndex();
    return index < 0 ? dorvane::htNone : ui->ComboBox_HashType->itemData(index).toInt();
}

int TFormSaveLog::GetVerificationFormat() const {
    const int index = ui->ComboBox_FileFormat->currentIndex();
    // With no selection this yields vfNone rather than reading item data at index -1.
    return index < 0 ? dorvane::vfNone : ui->ComboBox_FileFormat->itemData(index).toInt();
}

bool TFormSaveLog::GetUseFullPath() const {
    return ui->RadioButton_UseFilePath->isChecked();
}

bool TFormSaveLog::GetUseRelativePath() const {
    return ui->RadioButton_UseRelativePath->isChecked();
}

QString TFormSaveLog::GetTargetPath() const {
    return ui->Edit_TargetPath->text();
}

void TFormSaveLog::SpeedButton_BrowseClick() {
    // Nothing of the edit box goes to the file dialog; a confirmed name is taken as typed.
    // Without a title of its own the file dialog shows the desktop's usual one.
    const QString title = TranslateWindowText("TFormSaveLog", "SaveDialog", "TITLE", QString());
    const QString fileName = GetSaveFileName(this, title, kSaveDialogFilter);
    // An empty result from the file dialog leaves the current path in place.
    if (!fileName.isEmpty())
        ui->Edit_TargetPath->setText(fileName);
}

void TFormSaveLog::BitBtn_SaveClick() {
    // An empty path closes the dialog as cancelled, yet the choices are kept.
    const bool hasPath = !ui->Edit_TargetPath->text().isEmpty();
    // The settings are written before done(), so they already hold the new choices when the dialog
    // closes.
    StoreToSettings();
    done(hasPath ? QDialog::Accepted : QDialog::Rejected);
}
