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
class QMenu;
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

/// The controls of the result panel, as the window's layout made them. The rows of the ten
/// classic types are found in Panel_Hashes by their names (EditCRC32, CheckBoxCRC32,
/// SB_CopyCRC32, ...); the panel adds those of the newer types below them, named the same way
/// (EditBLAKE3, ...), and puts Panel_Hashes into an area that scrolls when the window is too
/// small for every row.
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
    /// Builds the rows from the controls in Panel_Hashes and adds the hidden rows of the newer
    /// types, gives them their pictures, font and menu, and ends the copy and compare hints with
    /// the type's name.
    explicit TResultPanel(const TResultWidgets& widgets);

    /// Hides the intro banners for good (the first path was added).
    void HideIntroPanels();

    /// The row of any type 1..26; the rows of newer types not shown exist hidden.
    const THashRow& HashRow(int type) const { return m_hashRows[static_cast<size_t>(type)]; }
    /// Shows the rows of these newer types under the ten and hides the others; a row that
    /// appears is ticked. False when nothing changed.
    bool ShowNewerRows(dorvane::THashTypes newer);
    /// The types whose rows are shown: the ten classic ones and the newer ones shown.
    dorvane::THashTypes ShownTypes() const;
    /// The scrolling area that holds the rows.
    QWidget* RowsArea() const { return m_rowsArea; }

    /// The ticked types among the rows shown.
    dorvane::THashTypes GetSelectedHashTypes() const;
    /// Ticks exactly the rows shown of these types.
    void SetSelectedHashTypes(dorvane::THashTypes types);
    /// Ticks or unticks every row shown.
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
    /// Fills one row as soon as its digest is ready (a type without a row shows nothing).
    void ShowHash(dorvane::THashType type, const std::string& digest);
    /// How far a row still computing has come, shown in its empty box.
    void ShowHashProgress(dorvane::THashType type, int percent);
    void RecaseHashes(bool upper);
    /// The shown digests of the ticked types.
    void CollectHashes(dorvane::THashList& target) const;
    /// Puts the row's digest on the clipboard; an empty box copies nothing.
    void CopyHash(int type);
    /// The text of "Export file info to clipboard"; the exact size is currentInfo's.
    QString FileExportText(const dorvane::TFileInfo& currentInfo) const;
    /// The panel's controls in reading order, for the window's Tab chain: the path box and its
    /// button, the file information row by row, then each hash row from left to right (the
    /// hidden rows too, which Tab passes by).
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
    /// Makes the hidden row of a newer type, like the ten of the layout.
    void addNewerRow(int type, const QString& copyHint, const QString& compareHint);
    void setUpRow(int type, QMenu* hashTypesMenu);

    const TResultWidgets ui;
    // Every row, by type: the ten of the layout and the newer ones made here.
    std::array<THashRow, dorvane::htLast + 1> m_hashRows{};
    dorvane::THashTypes m_newerShown; // the newer types whose rows are shown
    QWidget* m_rowsArea = nullptr;
    std::string m_shownPath; // bytes of the path shown in EditFile
    QString m_shownPathText; // and the text it was shown as
};
