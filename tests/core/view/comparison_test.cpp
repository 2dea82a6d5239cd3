#include "core/view/comparison.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dorvane {
namespace {

THashList MakeList(std::initializer_list<std::pair<THashType, std::string>> values) {
    THashList list;
    for (const auto& [type, value] : values)
        list.SetValue(type, value);
    return list;
}

TEST(CompareFilesReport, BuildsTheReportLineForLine) {
    // Both files hold CRC32, MD5 and SHA1; only SHA1 differs.
    const THashList a = MakeList({{htCRC32, "1a2b3c4d"},
                                  {htMD5, "d41d8cd98f00b204e9800998ecf8427e"},
                                  {htSHA1, "da39a3ee5e6b4b0d3255bfef95601890afd80709"}});
    const THashList b = MakeList({{htCRC32, "1A2B3C4D"},
                                  {htMD5, "d41d8cd98f00b204e9800998ecf8427e"},
                                  {htSHA1, "0000a3ee5e6b4b0d3255bfef95601890afd80709"}});
    const TCompareFilesReport report = CompareFilesReport(a, b, /*upperCase=*/false);
    EXPECT_FALSE(report.Match);
    const std::vector<std::string> expected = {
        "Result: 2 out of 3 available hashes matched.",
        "",
        "Matching: CRC32,MD5",
        "* CRC32: 1a2b3c4d",
        "* MD5: d41d8cd98f00b204e9800998ecf8427e",
        "",
        "Not matching: SHA1",
        "* SHA1: da39a3ee5e6b4b0d3255bfef95601890afd80709",
        "* SHA1: 0000a3ee5e6b4b0d3255bfef95601890afd80709",
    };
    EXPECT_EQ(report.Lines, expected);
    EXPECT_EQ(report.Matched, (THashTypes{htCRC32, htMD5}));
    EXPECT_EQ(report.Mismatched, (THashTypes{htSHA1}));
}

TEST(CompareFilesReport, EdgeCases) {
    struct Case {
        const char* name;
        THashList a, b;
        bool upper;
        bool match;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"no type in common",
         MakeList({{htMD5, "aa"}}),
         MakeList({{htSHA1, "aa"}}),
         false,
         false,
         {"Result: 0 out of 0 available hashes matched."}},
        {"partner without digests (cancelled)",
         MakeList({{htMD5, "aa"}}),
         THashList(),
         false,
         false,
         {"Result: 0 out of 0 available hashes matched."}},
        {"types of only one side are neither counted nor listed",
         MakeList({{htCRC32, "0f"}, {htMD4, "11"}, {htED2K, "ee"}}),
         MakeList({{htCRC32, "0F"}, {htSHA512, "22"}}),
         false,
         true,
         {"Result: 1 out of 1 available hashes matched.", "", "Matching: CRC32", "* CRC32: 0f"}},
        {"all match: no mismatch block, A's value in the requested case",
         MakeList({{htMD5, "aBcD"}, {htRIPEMD160, "ef01"}}),
         MakeList({{htMD5, "ABCD"}, {htRIPEMD160, "EF01"}}),
         true,
         true,
         {"Result: 2 out of 2 available hashes matched.", "", "Matching: MD5,RipeMD160", "* MD5: ABCD",
          "* RipeMD160: EF01"}},
        {"all differ: no matching block, both values cased",
         MakeList({{htMD2, "ab"}}),
         MakeList({{htMD2, "CD"}}),
         false,
         false,
         {"Result: 0 out of 1 available hashes matched.", "", "Not matching: MD2", "* MD2: ab", "* MD2: cd"}},
        {"different lengths do not match",
         MakeList({{htSHA256, "abc"}}),
         MakeList({{htSHA256, "abcd"}}),
         false,
         false,
         {"Result: 0 out of 1 available hashes matched.", "", "Not matching: SHA256", "* SHA256: abc",
          "* SHA256: abcd"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TCompareFilesReport report = CompareFilesReport(c.a, c.b, c.upper);
        EXPECT_EQ(report.Match, c.match);
        EXPECT_EQ(report.Lines, c.lines);
    }
}

TEST(CompareFilesReport, UsesTheGivenTexts) {
    TCompareFilesTexts texts;
    texts.NumMatched = "%d/%d";
    texts.Matching = "OK:";
    texts.NotMatching = "KO:";
    const TCompareFilesReport report = CompareFilesReport(
        MakeList({{htMD4, "01"}, {htMD5, "02"}}), MakeList({{htMD4, "01"}, {htMD5, "03"}}), false, texts);
    const std::vector<std::string> expected = {"1/2", "",        "OK: MD4",   "* MD4: 01",
                                               "",    "KO: MD5", "* MD5: 02", "* MD5: 03"};
    EXPECT_EQ(report.Lines, expected);
}

TEST(CompareHashResult, MatchesTypedAgainstExpectedAndOptionallyAnyType) {
    const std::string md5 = "d41d8cd98f00b204e9800998ecf8427e";
    const std::string sha1 = "da39a3ee5e6b4b0d3255bfef95601890afd80709";
    const THashList shown = MakeList({{htMD5, md5}, {htSHA1, sha1}});
    struct Case {
        const char* name;
        std::string typed;
        int type;
        std::string expected;
        bool anyType;
        TCompareHashResult result;
    };
    const std::vector<Case> cases = {
        {"exact", md5, htMD5, md5, false, {true, md5, "MD5"}},
        {"blanks, tabs and line breaks anywhere",
         " d4 1d 8c d9\t8f00b204e9800998ecf8427e\r\n",
         htMD5,
         md5,
         false,
         {true, md5, "MD5"}},
        {"upper-case input, lower-case expected",
         "D41D8CD98F00B204E9800998ECF8427E",
         htMD5,
         md5,
         false,
         {true, md5, "MD5"}},
        {"lower-case input, upper-case expected",
         md5,
         htMD5,
         "D41D8CD98F00B204E9800998ECF8427E",
         false,
         {true, "D41D8CD98F00B204E9800998ECF8427E", "MD5"}},
        {"other type, any-type on", sha1, htMD5, md5, true, {true, sha1, "SHA1"}},
        {"other type, any-type off", sha1, htMD5, md5, false, {false, md5, "MD5"}},
        {"unknown value, any-type on keeps the row", "abcdef", htMD5, md5, true, {false, md5, "MD5"}},
        {"one character short", md5.substr(1), htMD5, md5, true, {false, md5, "MD5"}},
        {"empty row and empty input", "", htMD5, "", false, {true, "", ""}},
        {"empty row, blanks only typed", "  \t", htCRC32, "", true, {true, "", ""}},
        {"empty row, value typed, found by any-type", md5, htCRC32, "", true, {true, md5, "MD5"}},
        {"no type given", md5, htNone, md5, false, {true, md5, ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TCompareHashResult r = CompareHashResult(c.typed, c.type, c.expected, shown, c.anyType);
        EXPECT_EQ(r.Match, c.result.Match);
        EXPECT_EQ(r.Shown, c.result.Shown);
        EXPECT_EQ(r.TypeLabel, c.result.TypeLabel);
    }
}

TEST(CompareHashResult, AnyTypeTakesTheLowestMatchingType) {
    const THashList shown = MakeList({{htMD4, "abcd"}, {htED2K, "ABCD"}});
    const TCompareHashResult r = CompareHashResult("AbCd", htSHA1, "ffff", shown, true);
    EXPECT_TRUE(r.Match);
    EXPECT_EQ(r.Shown, "abcd");
    EXPECT_EQ(r.TypeLabel, "MD4");
}

} // namespace
} // namespace dorvane
