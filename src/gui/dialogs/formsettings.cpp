#include "gui/dialogs/formsettings.h"

#include <QShowEvent>
#include <QStyle>

#include "core/settings/settings.h"
#include "gui/common/keyboard.h"
#include "gui/common/translator.h"
#include "ui_formsettings.h"

TFormSettings::TFormSettings(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TFormSettings>()) {
    ui->setupUi(this);
    TranslateForm(this, "TFormSettings");
    AssignWindowMnemonics(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Fixed dialog border, at least as wide as the design.
    ui->GroupBox_Main->setMinimumWidth(345 - layout()->contentsMargins().left() -
                                       layout()->contentsMargins().right());
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    ui->BB_Save->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    ui->BB_Cancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    connect(ui->BB_Save, &QPushButton::clicked, this, &TFormSettings::BB_SaveClick);
    connect(ui->BB_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

TFormSettings::~TFormSettings() = default;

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
}

void TFormSettings::BB_SaveClick() {
    SaveSettings();
    emit SettingsApplied();
    accept();
}
