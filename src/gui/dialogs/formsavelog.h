#pragma once
// Save Log: the format, hash type, name form and target path with which the
// log is written as a verification file. Shown modally by the main window.

#include <QDialog>
#include <memory>

namespace Ui {
class TFormSaveLog;
}

class TFormSaveLog : public QDialog {
    Q_OBJECT
public:
    explicit TFormSaveLog(QWidget* parent = nullptr);
    ~TFormSaveLog() override;

    /// Hash type ordinal; 0 for "Auto" or no selection.
    int GetHashType() const;
    /// TVerificationFormat; vfNone when nothing is selected.
    int GetVerificationFormat() const;
    bool GetUseFullPath() const;
    /// Names relative to the folder of the target file.
    bool GetUseRelativePath() const;
    /// The target path exactly as typed.
    QString GetTargetPath() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FillChoices();
    /// "Auto" and the types of the rows the main window shows, keeping the choice where it can.
    void FillHashTypes();
    void LoadFromSettings();
    void StoreToSettings();
    void SpeedButton_BrowseClick();
    void BitBtn_SaveClick();

    std::unique_ptr<Ui::TFormSaveLog> ui;
};
