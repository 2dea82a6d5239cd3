/*
 * Presents a check plan that it reads but does not own as a five-column table, with one row per
 * plan entry or, when the problems filter is on, one row per entry listed in m_rows. Display text
 * comes from VerifyRowCells and is cached for one row at a time, so every change that alters text
 * must drop that cache. Result updates arrive through NoteEntries, which widens a single pending
 * span of entries. Flush turns that span into one dataChanged, or, under the filter, inserts newly
 * found problem rows in runs and resets when a shown row is no longer a problem. The binary
 * searches in Flush and insertProblemRows rely on m_rows being in ascending entry order.
 */
#include "gui/verify/verifymodel.h"

#include <algorithm>
#include <string>

#include "gui/common/icons.h"

using namespace dorvane;

namespace {

// Problems of one flush are inserted as runs of rows; past this many runs the rows are
// laid out anew instead (results that arrive far out of line order).
constexpr size_t kMaxInsertRuns = 16;

} // namespace

// The captions start in English until setHeaderData replaces them. There is one icon per status
// value from csWaiting to csLast, and DecorationRole indexes it by the outcome's status.
TVerifyModel::TVerifyModel(QObject* parent)
    : QAbstractTableModel(parent), m_captions{QStringLiteral("Status"), QStringLiteral("Name"),
                                              QStringLiteral("Algorithm"), QStringLiteral("Expected"),
                                              QStringLiteral("Computed")} {
    for (int status = csWaiting; status <= csLast; ++status)
        m_icons[static_cast<size_t>(status)] = CheckStatusIcon(status);
}

int TVerifyModel::lineCount() const {
    // With no plan the table has no lines, so rowCount and repaintColumns see 0.
    return m_plan ? static_cast<int>(m_plan->Entries().size()) : 0;
}

int TVerifyModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid())
        return 0;
    return m_problemsOnly ? static_cast<int>(m_rows.size()) : lineCount();
}

int TVerifyModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

size_t TVerifyModel::EntryOfRow(int row) const {
    // This does no bounds check. data checks the row against rowCount before calling it, and
    // ResultText clamps its rows to rowCount.
    return m_problemsOnly ? m_rows[static_cast<size_t>(row)] : static_cast<size_t>(row);
}

QVariant TVerifyModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !m_plan || index.row() >= rowCount() || index.column() >= ColumnCount)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        // All five columns of a row are built together, so painting the other cells of the same
        // row reuses them.
        return cachedRow(index.row())[static_cast<size_t>(index.column())];
    case Qt::DecorationRole:
        if (index.column() == StatusColumn)
            return m_icons[static_cast<size_t>(m_plan->Outcome(EntryOfRow(index.row())).Status)];
        break;
    case Qt::ToolTipRole: {
        // The file read for the line, a reason in full however narrow its column, and both
        // digests of a line that failed, whole, with what differs marked.
        const size_t entry = EntryOfRow(index.row());
        if (index.column() == NameColumn)
            return QString::fromStdString(m_plan->Entries()[entry].Path);
        const TCheckStatus status = m_plan->Outcome(entry).Status;
        // A reason can only be shown in the Computed column's tip. A failed line gets the digest
        // tip on every column except Name.
        if (index.column() == ComputedColumn && status == csError)
            return QString::fromStdString(m_plan->Outcome(entry).Reason);
        if (status == csFailed)
            return failedTip(entry);
        break;
    }
    case DifferencesRole: {
        if (index.column() != ExpectedColumn && index.column() != ComputedColumn)
            break;
        const size_t entry = EntryOfRow(index.row());
        const TCheckOutcome outcome = m_plan->Outcome(entry);
        // Only failed lines carry differing positions. The delegate draws cells without this role
        // as usual.
        if (outcome.Status != csFailed)
            break;
        QList<int> positions;
        for (size_t at : DigestDifferences(m_plan->Entries()[entry].Digest, outcome.Computed))
            positions << static_cast<int>(at);
        return QVariant::fromValue(positions);
    }
    default:
        break;
    }
    return {};
}

