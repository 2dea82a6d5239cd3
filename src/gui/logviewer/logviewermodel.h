#pragma once
// The log viewer's table over the records of the log: one row per record,
// cell texts computed when a view asks for them, nothing copied per cell.

#include <QAbstractTableModel>
#include <QString>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/engine/digests.h"
#include "core/engine/hashrecords.h"

/// Columns "#", "File", "Size", then one per hash type in type order. Rows
/// refer to records owned by the log, which keeps them until the rows are
/// cleared. Appended and finished rows reach the views at the next Flush.
class TLogViewerModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int NumberColumn = 0;
    static constexpr int FileColumn = 1;
    static constexpr int SizeColumn = 2;
    static constexpr int ColumnCount = 3 + dorvane::htLast;
    static constexpr int HashColumn(int type) { return 3 + type - dorvane::htFirst; }

    explicit TLogViewerModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    /// Only the captions of "#", "File" and "Size" can be changed (translated);
    /// hash columns carry the fixed display names.
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;

    /// Adds a row for the record; returns its index.
    int Append(const dorvane::THashFile* record);
    /// Shows the size and digests of the row, cased as upper says; false (and
    /// nothing changes) when the row does not hold that record.
    bool MarkFinished(int row, const dorvane::THashFile* record, bool upper);
    /// Re-cases the digests of every row.
    void SetUpperCase(bool upper);
    /// Removes every row at once.
    void Clear();
    /// Tells the views about the rows appended and finished since the last call.
    void Flush();
    /// Rows, the ones not yet flushed included.
    int RecordCount() const { return static_cast<int>(m_records.size()); }
    /// The cells of a row as the table shows them: "#", "File", "Size" and the digests of columns.
    std::vector<std::string> RowCells(int row, dorvane::THashTypes columns) const;

private:
    enum : uint8_t { rfFinished = 1, rfUpper = 2 };
    void noteChanged(int row);
    const std::array<QString, ColumnCount>& cachedRow(int row) const;

    std::vector<const dorvane::THashFile*> m_records;
    std::vector<uint8_t> m_flags;
    int m_announced = 0;                         // rows the views know of
    int m_changedFirst = -1, m_changedLast = -1; // announced rows changed since the last Flush
    std::array<QString, 3> m_captions;
    // The views ask for one cell at a time, row by row: the row last computed is kept.
    mutable int m_cachedRow = -1;
    mutable std::array<QString, ColumnCount> m_cachedCells;
};
