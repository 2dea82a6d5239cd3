/*
 * Builds plain text about hashed files: a block of labelled lines for one file, and tab-separated
 * tables. FillFileExport sets the formatted size, attributes and dates of a TFileExport from a
 * TFileInfo, and FileExportText then writes them one per line with the caller's line ending.
 * LogTable turns a list of hashed-file records into a header and rows that have a column only for
 * digest types some record holds. TabSeparatedText then joins such a table into text, replacing
 * line breaks inside cells.
 */
#include "core/exporttext.h"

#include "core/digests.h"
#include "core/functions.h"
#include "core/textutil.h"

namespace dorvane {

// Every line, the last included, ends with lineEnd. Digest lines follow in type order from htFirst
// to htLast, and a type with no value writes no line.
std::string FileExportText(const TFileExport& e, std::string_view lineEnd) {
    std::string text;
    auto line = [&](std::string_view s) {
        text += s;
        text += lineEnd;
    };
    line(e.FileName);
    line(e.SizeLabel + " " + e.SizeText + " (" + FormatSizeInBytes(e.SizeBytes) + ")");
    line(e.AttributesLabel + " " + e.AttributesText);
    line(e.CreatedLabel + " " + e.CreatedText);
    line(e.ModifiedLabel + " " + e.ModifiedText);
    for (int t = htFirst; t <= htLast; ++t)
        if (e.Hashes.HasValue(t))
            line(HashTypeToName(t) + ": " + e.Hashes.GetValue(t));
    return text;
}

// Only the values taken from info are set; FileName and the labels are left as they are.
void FillFileExport(TFileExport& e, const TFileInfo& info) {
    e.SizeText = FormatSize(info.Size);
    e.SizeBytes = info.Size;
    e.AttributesText = FileAttributesToString(info.Attributes);
    e.CreatedText = FormatDateTime(info.Created);
    e.ModifiedText = FormatDateTime(info.Modified);
}

// header may be null, and then only the rows are written. Rows always end in CR LF, whatever
// lineEnd other texts use.
std::string TabSeparatedText(const std::vector<std::string>* header,
                             const std::vector<std::vector<std::string>>& rows, int* cellsAltered) {
    std::string text;
    int altered = 0;
    auto line = [&](const std::vector<std::string>& cells) {
        for (size_t i = 0; i < cells.size(); ++i) {
            if (i > 0)
                text += '\t';
            // A cell holding CR or LF would split its row over several lines, so a copy of it goes
            // through ReplaceLineBreaks and is counted. With two such cells in one row and one in
            // another, *cellsAltered becomes 3.
            if (cells[i].find_first_of("\r\n") == std::string::npos) {
                text += cells[i];
            } else {
                std::string cell = cells[i];
                ReplaceLineBreaks(cell);
                text += cell;
                ++altered;
            }
        }
        text += "\r\n";
    };
    if (header)
        line(*header);
    for (const auto& row : rows)
        line(row);
    if (cellsAltered)
        *cellsAltered = altered;
    return text;
}

// Columns are "#", "File", "Size", then one per digest type present in any record, in type order.
// A record lacking one of those types gets an empty cell, since GetValue returns an empty string
// for it.
void LogTable(const THashFileList& log, bool upper, std::vector<std::string>& header,
              std::vector<std::vector<std::string>>& rows) {
    // Read each record once under its own lock, since the worker may still fill the last one.
    std::vector<THashList> hashes;
    std::vector<TFileInfo> infos;
    hashes.reserve(static_cast<size_t>(log.Count()));
    infos.reserve(static_cast<size_t>(log.Count()));
    THashTypes used;
    for (int i = 0; i < log.Count(); ++i) {
        hashes.push_back(log.Items(i)->Hashes());
        infos.push_back(log.Items(i)->FileInfo());
        for (int t = htFirst; t <= htLast; ++t)
            if (hashes.back().HasValue(t))
                used.include(static_cast<THashType>(t));
    }

    header = {"#", "File", "Size"};
    for (int t = htFirst; t <= htLast; ++t)
        if (used.contains(static_cast<THashType>(t)))
            header.push_back(HashTypeToName(t));

    rows.clear();
    rows.reserve(static_cast<size_t>(log.Count()));
    // Rows are numbered from 1. Size stays empty when the file info was not Valid, and upper sets
    // the letter case of the digests through CaseHashText.
    for (int i = 0; i < log.Count(); ++i) {
        const size_t k = static_cast<size_t>(i);
        std::vector<std::string> row;
        row.reserve(header.size());
        row.push_back(std::to_string(i + 1));
        row.push_back(log.Items(i)->FileName());
        row.push_back(infos[k].Valid ? InsertThousandSeparators(',', infos[k].Size) : std::string());
        for (int t = htFirst; t <= htLast; ++t)
            if (used.contains(static_cast<THashType>(t)))
                row.push_back(CaseHashText(hashes[k].GetValue(t), upper));
        rows.push_back(std::move(row));
    }
}

} // namespace dorvane
