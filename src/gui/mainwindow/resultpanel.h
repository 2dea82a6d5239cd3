#pragma once
// The result panel of the main window: the path box with the intro banners
// over it, the file information and one hash row per type (check box, digest
// box, copy, compare and select buttons). Works on the controls the window's
// layout created.

#include <QObject>
#include <QString>
#include <array>
#include <string>

#include "core/base/functions.h"
#include "core/engine/digests.h"
#include "core/engine/hashrecords.h"

class QCheckBox;
class QLineEdit;
class QToolButton;
class QWidget;

namespace Ui {
class TFormMain;
}

/// The controls of one hash row.
struct THashRow {
    QLineEdit* Edit = nullptr;
    QCheckBox* CheckBox = nullptr;
    QToolButton* CopyButton = nullptr;
    QToolButton* CompareButton = nullptr;
    QToolButton* SelectButton = nullptr;
};

class TResultPanel : public QObject {
    Q_OBJECT
public:
    /// Builds the rows from the controls of form, gives them their pictures,
    /// font and menu, and ends the copy and compare hints with the type's name.
    TResultPanel(QWidget* form, Ui::TFormMain& ui);

    /// Hides the intro banners for good (the first path was added).
    void HideIntroPanels();

    const THashRow& HashRow(int type) const { return m_hashRows[static_cast<size_t>(type)]; }

    dorvane::THashTypes GetSelectedHashTypes() const;
    void SetSelectedHashTypes(dorvane::THashTypes types);
    void SelectAllHashTypes(bool on);

    /// Empties the path box, the file information and every digest box.
    void ClearDisplay();
    /// Shows the path of the file being hashed in the path box.
    void ShowPath(const std::string& path);
    /// The path in the path box as bytes: the shown file's own name while the
    /// box still shows it (a name that is not valid UTF-8 is shown altered).
    std::string TypedPath() const;
    void ShowFileInfo(const dorvane::TFileInfo& info);
    void ShowHashes(const dorvane::THashList& hashes);
    void RecaseHashes(bool upper);
    /// The shown digests of the ticked types.
    void CollectHashes(dorvane::THashList& target) const;
    /// Puts the row's digest on the clipboard; an empty box copies nothing.
    void CopyHash(int type);
    /// The text of "Export file info to clipboard"; the exact size is currentInfo's.
    QString FileExportText(const dorvane::TFileInfo& currentInfo) const;

signals:
    /// A hash type's box was ticked or unticked.
    void HashTypesChanged();
    void HashCopyClicked(int type);
    void HashCompareClicked(int type);

private:
    void HandleHashSelectClick(int type);

    Ui::TFormMain& ui;
    std::array<THashRow, dorvane::htLast + 1> m_hashRows{};
    std::string m_shownPath; // bytes of the path shown in EditFile
    QString m_shownPathText; // and the text it was shown as
};
