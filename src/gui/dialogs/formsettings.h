#pragma once
// Settings: check boxes editing persisted options; reloaded on every
// showing, stored and applied at once on Save.

#include <QDialog>
#include <memory>

namespace Ui {
class TFormSettings;
}

class TFormSettings : public QDialog {
    Q_OBJECT
public:
    explicit TFormSettings(QWidget* parent = nullptr);
    ~TFormSettings() override;

    void LoadSettings();
    void SaveSettings();

signals:
    /// Save stored the settings: they are to be applied at once (ApplySettings(false)).
    void SettingsApplied();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BB_SaveClick();

    std::unique_ptr<Ui::TFormSettings> ui;
};
