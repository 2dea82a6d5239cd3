/*
 * Builds and runs the Settings dialog. The constructor adds one check box for each hash type after
 * the classic ones and keeps it in m_hashRowBoxes, indexed by type ordinal. It also hooks these
 * boxes into the Tab order and the mnemonics. Each non-spontaneous showing copies the stored
 * settings into the controls. Save copies them back, emits SettingsApplied and closes as accepted;
 * Cancel only rejects and leaves the settings untouched.
 */
#include "gui/dialogs/formsettings.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QShowEvent>
#include <QStyle>

#include "core/i18n/messages.h"
#include "core/settings/settings.h"
#include "gui/common/keyboard.h"
#include "gui/common/translator.h"
#include "ui_formsettings.h"

namespace {

// FormatMessage replaces %s with each box's display name to form its tooltip.
const dorvane::TMessageText sHintHashRow("fsettings", "sHintHashRow",
                                         "Show a %s row in the main window, the log viewer and Save Log");
// The boxes fill rows of four, left to right.
constexpr int kHashRowColumns = 4;

} // namespace

TFormSettings::TFormSettings(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TFormSettings>()) {
    ui->setupUi(this);
    TranslateForm(this, "TFormSettings");
    CreateHashRowBoxes();
    // The hash types' boxes are reached by Tab, as in the main window.
    QList<QWidget*> hashRowBoxes;
    // Slots up to htClassicLast hold no box and stay null, so only the filled ones are passed on.
    for (QCheckBox* box : m_hashRowBoxes)
        if (box)
            hashRowBoxes << box;
    AssignWindowMnemonics(this, hashRowBoxes);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Fixed dialog border, at least as wide as the design.
    ui->GroupBox_Main->setMinimumWidth(345 - layout()->contentsMargins().left() -
                                       layout()->contentsMargins().right());
    // Set after the minimum width so the fixed size takes it into account; from here on the dialog
    // follows its layout's size and cannot be resized by hand.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    ui->BB_Save->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    ui->BB_Cancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    connect(ui->BB_Save, &QPushButton::clicked, this, &TFormSettings::BB_SaveClick);
    connect(ui->BB_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

TFormSettings::~TFormSettings() = default;

void TFormSettings::CreateHashRowBoxes() {
    auto* grid = static_cast<QGridLayout*>(ui->GroupBox_HashRows->layout());
    for (int type = dorvane::htClassicLast + 1; type <= dorvane::htLast; ++type) {
        const auto t = static_cast<dorvane::THashType>(type);
        const QString name = QString::fromStdString(dorvane::HashTypeToName(type));
        auto* box = new QCheckBox(name, ui->GroupBox_HashRows);
        box->setObjectName("CheckBoxShow" + QString::fromStdString(dorvane::HashTypeControlSuffix(t)));
        box->setToolTip(
            QString::fromStdString(dorvane::FormatMessage(sHintHashRow.text(), {name.toStdString()})));
        // The index counts from zero at the first newer type. The sixth newer type, index 5, goes
        // to row 1, column 1.
        const int index = type - dorvane::htClassicLast - 1;
        grid->addWidget(box, index / kHashRowColumns, index % kHashRowColumns);
        // The array is indexed by type ordinal rather than by grid position, so LoadSettings and
        // SaveSettings can walk the same type range.
        m_hashRowBoxes[static_cast<size_t>(type)] = box;
    }
    // Tab walks them in reading order, after the other boxes and before the buttons.
    QWidget* previous = ui->CB_IncludeHeaderInLogViewerExport;
    for (QCheckBox* box : m_hashRowBoxes) {
        if (!box)
            continue;
        setTabOrder(previous, box);
        previous = box;
    }
    // The chain ends at Save, so Tab leaves the last box for the buttons.
    setTabOrder(previous, ui->BB_Save);
}

void TFormSettings::showEvent(QShowEvent* event) {
    // Every showing starts from the stored settings, so a cancelled edit is forgotten.
    if (!event->spontaneous())
        LoadSettings();
    QDialog::showEvent(event);
}

void TFormSettings::LoadSettings() {
    dorvane::TSettings& settings = dorvane::Settings();
    ui->CB_StayOnTop->setChecked(settings.StayOnTop);
    ui->CB_UpperCaseHash->setChecked(settings.UpperCaseHash);
    ui->CB_ShowToolbarCaptions->setChecked(settings.ToolbarCaptions);
    ui->CB_RememberLocationMainWindow->setChecked(settings.MainFormLocation.Remember());
    ui->CB_RememberLocationLogViewer->setChecked(settings.LogViewerLocation.Remember());
    ui->CB_RememberLocationVerify->setChecked(settings.VerifyLocation.Remember());
    ui->CB_IncludeHeaderInLogViewerExport->setChecked(settings.LogViewerIncludeHeaderInExport);
    // Every slot in this range is used without a null check, so CreateHashRowBoxes must already
    // have filled them, as the constructor does.
    for (int type = dorvane::htClassicLast + 1; type <= dorvane::htLast; ++type)
        m_hashRowBoxes[static_cast<size_t>(type)]->setChecked(
            settings.NewerHashRows.contains(static_cast<dorvane::THashType>(type)));
}

void TFormSettings::SaveSettings() {
    dorvane::TSettings& settings = dorvane::Settings();
    settings.StayOnTop = ui->CB_StayOnTop->isChecked();
    settings.UpperCaseHash = ui->CB_UpperCaseHash->isChecked();
    settings.ToolbarCaptions = ui->CB_ShowToolbarCaptions->isChecked();
    settings.MainFormLocation.SetRemember(ui->CB_RememberLocationMainWindow->isChecked());
    settings.LogViewerLocation.SetRemember(ui->CB_RememberLocationLogViewer->isChecked());
    settings.VerifyLocation.SetRemember(ui->CB_RememberLocationVerify->isChecked());
    settings.LogViewerIncludeHeaderInExport = ui->CB_IncludeHeaderInLogViewerExport->isChecked();
    // The set starts empty, so a box that has been unticked drops its type from the stored rows.
    dorvane::THashTypes rows;
    for (int type = dorvane::htClassicLast + 1; type <= dorvane::htLast; ++type)
        if (m_hashRowBoxes[static_cast<size_t>(type)]->isChecked())
            rows.include(static_cast<dorvane::THashType>(type));
    settings.NewerHashRows = rows;
}

void TFormSettings::BB_SaveClick() {
    SaveSettings();
    // Emitted only after saving, so receivers read the new values.
    emit SettingsApplied();
    accept();
}
