/*
 * These tests cover the comparison helpers. CompareFilesReport compares two THashLists type by
 * type and builds report lines. CompareHashResult checks a typed digest against a row's expected
 * value, and can optionally fall back to any shown type. DigestFromPastedText pulls the digest out
 * of a pasted checksum line. DigestLengthHint and DigestNoteText explain a pasted value by its
 * length. Every fixture list is built by MakeList, and the table-driven tests tag each case with
 * its name so a failure names its case.
 */
#include "core/view/comparison.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dorvane {
namespace {

// Stores each pair through SetValue in the given order and keeps the value's letter case, so the
// tests can check that comparisons ignore case.
THashList MakeList(std::initializer_list<std::pair<THashType, std::string>> values) {
    THashList list;
    for (const auto& [type, value] : values)
        list.SetValue(type, value);
    return list;
}

// Trace of the report: CRC32, MD5 and SHA1 are common to both lists, and CRC32 differs only in
// case, so 2 of 3 match. The matching block prints A's value once per type. The mismatch block
// prints A's value, then B's. Types appear in type order, not in insertion order.
TEST(CompareFilesReport, BuildsTheReportLineForLine) {
    // Both files hold CRC32, MD5 and SHA1; only SHA1 differs.
    const THashList a = MakeList({{htCRC32, "1a2b3c4d"},
                                  {htMD5, "d41d8cd98f00b204e9800998ecf8427e"},
                                  {htSHA1, "da39a3ee5e6b4b0d3255bfef95601890afd80709"}});
    // "1A2B3C4D" differs from A's CRC32 only in case, so it counts as a match and is listed under
    // Matching.
    const THashList b = MakeList({{htCRC32, "1A2B3C4D"},
                                  {htMD5, "d41d8cd98f00b204e9800998ecf8427e"},
                                  {htSHA1, "0000a3ee5e6b4b0d3255bfef95601890afd80709"}});
    // With upperCase false every printed digest is lower-cased, whichever list it came from.
    const TCompareFilesReport report = CompareFilesReport(a, b, /*upperCase=*/false);
    // One mismatched type is enough to make Match false.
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
    // Matched and Mismatched hold the same types the report lines name, as THashTypes sets.
    EXPECT_EQ(report.Matched, (THashTypes{htCRC32, htMD5}));
    EXPECT_EQ(report.Mismatched, (THashTypes{htSHA1}));
}

// Types held by only one side are never compared. A comparison with zero common types reports "0
// out of 0" and still has Match false, so Match needs at least one compared type.
TEST(CompareFilesReport, EdgeCases) {
    // upper selects the case of every printed digest, match is the expected overall result, and
    // lines is the full expected report.
    struct Case {
        const char* name;
        THashList a, b;
        bool upper;
        bool match;
        std::vector<std::string> lines;
    };
    // In the case-folding rows, A's "aBcD" prints as "ABCD" with upper set, and B's "CD" prints as
    // "cd" without it. The length row shows that "abc" against "abcd" is a mismatch: a prefix is
    // not a match.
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

// NumMatched is a format that gets the matched count, then the compared count, so "%d/%d" gives
// "1/2". Each caption is followed by a space and the comma-joined type names.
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

// CompareHashResult ignores blanks, tabs and line breaks and compares without regard to case. On a
// hit against the row, Shown keeps the expected value as written, for example upper case. With
// anyType, a value held under another shown type matches and reports that type's value and label.
// On failure Shown and TypeLabel stay the row's. An empty row with blank or empty input counts as
// a match with an empty label.
TEST(CompareHashResult, MatchesTypedAgainstExpectedAndOptionallyAnyType) {
    const std::string md5 = "d41d8cd98f00b204e9800998ecf8427e";
    const std::string sha1 = "da39a3ee5e6b4b0d3255bfef95601890afd80709";
    const THashList shown = MakeList({{htMD5, md5}, {htSHA1, sha1}});
    // type is the row's hash type, and htNone gives an empty TypeLabel. result holds the expected
    // Match, Shown and TypeLabel.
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

// The value is held under both MD4 and ED2K, and the any-type search reports MD4. Shown is the
// stored "abcd", not the typed "AbCd".
TEST(CompareHashResult, AnyTypeTakesTheLowestMatchingType) {
    const THashList shown = MakeList({{htMD4, "abcd"}, {htED2K, "ABCD"}});
    const TCompareHashResult r = CompareHashResult("AbCd", htSHA1, "ffff", shown, true);
    EXPECT_TRUE(r.Match);
    EXPECT_EQ(r.Shown, "abcd");
    EXPECT_EQ(r.TypeLabel, "MD4");
}

// Shared by the pasted-line and length-hint tests below.
const char* const kEmptyMD5 = "d41d8cd98f00b204e9800998ecf8427e";
const char* const kEmptySHA256 = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

// Each accepted form gives FromLine true, the digest, a type and the file name. The forms are
// digest, two blanks and name; a "*" binary mark before the name; "TYPE (name) = digest"; and
// "name digest" with eight digits read as CRC32. Lines starting with ";" and CRLF endings are
// skipped.
TEST(PastedDigest, ACheckLineOfAnyFormGivesItsDigest) {
    const struct {
        const char* pasted;
        const char* digest;
        THashType type;
        const char* name;
    } cases[] = {
        {"d41d8cd98f00b204e9800998ecf8427e  empty.txt\n", kEmptyMD5, htMD5, "empty.txt"}, // GNU
        {"d41d8cd98f00b204e9800998ecf8427e *empty.txt", kEmptyMD5, htMD5, "empty.txt"},   // binary mark
        {"MD5 (my file.txt) = d41d8cd98f00b204e9800998ecf8427e", kEmptyMD5, htMD5, "my file.txt"}, // BSD
        {"SHA256 (a) = e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855", kEmptySHA256,
         htSHA256, "a"},
        {"empty.txt 00000000", "00000000", htCRC32, "empty.txt"}, // SFV
        {"; comment\r\nempty.txt 00000000\r\n", "00000000", htCRC32, "empty.txt"},
    };
    for (const auto& c : cases) {
        const TPastedDigest pasted = DigestFromPastedText(c.pasted);
        EXPECT_TRUE(pasted.FromLine) << c.pasted;
        EXPECT_EQ(pasted.Digest, c.digest) << c.pasted;
        EXPECT_EQ(pasted.Type, c.type) << c.pasted;
        EXPECT_EQ(pasted.Name, c.name) << c.pasted;
    }
}

// Text that is not a recognised line, empty text included, comes back untouched with FromLine
// false.
TEST(PastedDigest, ABareDigestStaysAsGiven) {
    // Blanks between digit pairs are the digest's own: NormalizeHashText drops them later.
    for (const char* value : {"d41d8cd98f00b204e9800998ecf8427e",
                              "d4 1d 8c d9 8f 00 b2 04 e9 80 09 98 ec f8 42 7e", "not a digest at all", ""}) {
        const TPastedDigest pasted = DigestFromPastedText(value);
        EXPECT_FALSE(pasted.FromLine) << value;
        EXPECT_EQ(pasted.Digest, value);
    }
}

// Hint traces: on the SHA256 row, an MD5-long value equal to the shown MD5 sets Matching to MD5. A
// 32-digit value that equals nothing sets Matching to htNone and lists every enabled 32-digit
// type. A 40-digit value whose types are not shown says they were not computed. The row type's own
// length, a length of no algorithm, and empty input all give "".
TEST(DigestLengthHint, NamesTheAlgorithmsOfTheLengthAndTheOneThatMatches) {
    const THashList shown = MakeList({{htMD5, kEmptyMD5}, {htSHA256, kEmptySHA256}});
    // An MD5 pasted on the SHA256 row: it is this file's MD5.
    TDigestLengthHint hint = DigestLengthHint(kEmptyMD5, htSHA256, shown, DefaultHashTypes());
    EXPECT_EQ(hint.Matching, htMD5);
    EXPECT_TRUE(hint.Fitting.contains(htMD5) && hint.Fitting.contains(htED2K) &&
                hint.Fitting.contains(htMD2));
    EXPECT_EQ(DigestNoteText({}, hint), "It is this file's MD5 digest.");
    // Another 32-digit value: it fits MD2/MD4/MD5/RipeMD128/ED2K, of which MD5 was computed.
    hint = DigestLengthHint("00000000000000000000000000000000", htSHA256, shown, DefaultHashTypes());
    EXPECT_EQ(hint.Matching, htNone);
    EXPECT_EQ(DigestNoteText({}, hint),
              "It has the length of a MD2/MD4/MD5/RipeMD128/ED2K digest and matches none of this file's.");
    // A SHA1-long value when no SHA1 nor RipeMD160 was computed.
    hint = DigestLengthHint("da39a3ee5e6b4b0d3255bfef95601890afd80709", htMD5, shown, DefaultHashTypes());
    EXPECT_EQ(DigestNoteText({}, hint),
              "It has the length of a SHA1/RipeMD160 digest, which was not computed for this file.");
    // The expected type's own length, a length of no algorithm, or no digest: nothing to say.
    for (const char* value :
         {"0000000000000000000000000000000000000000000000000000000000000000", "abc", "hello world", ""})
        EXPECT_EQ(DigestNoteText({}, DigestLengthHint(value, htSHA256, shown, DefaultHashTypes())), "")
            << value;
}

// The enabled types are the defaults OR-ed with XXH128 and BLAKE3 through their masks. A type is
// named only when it is in that set. The SHA-3 types are not in it, so a 64-digit value names only
// SHA256/BLAKE3. With the default set alone, the shown XXH128 value is not recognised.
TEST(DigestLengthHint, NamesTheNewerTypesOfTheRowsShown) {
    const THashList shown = MakeList({{htMD5, kEmptyMD5}, {htXXH128, "99aa06d3014798d86001c324468d497f"}});
    const std::string xxh128 = "99aa06d3014798d86001c324468d497f";
    // The XXH128 row shown: the value is this file's XXH128.
    const THashTypes withXxh128(DefaultHashTypes().mask() | THashTypes{htXXH128, htBLAKE3}.mask());
    EXPECT_EQ(DigestNoteText({}, DigestLengthHint(xxh128, htSHA256, shown, withXxh128)),
              "It is this file's XXH128 digest.");
    // A 64-digit value on the MD5 row fits SHA256 and the shown BLAKE3, not the SHA-3 family.
    EXPECT_EQ(DigestNoteText({}, DigestLengthHint(std::string(64, 'a'), htMD5, shown, withXxh128)),
              "It has the length of a SHA256/BLAKE3 digest, which was not computed for this file.");
    // Without the row, the newer type is not named.
    EXPECT_EQ(DigestNoteText({}, DigestLengthHint(xxh128, htSHA256, shown, DefaultHashTypes())),
              "It has the length of a MD2/MD4/MD5/RipeMD128/ED2K digest and matches none of this file's.");
}

// When the digest came from a pasted line, the note starts with the line's file name before the
// length hint.
TEST(DigestLengthHint, ALineSaysWhereItsDigestCameFrom) {
    const THashList shown = MakeList({{htMD5, kEmptyMD5}});
    const TPastedDigest pasted = DigestFromPastedText(std::string(kEmptyMD5) + "  empty.txt");
    EXPECT_EQ(DigestNoteText(pasted, DigestLengthHint(pasted.Digest, htSHA256, shown, DefaultHashTypes())),
              "Digest read from the line for empty.txt. It is this file's MD5 digest.");
}

} // namespace
} // namespace dorvane