// Builds the tip text as HTML. The pre white-space keeps each digest on one line, however long.
QString TVerifyModel::failedTip(size_t entry) const {
    const std::string& expected = m_plan->Entries()[entry].Digest;
    const std::string computed = m_plan->Outcome(entry).Computed;
    const std::vector<size_t> differences = DigestDifferences(expected, computed);
    // The differing characters bold and underlined: no colour that a tip's palette could hide.
    auto marked = [&](const std::string& digest) {
        const QString text = QString::fromStdString(CaseHashText(digest, m_upper));
        QString html;
        size_t next = 0;
        // next moves forward only when it matches the current position, so the positions are
        // consumed in ascending order. For example, with differences {2, 5}, "abcdef" marks c and
        // f. Each character is escaped on its own so that no markup splits an entity.
        for (qsizetype i = 0; i < text.size(); ++i) {
            const bool differs = next < differences.size() && differences[next] == static_cast<size_t>(i);
            if (differs)
                ++next;
            const QString c = QString(text[i]).toHtmlEscaped();
            html += differs ? "<b><u>" + c + "</u></b>" : c;
        }
        return "<tt>" + html + "</tt>";
    };
    // A digest of a length several algorithms share names every one tried: the column may be narrow.
    const THashTypes tried = m_plan->Entries()[entry].Candidates;
    // The algorithm line appears only when more than one type was tried, because the Algorithm
    // column alone may not say which one.
    const QString algorithms =
        HashTypeCount(tried) > 1 ? m_captions[AlgorithmColumn].toHtmlEscaped() + ": " +
                                       QString::fromStdString(HashTypesToText(tried)).toHtmlEscaped() + "<br>"
                                 : QString();
    return "<p style='white-space:pre'>" + algorithms + m_captions[ExpectedColumn].toHtmlEscaped() + ": " +
           marked(expected) + "<br>" + m_captions[ComputedColumn].toHtmlEscaped() + ": " + marked(computed) +
           "</p>";
}

QVariant TVerifyModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return m_captions[static_cast<size_t>(section)];
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    return {};
}

bool TVerifyModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) {
    // Only Edit and Display roles are accepted. The signal lets the header view pick up the new
    // caption at once.
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount ||
        (role != Qt::EditRole && role != Qt::DisplayRole))
        return false;
    m_captions[static_cast<size_t>(section)] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

void TVerifyModel::SetPlan(const TCheckPlan* plan) {
    beginResetModel();
    m_plan = plan;
    m_ended = false;
    m_rows.clear();
    // The problem rows are built only when the filter is on. Otherwise m_rows stays empty and rows
    // map straight to entries.
    if (m_plan && m_problemsOnly)
        m_rows = ProblemEntries(*m_plan);
    // npos in m_noteFirst marks "nothing noted", so a new plan starts with no pending update from
    // the old one.
    m_noteFirst = TCheckPlan::npos;
    m_noteLast = 0;
    m_cachedRow = -1;
    endResetModel();
}

void TVerifyModel::SetTexts(TVerifyTexts texts) {
    m_texts = std::move(texts);
    // The texts appear in several columns, so every column is repainted.
    repaintColumns(StatusColumn, ColumnCount - 1);
}

void TVerifyModel::SetUpperCase(bool upper) {
    if (upper == m_upper)
        return;
    m_upper = upper;
    // Case changes only the digest text, so only the two digest columns are repainted.
    repaintColumns(ExpectedColumn, ComputedColumn);
}

void TVerifyModel::SetEnded(bool ended) {
    if (ended == m_ended)
        return;
    m_ended = ended;
    repaintColumns(StatusColumn, StatusColumn);
}

void TVerifyModel::repaintColumns(int first, int last) {
    // The cache is dropped even with no rows. dataChanged is sent only when rows exist, because
    // with none, index(rowCount() - 1, …) would be invalid.
    m_cachedRow = -1;
    if (rowCount() > 0)
        emit dataChanged(index(0, first), index(rowCount() - 1, last), {Qt::DisplayRole});
}

void TVerifyModel::SetProblemsOnly(bool problemsOnly) {
    if (problemsOnly == m_problemsOnly)
        return;
    beginResetModel();
    m_problemsOnly = problemsOnly;
    // Kept only while in use: 100,000 lines would hold 800 kB for nothing.
    std::vector<size_t>().swap(m_rows);
    if (m_plan && m_problemsOnly)
        m_rows = ProblemEntries(*m_plan);
    m_cachedRow = -1;
    endResetModel();
}

void TVerifyModel::NoteEntries(size_t first, size_t last) {
    // An inverted range, or one starting past the last entry, is ignored. An end past the last
    // entry is clamped. For example, with 10 entries, NoteEntries(8, 20) notes 8..9, and a later
    // NoteEntries(2, 3) widens that to 2..9.
    if (!m_plan || first > last || first >= m_plan->Entries().size())
        return;
    last = std::min(last, m_plan->Entries().size() - 1);
    if (m_noteFirst == TCheckPlan::npos) {
        m_noteFirst = first;
        m_noteLast = last;
    } else {
        m_noteFirst = std::min(m_noteFirst, first);
        m_noteLast = std::max(m_noteLast, last);
    }
}

