#pragma once
// Settings: check boxes editing persisted options; reloaded on every
// showing, stored and applied at once on Save.

#include <QDialog>
#include <array>
#include <memory>

#include "core/engine/digests.h"

class QCheckBox;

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
    void CreateHashRowBoxes();

    std::unique_ptr<Ui::TFormSettings> ui;
    /// One box per newer type (after the ten classic ones): whether the main window shows its row.
    std::array<QCheckBox*, dorvane::htLast + 1> m_hashRowBoxes{};
};
