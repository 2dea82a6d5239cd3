#pragma once
// The result panel of the main window: the path box with the intro banners
// over it, the file information and one hash row per type (check box, digest
// box, copy, compare and select buttons). Works on the controls the window's
// layout created.

#include <QList>
#include <QObject>
#include <QString>
#include <array>
#include <string>

#include "core/base/functions.h"
#include "core/engine/digests.h"
#include "core/engine/hashrecords.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;
class QWidget;

/// The controls of one hash row.
struct THashRow {
    QLineEdit* Edit = nullptr;
    QCheckBox* CheckBox = nullptr;
    QToolButton* CopyButton = nullptr;
    QToolButton* CompareButton = nullptr;
    QToolButton* SelectButton = nullptr;
};

/// The controls of the result panel, as the window's layout made them. The hash rows are found
/// in Panel_Hashes by their names (EditCRC32, CheckBoxCRC32, SB_CopyCRC32, ...).
struct TResultWidgets {
    QLineEdit* EditFile = nullptr;
    QWidget* Panel_Intro = nullptr;
    QLabel* Panel_DragAndDrop = nullptr;
    QLabel* Panel_HoldControl = nullptr;
    QLabel* LabelFileSize = nullptr;
    QLabel* LabelAttributes = nullptr;
    QLabel* LabelFileTimeCreated = nullptr;
    QLabel* LabelFileTimeModified = nullptr;
    QLineEdit* EditFileSize = nullptr;
    QLineEdit* EditAttributes = nullptr;
    QLineEdit* EditFileTimeCreated = nullptr;
    QLineEdit* EditFileTimeModified = nullptr;
    QWidget* Panel_Hashes = nullptr;
    QAction* ActionSelectAll = nullptr;
    QAction* ActionSelectNone = nullptr;
};

class TResultPanel : public QObject {
    Q_OBJECT
public:
    /// Builds the rows from the controls in Panel_Hashes, gives them their pictures,
    /// font and menu, and ends the copy and compare hints with the type's name.
    explicit TResultPanel(const TResultWidgets& widgets);

    /// Hides the intro banners for good (the first path was added).
    void HideIntroPanels();

    const THashRow& HashRow(int type) const { return m_hashRows[static_cast<size_t>(type)]; }

    dorvane::THashTypes GetSelectedHashTypes() const;
    void SetSelectedHashTypes(dorvane::THashTypes types);
    void SelectAllHashTypes(bool on);

    /// Empties the path box, the file information and every digest box.
    void ClearDisplay();
    /// Empties the file information and every digest box; the path box keeps its text.
    void ClearResults();
    /// The path of the file whose results are shown (bytes), empty when none is.
    const std::string& ShownPath() const { return m_shownPath; }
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
    /// The panel's controls in reading order, for the window's Tab chain: the path box and its
    /// button, the file information row by row, then each hash row from left to right.
    QList<QWidget*> TabChain() const;
    /// Colours that depend on the palette (the banners' text), chosen again.
    void ApplyPalette();

protected:
    /// In a row that has the focus: Ctrl+C copies its digest, Ctrl+V compares it with the
    /// clipboard, Ctrl+Enter selects only its type.
    bool eventFilter(QObject* watched, QEvent* e) override;

signals:
    /// A hash type's box was ticked or unticked.
    void HashTypesChanged();
    void HashCopyClicked(int type);
    void HashCompareClicked(int type);

private:
    void HandleHashSelectClick(int type);
    /// The row a control belongs to, 0 for none.
    int rowOf(const QObject* control) const;

    const TResultWidgets ui;
    // The ten fixed rows, by type; the newer types have none.
    std::array<THashRow, dorvane::htClassicLast + 1> m_hashRows{};
    std::string m_shownPath; // bytes of the path shown in EditFile
    QString m_shownPathText; // and the text it was shown as
};
