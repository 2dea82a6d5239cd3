#pragma once
// Log Viewer: one row per file of the log with its number, path, size and one
// column per hash type that has occurred; copies rows as tab-separated text.

#include <QWidget>
#include <memory>

#include "core/digests.h"
#include "core/hashrecords.h"

class QTreeWidgetItem;

namespace Ui {
class TFormLogViewer;
}

class TFormLogViewer : public QWidget {
    Q_OBJECT
public:
    explicit TFormLogViewer(QWidget* parent = nullptr);
    ~TFormLogViewer() override;

    /// Appends the file's row and stores its index in record.ViewerIndex.
    void AddFile(dorvane::THashFile& record);
    /// Fills size and digests of the row at record.ViewerIndex.
    void UpdateFile(const dorvane::THashFile& record);
    /// Removes every row; hash columns keep their visibility.
    void ClearRows();
    void ApplyHashCase(bool upperCase);
    /// The selected rows (all when none is selected) as tab-separated lines,
    /// with the header line when the settings ask for it.
    QString ExportText() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateHashColumns();
    void BindToolButtons();
    void TB_CopyToClipboardClick();
    void ListViewKeyUp(int key, Qt::KeyboardModifiers modifiers);
    /// Cell text of a row in a column (0: the number).
    QString CellText(const QTreeWidgetItem* row, int column) const;

    std::unique_ptr<Ui::TFormLogViewer> ui;
    int HashColumns[dorvane::htLast + 1] = {};
    bool m_placedOnce = false;
};