bool TVerifyModel::Flush() {
    if (!m_plan || m_noteFirst == TCheckPlan::npos)
        return false;
    // The span is taken and cleared before any signal, so a note made while views react starts a
    // new span.
    const size_t first = m_noteFirst, last = m_noteLast;
    m_noteFirst = TCheckPlan::npos;
    m_noteLast = 0;
    m_cachedRow = -1;
    const QList<int> roles = {Qt::DisplayRole, Qt::DecorationRole, Qt::ToolTipRole, DifferencesRole};
    // Without the filter, rows are entries, so the whole span becomes one dataChanged over every
    // column and role that a result can change.
    if (!m_problemsOnly) {
        emit dataChanged(index(static_cast<int>(first), 0), index(static_cast<int>(last), ColumnCount - 1),
                         roles);
        return true;
    }
    // This finds the rows of m_rows whose entries lie in first..last. It is computed again after
    // the insertion, because inserting moves the rows and invalidates these iterators.
    auto shown = [&] {
        return std::make_pair(std::lower_bound(m_rows.begin(), m_rows.end(), first),
                              std::upper_bound(m_rows.begin(), m_rows.end(), last));
    };
    // A line shown as a problem that is none any more (results set again): the rows anew.
    auto [low, high] = shown();
    if (std::any_of(low, high,
                    [&](size_t entry) { return !IsCheckProblem(m_plan->Outcome(entry).Status); })) {
        beginResetModel();
        m_rows = ProblemEntries(*m_plan);
        endResetModel();
        return true;
    }
    std::vector<size_t> added;
    // These are the problems in the span that are not yet shown. For example, with m_rows {2, 9},
    // a span of 3..8 and problems 4 and 5, both are added, m_rows becomes {2, 4, 5, 9}, and rows 1
    // to 2 are repainted.
    for (size_t entry : ProblemEntries(*m_plan, first, last))
        if (!std::binary_search(low, high, entry))
            added.push_back(entry);
    insertProblemRows(added);
    std::tie(low, high) = shown();
    if (low != high)
        emit dataChanged(index(static_cast<int>(low - m_rows.begin()), 0),
                         index(static_cast<int>(high - m_rows.begin()) - 1, ColumnCount - 1), roles);
    return true;
}

void TVerifyModel::insertProblemRows(const std::vector<size_t>& added) {
    if (added.empty())
        return;
    // Runs of new lines that go in at one place, found before anything moves.
    struct TRun {
        // begin and end index into added, and at is the row in m_rows before which that run goes.
        size_t begin, end, at;
    };
    std::vector<TRun> runs;
    // Every run's place is found in the unchanged m_rows, and added[j] < m_rows[at] keeps j in the
    // same gap. For example, with m_rows {2, 9} and added {4, 5, 12}, this gives a run {4, 5} at
    // row 1 and a run {12} at row 2, the end.
    for (size_t i = 0; i < added.size();) {
        const size_t at =
            static_cast<size_t>(std::lower_bound(m_rows.begin(), m_rows.end(), added[i]) - m_rows.begin());
        size_t j = i + 1;
        while (j < added.size() && (at == m_rows.size() || added[j] < m_rows[at]))
            ++j;
        runs.push_back({i, j, at});
        i = j;
    }
    // Beyond the run limit, one merge and reset replaces many separate insert signals. The merge
    // keeps m_rows in ascending order when both inputs are.
    if (runs.size() > kMaxInsertRuns) {
        beginResetModel();
        std::vector<size_t> merged;
        merged.reserve(m_rows.size() + added.size());
        std::merge(m_rows.begin(), m_rows.end(), added.begin(), added.end(), std::back_inserter(merged));
        m_rows.swap(merged);
        endResetModel();
        return;
    }
    size_t shift = 0;
    for (const TRun& run : runs) {
        const size_t count = run.end - run.begin;
        // Earlier runs have already pushed this place down by shift rows. In the example above, 12
        // goes in at 2 + 2 = 4, giving {2, 4, 5, 9, 12}.
        const int row = static_cast<int>(run.at + shift);
        beginInsertRows(QModelIndex(), row, row + static_cast<int>(count) - 1);
        m_rows.insert(m_rows.begin() + static_cast<ptrdiff_t>(run.at + shift),
                      added.begin() + static_cast<ptrdiff_t>(run.begin),
                      added.begin() + static_cast<ptrdiff_t>(run.end));
        endInsertRows();
        shift += count;
    }
}

// Each run is a pair of top and bottom rows, both inclusive. Rows below 0 or at rowCount and
// beyond are skipped, and the rest are mapped to entries in run order.
QString TVerifyModel::ResultText(const std::vector<std::pair<int, int>>& runs) const {
    if (!m_plan)
        return {};
    std::vector<size_t> entries;
    for (const auto& [top, bottom] : runs)
        for (int row = std::max(top, 0); row <= bottom && row < rowCount(); ++row)
            entries.push_back(EntryOfRow(row));
    return QString::fromStdString(CheckResultText(*m_plan, entries));
}

const std::array<QString, TVerifyModel::ColumnCount>& TVerifyModel::cachedRow(int row) const {
    // m_cachedRow is -1 after any change that alters text (SetPlan, repaintColumns,
    // SetProblemsOnly, Flush), so the next request builds the cells again from the plan.
    if (row != m_cachedRow) {
        const auto cells = VerifyRowCells(*m_plan, EntryOfRow(row), m_upper, m_ended, m_texts);
        for (size_t c = 0; c < cells.size(); ++c)
            m_cachedCells[c] = QString::fromStdString(cells[c]);
        m_cachedRow = row;
    }
    return m_cachedCells;
}
