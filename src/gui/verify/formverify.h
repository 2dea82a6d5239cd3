#pragma once
// Verify Checksums: the lines of the check files being checked, one row each
// with its status, name, algorithm and the expected and computed digests; a
// summary, the progress, Skip and Cancel, a filter to the problems, and the
// copy of rows in the form dorvane-cli -c prints them.
//
// The window only shows a check: whoever runs it owns the plan, tells the
// window about it through the slots below and answers its signals.

#include <QTimer>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "core/check/checkplan.h"
#include "core/engine/digests.h"

class TVerifyModel;

namespace Ui {
class TFormVerify;
}

class TFormVerify : public QWidget {
    Q_OBJECT
public:
    explicit TFormVerify(QWidget* parent = nullptr);
    ~TFormVerify() override;

    /// The selected rows (all shown rows when none is selected) as "NAME: RESULT" lines, each
    /// ending in a line feed; lines still waiting have no result and are left out.
    QString ExportText();
    /// Shows the results noted so far. Done by itself at most about 30 times a second while
    /// results arrive, and before every copy.
    void FlushRows();
    TVerifyModel* Model() const { return m_model; }
    bool Running() const { return m_running; }
    /// The Algorithm choice for the checks opened from now on: the one type untagged lines are
    /// taken for, or none (any type of their length).
    dorvane::THashTypes AllowedHashTypes() const;
    /// "List unlisted files", for the checks opened from now on.
    bool ListUnlisted() const;

public slots:
    /// Shows a new check: every line of plan waiting (nullptr: an empty window); clears the
    /// messages; Skip and Cancel are enabled until CheckFinished. The plan stays with the caller
    /// and must stay alive, its lines unchanged, until the next BeginCheck.
    void BeginCheck(const dorvane::TCheckPlan* plan);
    /// Adds a line above the table: a check file that cannot be used at all, or lines of one
    /// that could not be read.
    void ShowCheckFileError(const QString& message);
    /// The file of this item (an index into plan->Items()) is being read now.
    void SetCurrentItem(size_t item);
    /// How far the check has come, 0 to 1 (by the bytes of its files read).
    void SetProgress(double fraction);
    /// The plan holds the outcome of every line of this item now.
    void ItemChecked(size_t item);
    /// The plan holds new outcomes for lines first..last (indexes into plan->Entries()).
    void EntriesChanged(size_t first, size_t last);
    /// The check has ended (every item done, or cancelled): lines still waiting read "Not
    /// checked", Skip and Cancel are disabled.
    void CheckFinished(bool cancelled = false);
    /// The check shown (after BeginCheck) is one that ended before: shown as CheckFinished shows it.
    void ShowEnded(bool cancelled);
    /// With DORVANE_REPORT_FINISHED set, prints the summary of a check that ended on standard
    /// output, for scripts that drive the program from outside.
    void ReportCheckEnded(const dorvane::TCheckPlan& plan) const;
    /// The checks of the session, as the Check list names them, and the one shown; the waiting
    /// ones are also told below the table.
    void SetCheckList(const QStringList& titles, int shown, const QStringList& waiting = {});
    /// Skip and Cancel: enabled while a check runs or waits.
    void SetCommandsEnabled(bool enabled);
    /// Digests in upper or lower case; BeginCheck starts from the UpperCaseHash setting.
    void ApplyHashCase(bool upperCase);
    /// Asks for check files with the file dialog; chosen ones are asked to be checked.
    void OpenCheckFiles();

signals:
    /// Check files dropped on the window or chosen with Open, as the file system spells them.
    void CheckFilesRequested(const std::vector<std::string>& checkFiles);
    void SkipRequested();
    void CancelRequested();
    /// The user chose another check of the list to see.
    void CheckChosen(int index);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void TB_CopyToClipboardClick();
    void CB_ProblemsOnlyClick(bool checked);
    void ListViewKeyUp(int key, Qt::KeyboardModifiers modifiers);
    void scheduleFlush();
    void showProgress();
    void showCurrentFile();

    std::unique_ptr<Ui::TFormVerify> ui;
    TVerifyModel* m_model = nullptr;
    const dorvane::TCheckPlan* m_plan = nullptr;
    QTimer m_flushTimer;
    bool m_running = false;
    size_t m_currentItem = dorvane::TCheckPlan::npos;
    double m_progress = 0;
    QString m_currentFile; // what the current file label says, before eliding
    bool m_placedOnce = false;
};
