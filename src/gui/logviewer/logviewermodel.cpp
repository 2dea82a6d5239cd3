/*
 * Shows records appended by pointer as a table whose views only learn of changes at Flush. Append
 * and MarkFinished just record the pointer and its flags; rows past m_announced stay hidden, and
 * changed announced rows widen one pending range. Flush sends that range as a single dataChanged,
 * then inserts the new rows in one block. Cell texts come from LogTableRow for a whole row at a
 * time and are kept for the last row asked for; any flag change to that row drops the copy.
 */
#include "gui/logviewer/logviewermodel.h"

#include <algorithm>

#include "core/view/exporttext.h"

using namespace dorvane;

TLogViewerModel::TLogViewerModel(QObject* parent)
    : QAbstractTableModel(parent), m_captions{QStringLiteral("#"), QStringLiteral("File"),
                                              QStringLiteral("Size")} {}

int TLogViewerModel::rowCount(const QModelIndex& parent) const {
    // Appended rows count here only after Flush has announced them, so views never see a row
    // without its insertion.
    return parent.isValid() ? 0 : m_announced;
}

int TLogViewerModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TLogViewerModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_announced || index.column() >= ColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return cachedRow(index.row())[static_cast<size_t>(index.column())];
    if (role == Qt::TextAlignmentRole && index.column() == SizeColumn)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    return {};
}

QVariant TLogViewerModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return section < 3 ? m_captions[static_cast<size_t>(section)]
                           : QString::fromStdString(HashTypeToName(section - 3 + htFirst));
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(
            Qt::Alignment((section == SizeColumn ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    return {};
}

bool TLogViewerModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                                    int role) {
    if (orientation != Qt::Horizontal || section < 0 || section >= 3 ||
        (role != Qt::EditRole && role != Qt::DisplayRole))
        return false;
    m_captions[static_cast<size_t>(section)] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

int TLogViewerModel::Append(const THashFile* record) {
    m_records.push_back(record);
    m_flags.push_back(0);
    return static_cast<int>(m_records.size()) - 1;
}

bool TLogViewerModel::MarkFinished(int row, const THashFile* record, bool upper) {
    // A finish reported for a row cleared away must not land on another file's row.
    if (row < 0 || row >= RecordCount() || m_records[static_cast<size_t>(row)] != record)
        return false;
    // Flags are set, not merged, so an earlier upper bit is dropped when upper is false.
    m_flags[static_cast<size_t>(row)] = static_cast<uint8_t>(rfFinished | (upper ? rfUpper : 0));
    noteChanged(row);
    return true;
}

void TLogViewerModel::SetUpperCase(bool upper) {
    for (uint8_t& flags : m_flags)
        flags = static_cast<uint8_t>(upper ? flags | rfUpper : flags & ~rfUpper);
    m_cachedRow = -1;
    // Only hash columns can change case; rows not yet announced get the new case when they are
    // inserted.
    if (m_announced > 0)
        emit dataChanged(index(0, HashColumn(htFirst)), index(m_announced - 1, ColumnCount - 1),
                         {Qt::DisplayRole});
}

void TLogViewerModel::Clear() {
    beginResetModel();
    // Given back, not kept: a cleared log of many files should not stay large.
    std::vector<const THashFile*>().swap(m_records);
    std::vector<uint8_t>().swap(m_flags);
    m_announced = 0;
    m_changedFirst = m_changedLast = -1;
    m_cachedRow = -1;
    endResetModel();
}

void TLogViewerModel::Flush() {
    if (m_changedFirst >= 0) {
        const int first = m_changedFirst, last = m_changedLast;
        // Reset before emitting, so changes noted while views handle the signal wait for the next
        // Flush.
        m_changedFirst = m_changedLast = -1;
        emit dataChanged(index(first, 0), index(last, ColumnCount - 1), {Qt::DisplayRole});
    }
    const int count = RecordCount();
    if (count > m_announced) {
        // With 5 rows announced and 8 records, rows 5 to 7 are inserted in one block.
        beginInsertRows(QModelIndex(), m_announced, count - 1);
        m_announced = count;
        endInsertRows();
    }
}

std::vector<std::string> TLogViewerModel::RowCells(int row, THashTypes columns) const {
    const size_t r = static_cast<size_t>(row);
    return LogTableRow(*m_records[r], row, columns, (m_flags[r] & rfUpper) != 0,
                       (m_flags[r] & rfFinished) != 0);
}

void TLogViewerModel::noteChanged(int row) {
    if (row == m_cachedRow)
        m_cachedRow = -1;
    // Rows not yet announced are shown as they are when they are inserted.
    if (row >= m_announced)
        return;
    // One range covers all changes: marking row 7, then row 3, resends rows 3 to 7, including
    // unchanged ones between.
    m_changedFirst = m_changedFirst < 0 ? row : std::min(m_changedFirst, row);
    m_changedLast = std::max(m_changedLast, row);
}

const std::array<QString, TLogViewerModel::ColumnCount>& TLogViewerModel::cachedRow(int row) const {
    if (row != m_cachedRow) {
        const std::vector<std::string> cells = RowCells(row, AllHashTypes()); // every hash column
        for (size_t c = 0; c < m_cachedCells.size(); ++c)
            m_cachedCells[c] = c < cells.size() ? QString::fromStdString(cells[c]) : QString();
        m_cachedRow = row;
    }
    return m_cachedCells;
}
