#pragma once
// The verification window's table over a check plan: one row per check line
// in check-file order, or only the lines that are problems; cell texts are
// computed when a view asks for them, nothing is copied per line.

#include <QAbstractTableModel>
#include <QIcon>
#include <QString>
#include <array>
#include <cstddef>
#include <utility>
#include <vector>

#include "core/check/checkplan.h"
#include "core/check/verifyview.h"

/// Columns "Status", "Name", "Algorithm", "Expected", "Computed". The plan belongs to the
/// caller and must stay alive, with its lines, until another plan (or none) is set; outcomes
/// that change reach the views at the next Flush.
class TVerifyModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int StatusColumn = dorvane::vcStatus;
    static constexpr int NameColumn = dorvane::vcName;
    static constexpr int AlgorithmColumn = dorvane::vcAlgorithm;
    static constexpr int ExpectedColumn = dorvane::vcExpected;
    static constexpr int ComputedColumn = dorvane::vcComputed;
    static constexpr int ColumnCount = dorvane::vcColumnCount;
    /// Of the Expected and Computed cells of a FAILED row: where the two digests differ, as a
    /// QList<int> of character positions; no value in every other cell.
    static constexpr int DifferencesRole = Qt::UserRole + 1;

    explicit TVerifyModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    /// The captions can be changed (translated).
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;

    /// Shows the lines of plan (none for nullptr), all of them or only the problems.
    void SetPlan(const dorvane::TCheckPlan* plan);
    const dorvane::TCheckPlan* Plan() const { return m_plan; }
    /// The status words and the summary pattern (translated by the window).
    void SetTexts(dorvane::TVerifyTexts texts);
    const dorvane::TVerifyTexts& Texts() const { return m_texts; }
    /// Digests in upper or lower case.
    void SetUpperCase(bool upper);
    /// The check has ended: lines still waiting read "Not checked".
    void SetEnded(bool ended);
    /// Only the lines that failed, are missing or could not be read, in check-file order.
    void SetProblemsOnly(bool problemsOnly);
    bool ProblemsOnly() const { return m_problemsOnly; }

    /// The outcomes of lines first..last have changed; shown at the next Flush.
    void NoteEntries(size_t first, size_t last);
    /// Tells the views about the lines noted since the last call: repaints them and, while only
    /// problems are shown, inserts the rows of the new problems. True when anything was noted.
    bool Flush();

    /// The check line a row shows.
    size_t EntryOfRow(int row) const;
    /// The rows of runs ([top, bottom], ascending) as dorvane-cli -c prints their lines.
    QString ResultText(const std::vector<std::pair<int, int>>& runs) const;

private:
    int lineCount() const;
    /// The tip of a FAILED row: both digests whole, their differences marked.
    QString failedTip(size_t entry) const;
    void repaintColumns(int first, int last);
    void insertProblemRows(const std::vector<size_t>& added);
    const std::array<QString, ColumnCount>& cachedRow(int row) const;

    const dorvane::TCheckPlan* m_plan = nullptr;
    dorvane::TVerifyTexts m_texts;
    bool m_upper = false;
    bool m_ended = false;
    bool m_problemsOnly = false;
    std::vector<size_t> m_rows; // the lines shown while only problems are, ascending
    size_t m_noteFirst = dorvane::TCheckPlan::npos, m_noteLast = 0;
    std::array<QString, ColumnCount> m_captions;
    std::array<QIcon, dorvane::csLast + 1> m_icons; // by TCheckStatus
    // The views ask for one cell at a time, row by row: the row last computed is kept.
    mutable int m_cachedRow = -1;
    mutable std::array<QString, ColumnCount> m_cachedCells;
};
