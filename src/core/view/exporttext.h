#pragma once
// Plain-text exports shared by the windows and the command-line tool.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/engine/hashrecords.h"

namespace dorvane {

/// The shown file as exported to the clipboard: the path, four information
/// lines ("File size: 1.18 MB (1,234,567 bytes)", "Attributes: ...", "Created:
/// ...", "Modified: ...") and "NAME: digest" for each type held by Hashes, in
/// type order. Labels are passed in because the windows show translated ones.
struct TFileExport {
    std::string FileName;
    std::string SizeLabel = "File size:";
    std::string SizeText; // FormatSize of the size
    int64_t SizeBytes = 0;
    std::string AttributesLabel = "Attributes:";
    std::string AttributesText;
    std::string CreatedLabel = "Created:";
    std::string CreatedText;
    std::string ModifiedLabel = "Modified:";
    std::string ModifiedText;
    THashList Hashes; // only the digests to export, already in the case to show
};
/// Every line, the last one too, ends with lineEnd.
std::string FileExportText(const TFileExport& e, std::string_view lineEnd = "\r\n");
/// Fills the information fields of e from a file's information (FormatSize, attribute letters, times).
void FillFileExport(TFileExport& e, const TFileInfo& info);

/// Tab-separated table: the header line (when given) and each row, cells joined by TAB, every line ending in
/// CR LF. Empty when there is no header and no row. A line break inside a cell (a file name may hold one)
/// would start a new row: it is replaced by a visible symbol (ReplaceLineBreaks), and cellsAltered, when
/// given, receives how many cells were changed so, for the caller to tell the user (sLineBreaksReplaced).
std::string TabSeparatedText(const std::vector<std::string>* header,
                             const std::vector<std::vector<std::string>>& rows, int* cellsAltered = nullptr);

/// The log viewer's size cell: the byte count grouped with ",", empty when the information is not valid.
std::string LogViewerSizeText(const TFileInfo& info);

/// One row of the log viewer's table: the number (row + 1) and the record's name; once the record is
/// finished, its size grouped with "," (empty when its information is not valid) and, for each type of
/// columns in type order, its digest in the requested case (empty when it has none). Before it is
/// finished those cells are empty.
std::vector<std::string> LogTableRow(const THashFile& record, int row, THashTypes columns, bool upper,
                                     bool finished = true);

/// The log viewer's table of a log: "#", "File", "Size" and one column per hash type that any record holds,
/// in type order. Sizes grouped with ","; digests in the requested case; row numbers from 1.
void LogTable(const THashFileList& log, bool upper, std::vector<std::string>& header,
              std::vector<std::vector<std::string>>& rows);

} // namespace dorvane
