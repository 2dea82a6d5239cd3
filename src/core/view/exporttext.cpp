/*
 * Builds the plain-text exports: the clipboard block for one file, tab-separated tables and the
 * log viewer's header and rows. FillFileExport fills a TFileExport's information fields before
 * FileExportText writes them. LogTable builds each row with LogTableRow, using the union of all
 * records' hash types as the columns.
 */
#include "core/view/exporttext.h"

#include "core/base/functions.h"
#include "core/base/textutil.h"
#include "core/engine/digests.h"

namespace dorvane {

std::string FileExportText(const TFileExport& e, std::string_view lineEnd) {
    std::string text;
    auto line = [&](std::string_view s) {
        text += s;
        text += lineEnd;
    };
    line(e.FileName);
    // The size line carries the FormatSize text and the exact byte count in parentheses.
    line(e.SizeLabel + " " + e.SizeText + " (" + FormatSizeInBytes(e.SizeBytes) + ")");
    line(e.AttributesLabel + " " + e.AttributesText);
    line(e.CreatedLabel + " " + e.CreatedText);
    line(e.ModifiedLabel + " " + e.ModifiedText);
    // Only types holding a value are written, in type order from htFirst to htLast.
    for (int t = htFirst; t <= htLast; ++t)
        if (e.Hashes.HasValue(t))
            line(HashTypeToName(t) + ": " + e.Hashes.GetValue(t));
    return text;
}

void FillFileExport(TFileExport& e, const TFileInfo& info) {
    e.SizeText = FormatSize(info.Size);
    e.SizeBytes = info.Size;
    e.AttributesText = FileAttributesToString(info.Attributes);
    e.CreatedText = FormatDateTime(info.Created);
    e.ModifiedText = FormatDateTime(info.Modified);
}

std::string TabSeparatedText(const std::vector<std::string>* header,
                             const std::vector<std::vector<std::string>>& rows, int* cellsAltered) {
    std::string text;
    int altered = 0;
    auto line = [&](const std::vector<std::string>& cells) {
        for (size_t i = 0; i < cells.size(); ++i) {
            if (i > 0)
                text += '\t';
            // A cell without CR or LF is copied as it is. Any other cell is copied with its line
            // breaks replaced and is counted once, so the count is of cells, not of breaks.
            if (cells[i].find_first_of("\r\n") == std::string::npos) {
                text += cells[i];
            } else {
                std::string cell = cells[i];
                ReplaceLineBreaks(cell);
                text += cell;
                ++altered;
            }
        }
        // Every line ends in CR LF. An empty rows list with no header gives empty text.
        text += "\r\n";
    };
    if (header)
        line(*header);
    for (const auto& row : rows)
        line(row);
    // When the pointer is given it is written even with zero, so the caller's previous value is
    // replaced.
    if (cellsAltered)
        *cellsAltered = altered;
    return text;
}

std::vector<std::string> LogTableRow(const THashFile& record, int row, THashTypes columns, bool upper,
                                     bool finished) {
    std::vector<std::string> cells;
    cells.reserve(3 + static_cast<size_t>(HashTypeCount(columns)));
    cells.push_back(std::to_string(row + 1));
    cells.push_back(record.FileName());
    // Read once, under the record's lock: the worker may still be filling it.
    const TFileInfo info = finished ? record.FileInfo() : TFileInfo{};
    const THashList hashes = finished ? record.Hashes() : THashList{};
    // For an unfinished record the size and digest cells are still pushed, empty, so every row has
    // 3 cells plus one per type of columns.
    cells.push_back(info.Valid ? InsertThousandSeparators(',', info.Size) : std::string());
    for (int t = htFirst; t <= htLast; ++t)
        if (columns.contains(static_cast<THashType>(t)))
            cells.push_back(CaseHashText(hashes.GetValue(t), upper));
    return cells;
}

void LogTable(const THashFileList& log, bool upper, std::vector<std::string>& header,
              std::vector<std::vector<std::string>>& rows) {
    THashTypes used;
    // The columns are the union of all records' hash types, built by OR-ing their masks.
    for (int i = 0; i < log.Count(); ++i)
        used = THashTypes(used.mask() | log.Items(i)->Hashes().Types().mask());

    header = {"#", "File", "Size"};
    for (int t = htFirst; t <= htLast; ++t)
        if (used.contains(static_cast<THashType>(t)))
            header.push_back(HashTypeToName(t));

    rows.clear();
    rows.reserve(static_cast<size_t>(log.Count()));
    for (int i = 0; i < log.Count(); ++i)
        rows.push_back(LogTableRow(*log.Items(i), i, used, upper));
}

std::string LogViewerSizeText(const TFileInfo& info) {
    if (!info.Valid)
        return {};
    return InsertThousandSeparators(',', info.Size);
}

} // namespace dorvane
