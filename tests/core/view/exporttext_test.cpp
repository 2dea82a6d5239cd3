/*
 * These tests cover the text exports. FileExportText writes a TFileExport as information lines
 * followed by digest lines, with a chosen line end, and FillFileExport formats a TFileInfo into
 * that struct. TabSeparatedText and LogTable produce the tab-separated log, and LogViewerSizeText
 * formats a single size. Record builds the THashFile fixtures for the log test.
 */
#include <gtest/gtest.h>

#include "core/view/exporttext.h"

using namespace dorvane;
using Row = std::vector<std::string>;

namespace {

// The order is name, size with grouped bytes, attributes, created, modified, then digests in type
// order: CRC32 comes before SHA1 although it was set after it. Each digest keeps the case it was
// given.
TEST(ExportTextTest, FileExportListsInformationThenHeldDigestsInTypeOrder) {
    TFileExport e;
    e.FileName = "/home/u/video.mkv";
    e.SizeText = "1.18 MB";
    e.SizeBytes = 1234567;
    e.AttributesText = "R------";
    e.CreatedText = "";
    e.ModifiedText = "2024-02-29 13:05:09";
    e.Hashes.SetValue(htSHA1, "A9993E364706816ABA3E25717850C26C9CD0D89D");
    e.Hashes.SetValue(htCRC32, "352441c2"); // kept as given: the caller chose the case

    const std::string body[] = {
        "/home/u/video.mkv",
        "File size: 1.18 MB (1,234,567 bytes)",
        "Attributes: R------",
        "Created: ",
        "Modified: 2024-02-29 13:05:09",
        "CRC32: 352441c2",
        "SHA1: A9993E364706816ABA3E25717850C26C9CD0D89D",
    };
    // Every line, the last included, ends with the requested line end.
    for (std::string_view end : {"\r\n", "\n"}) {
        std::string expected;
        for (const std::string& line : body)
            expected += line + std::string(end);
        EXPECT_EQ(FileExportText(e, end), expected);
    }

    // Translated labels replace the captions; no digest leaves the five information lines.
    e.SizeLabel = "Taille :";
    e.Hashes.Clear();
    const std::string text = FileExportText(e);
    EXPECT_NE(text.find("\r\nTaille : 1.18 MB (1,234,567 bytes)\r\n"), std::string::npos);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5);
}

// The attribute text is one letter per flag position, R then H, and "-" elsewhere. The created
// time stays empty because none was set in info.
TEST(ExportTextTest, FillFileExportFormatsTheInformation) {
    TFileInfo info;
    info.Size = 1234567;
    info.Attributes = faReadOnly | faHidden;
    info.Modified = {2024, 2, 29, 13, 5, 9};
    info.Valid = true;
    TFileExport e;
    FillFileExport(e, info);
    EXPECT_EQ(e.SizeText, "1.18 MB");
    EXPECT_EQ(e.SizeBytes, 1234567);
    EXPECT_EQ(e.AttributesText, "RH-----");
    EXPECT_EQ(e.CreatedText, ""); // no birth time recorded
    EXPECT_EQ(e.ModifiedText, "2024-02-29 13:05:09");
}

// Cells are joined with tabs and each row ends with CRLF, and ragged rows keep their own length.
// LF and CR inside a cell become U+240A and U+240D. altered counts changed cells, not characters:
// 2 in the broken rows.
TEST(ExportTextTest, TabSeparatedText) {
    const Row header{"#", "File"};
    const std::vector<Row> rows{{"1", "a"}, {"2", "", "x"}};
    // A file name with line breaks would start new rows: they are shown as symbols, and counted per cell.
    const std::vector<Row> broken{{"1", "/d/two\nlines\r\n.txt"}, {"2", "plain"}, {"3", "\n"}};
    struct Case {
        const Row* header;
        std::vector<Row> rows;
        std::string expected;
        int altered;
    } cases[] = {
        {nullptr, {}, "", 0},
        {&header, {}, "#\tFile\r\n", 0},
        {nullptr, rows, "1\ta\r\n2\t\tx\r\n", 0},
        {&header, rows, "#\tFile\r\n1\ta\r\n2\t\tx\r\n", 0},
        {nullptr, broken, "1\t/d/two\u240Alines\u240D\u240A.txt\r\n2\tplain\r\n3\t\u240A\r\n", 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TabSeparatedText(c.header, c.rows), c.expected);
        // Starting at -1 shows that the count is written even when it is zero.
        int altered = -1;
        EXPECT_EQ(TabSeparatedText(c.header, c.rows, &altered), c.expected);
        EXPECT_EQ(altered, c.altered);
    }
}

// File info is set only for size >= 0, so the default gives a record with no size.
THashFilePtr Record(const std::string& name, std::initializer_list<std::pair<THashType, std::string>> hashes,
                    int64_t size = -1) {
    auto r = THashFile::New(name);
    THashList list;
    for (const auto& [type, value] : hashes)
        list.SetValue(type, value);
    r->SetHashes(list);
    if (size >= 0) {
        TFileInfo info;
        info.Size = size;
        info.Valid = true;
        r->SetFileInfo(info);
    }
    return r;
}

// An empty log still gives the three fixed columns. Each digest type used by any record adds a
// column in type order, a missing digest leaves an empty cell, the row number starts at 1, and
// upper sets the case of every digest.
TEST(ExportTextTest, LogTableHasAColumnPerTypeInUseInTypeOrder) {
    THashFileList log;
    std::vector<std::string> header;
    std::vector<Row> rows;
    LogTable(log, false, header, rows);
    EXPECT_EQ(header, (Row{"#", "File", "Size"}));
    EXPECT_TRUE(rows.empty());

    log.Add(Record("/d/a.iso", {{htSHA1, "AbCd"}, {htCRC32, "00FF"}}, 1234567));
    log.Add(Record("/d/b.txt", {{htMD5, "ee"}}, 0));
    log.Add(Record("/d/failed", {})); // never read: no size, no digests
    for (bool upper : {false, true}) {
        LogTable(log, upper, header, rows);
        EXPECT_EQ(header, (Row{"#", "File", "Size", "CRC32", "MD5", "SHA1"}));
        const std::vector<Row> expected{
            {"1", "/d/a.iso", "1,234,567", upper ? "00FF" : "00ff", "", upper ? "ABCD" : "abcd"},
            {"2", "/d/b.txt", "0", "", upper ? "EE" : "ee", ""},
            {"3", "/d/failed", "", "", "", ""},
        };
        EXPECT_EQ(rows, expected);
    }
}

// Sizes get commas every three digits, and an invalid TFileInfo gives "" whatever its size.
TEST(LogViewerSizeText, GroupedBytesOnlyWhenValid) {
    struct Case {
        int64_t size;
        bool valid;
        const char* text;
    };
    const Case cases[] = {{0, true, "0"},
                          {999, true, "999"},
                          {1000, true, "1,000"},
                          {1234567, true, "1,234,567"},
                          {123456789012, true, "123,456,789,012"},
                          {1234, false, ""}};
    for (const Case& c : cases) {
        TFileInfo info;
        info.Size = c.size;
        info.Valid = c.valid;
        EXPECT_EQ(LogViewerSizeText(info), c.text) << c.size;
    }
}

} // namespace
