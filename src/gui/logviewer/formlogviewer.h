#pragma once
// Log Viewer: one row per file of the log with its number, path, size and one
// column per hash type that has occurred; copies rows as tab-separated text.

#include <QTimer>
#include <QWidget>
#include <memory>

#include "core/engine/digests.h"
#include "core/engine/hashrecords.h"

class QAction;
class QTableView;
class TLogViewerModel;

namespace Ui {
class TFormLogViewer;
}

class TFormLogViewer : public QWidget {
    Q_OBJECT
public:
    explicit TFormLogViewer(QWidget* parent = nullptr);
    ~TFormLogViewer() override;

    /// Appends the file's row and stores its index in record.ViewerIndex. The
    /// record must stay alive until the rows are cleared (the log keeps it).
    void AddFile(dorvane::THashFile& record);
    /// Fills size and digests of the row at record.ViewerIndex.
    void UpdateFile(const dorvane::THashFile& record);
    /// Removes every row; hash columns keep their visibility.
    void ClearRows();
    void ApplyHashCase(bool upperCase);
    /// The selected rows (all when none is selected) as tab-separated lines,
    /// with the header line when the settings ask for it.
    QString ExportText();
    /// Shows the rows added and updated so far. Done by itself at most about
    /// 30 times a second while files arrive, and before every export.
    void FlushRows();
    TLogViewerModel* Model() const { return m_model; }
    /// The main window's Clear Log and Save Log commands for the tool bar.
    void SetLogActions(QAction* clearLog, QAction* saveLog);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// The file column takes the width the other visible columns leave, at least its design's.
    void fitFileColumn();
    void CreateHashColumns();
    void BindToolButtons();
    void TB_CopyToClipboardClick();
    void ListViewKeyUp(int key, Qt::KeyboardModifiers modifiers);
    void scheduleFlush();
    void fitNumberColumn();

    std::unique_ptr<Ui::TFormLogViewer> ui;
    TLogViewerModel* m_model = nullptr;
    int HashColumns[dorvane::htLast + 1] = {};
    dorvane::THashTypes m_shownTypes; // hash columns made visible
    QTimer m_flushTimer;
    int m_numberDigits = 0; // digits the "#" column is sized for
    bool m_placedOnce = false;
};
