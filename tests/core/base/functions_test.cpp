/*
 * Tests the shared helpers for size, speed, date, file attribute and text-encoding output, plus
 * string splitting, a string queue and version text. Tests that change process-wide state restore
 * it in their fixture's TearDown. FormatTest resets the number separators, and EncodingTest
 * returns the code page to 0, which lets the locale variables choose it. FileInfoTest gives each
 * test a scratch folder and sets TZ to UTC so file times compare as fixed values. Many tests run a
 * table of cases and stream the input after each expectation, so a failure names its case.
 */
#include "core/base/functions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <limits>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "support/environment.h"
#include "support/tempdir.h"

using namespace dorvane;

namespace {

// The first string is the decimal separator and the second the thousands separator, as the
// expected "1,024.00" and "1.024,00" show.
const TFormatSettings kEnglish{".", ","};
const TFormatSettings kGerman{",", "."};

// Fixes the number separators for one test and restores the locale's afterwards.
class FormatTest : public ::testing::Test {
protected:
    // Without this reset, separators set by one test would leak into every later test that formats
    // numbers.
    void TearDown() override { ResetFormatSettings(); }
};

// Renders bytes as uppercase two-digit hexadecimal pairs separated by single spaces, so encoding
// results compare readably; empty input gives "".
std::string hex(std::string_view bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        if (!out.empty())
            out += ' ';
        // The high nibble comes first: a byte of 0xE9 gives "E" and then "9".
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

} // namespace

// A unit is chosen by decimal thresholds but values are divided by powers of 1024. For 1000 bytes,
// 1000/1024 = 0.9765625 shows as 0.98 KB. For 1e6, 1e6/1048576 = 0.9537 shows as 0.95 MB.
TEST_F(FormatTest, FormatSizeUsesDecimalThresholdsAndBinaryDivisors) {
    struct Case {
        int64_t bytes;
        const char* english;
        const char* german;
    } cases[] = {
        {-1, "", ""},
        {0, "0 B", "0 B"},
        {999, "999 B", "999 B"},
        {1000, "0.98 KB", "0,98 KB"},
        {1024, "1.00 KB", "1,00 KB"},
        {1152, "1.13 KB", "1,13 KB"}, // exactly 1.125: the half goes up
        {999999, "976.56 KB", "976,56 KB"},
        {1000000, "0.95 MB", "0,95 MB"},
        {999999999, "953.67 MB", "953,67 MB"},
        {1000000000, "0.93 GB", "0,93 GB"},
        {1099511627776, "1,024.00 GB", "1.024,00 GB"},
        {std::numeric_limits<int64_t>::max(), "8,589,934,592.00 GB", "8.589.934.592,00 GB"},
    };
    // Both separator sets are applied to every case, so each value is checked in both styles.
    for (const auto& c : cases) {
        SetFormatSettings(kEnglish);
        EXPECT_EQ(FormatSize(c.bytes), c.english) << c.bytes;
        SetFormatSettings(kGerman);
        EXPECT_EQ(FormatSize(c.bytes), c.german) << c.bytes;
    }
}

// A thousands separator of several UTF-8 bytes must be inserted whole. 1024^4 bytes is 1024.00 GB,
// so it gets exactly one separator.
TEST_F(FormatTest, SeparatorsMayBeLongerThanOneByte) {
    SetFormatSettings({".", "\u202F"});
    EXPECT_EQ(FormatSize(1099511627776), "1\u202F024.00 GB");
}

// Negative, NaN and infinite speeds give an empty string. Below 1000 the byte count is rounded
// half to even: 0.5 gives 0, 1.5 gives 2 and 2.5 gives 2. 999.6 rounds to "1000 B/s" and stays in
// bytes, because the threshold is tested before rounding.
TEST_F(FormatTest, FormatSpeedRoundsBytesHalfToEvenAndScalesTheRest) {
    SetFormatSettings(kEnglish);
    struct Case {
        double speed;
        const char* expected;
    } cases[] = {
        {-0.1, ""},
        {std::nan(""), ""},
        {std::numeric_limits<double>::infinity(), ""},
        {0.0, "0 B/s"},
        {0.5, "0 B/s"},
        {1.5, "2 B/s"},
        {2.5, "2 B/s"},
        {999.4, "999 B/s"},
        {999.6, "1000 B/s"},
        {1000.0, "0.98 KB/s"},
        {999999.0, "976.56 KB/s"},
        {1e6, "0.95 MB/s"},
        {1e9, "0.93 GB/s"},
        {1099511627776.0, "1,024.00 GB/s"},
    };
    // Only the English separators are set for this test, so all expected strings use "." and ",".
    for (const auto& c : cases)
        EXPECT_EQ(FormatSpeed(c.speed), c.expected) << c.speed;
}

// InsertThousandSeparators takes its separator as an argument, and FormatSizeInBytes groups with
// "," whichever settings are active. The int64 minimum, whose magnitude has no positive int64, is
// still expected in full.
TEST_F(FormatTest, SizeInBytesAlwaysGroupsWithCommas) {
    struct Case {
        int64_t value;
        const char* grouped;
    } cases[] = {
        {0, "0"},
        {123, "123"},
        {1234, "1,234"},
        {12345, "12,345"},
        {123456, "123,456"},
        {1234567, "1,234,567"},
        {-1234567, "-1,234,567"},
        {std::numeric_limits<int64_t>::min(), "-9,223,372,036,854,775,808"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InsertThousandSeparators(',', c.value), c.grouped) << c.value;
    EXPECT_EQ(InsertThousandSeparators('.', 1234567), "1.234.567");

    // The same "12,345 bytes" is expected under both the German and the English settings.
    for (const auto& settings : {kEnglish, kGerman}) {
        SetFormatSettings(settings);
        EXPECT_EQ(FormatSizeInBytes(0), "0 bytes");
        EXPECT_EQ(FormatSizeInBytes(12345), "12,345 bytes");
    }
}

// The unit texts are overridden through const_cast to show that formatting reads the current
// message value at each call and does not cache it.
TEST_F(FormatTest, UnitTextsAreReadAtEachCall) {
    SetFormatSettings(kEnglish);
    const_cast<TMessageText&>(sSizeKB).setValue("Ko");
    const_cast<TMessageText&>(sSizeInBytes).setValue("%s octets");
    EXPECT_EQ(FormatSize(1024), "1.00 Ko");
    EXPECT_EQ(FormatSizeInBytes(1234), "1,234 octets");
    // resetAll has to restore the defaults before the test ends, or later tests would see "Ko" and
    // "octets". The last expectation confirms the reset.
    TMessageRegistry::instance().resetAll();
    EXPECT_EQ(FormatSize(1024), "1.00 KB");
}

// Each unit and error text must be registered under its catalogue key with this default wording.
TEST(Messages, RegisteredUnderTheirCatalogueKeys) {
    const std::pair<const char*, const char*> texts[] = {
        {"ufunctions.ssizebytes", "B"},
        {"ufunctions.ssizekb", "KB"},
        {"ufunctions.ssizemb", "MB"},
        {"ufunctions.ssizegb", "GB"},
        {"ufunctions.ssizeinbytes", "%s bytes"},
        {"ufunctions.sspeedpersecbytes", "B/s"},
        {"ufunctions.sspeedperseckb", "KB/s"},
        {"ufunctions.sspeedpersecmb", "MB/s"},
        {"ufunctions.sspeedpersecgb", "GB/s"},
        {"ufunctions.sshellopenfileerror", "Could not open the following path:"},
    };
    for (const auto& [key, text] : texts) {
        const TMessageText* found = TMessageRegistry::instance().find(key);
        // ASSERT stops the iteration before a null result is dereferenced.
        ASSERT_NE(found, nullptr) << key;
        EXPECT_EQ(found->defaultText(), text);
    }
}

// Each of the seven low bits owns one fixed position, and a clear bit prints "-". The value 127
// sets all seven bits. 0xFFFFFF80 sets only the higher bits, which print nothing.
TEST(FileAttributes, SevenLettersInFixedPositions) {
    struct Case {
        uint32_t attributes;
        const char* text;
    } cases[] = {
        {0, "-------"},
        {faArchive, "-----A-"},
        {faReadOnly | faHidden | faDirectory, "RH--D--"},
        {faSymLink | faSystem, "--S---L"},
        {127, "RHSVDAL"},
        {0xFFFFFF80u, "-------"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileAttributesToString(c.attributes), c.text) << c.attributes;
}

// The TZ rule makes local time one hour ahead of UTC in winter and two hours ahead in summer.
// 1540298096 is 12:34:56 UTC, so it shows as 14:34:56 in summer time. 1516017600 is 12:00 UTC and
// shows as 13:00 in winter.
TEST(DateTime, LocalTimeFollowsTheRulesOfThatDate) {
    // Central European time: +1 in winter, +2 in summer.
    dorvane::test::ScopedEnvironment tz("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    EXPECT_EQ(UnixTimeToLocal(1540298096), (TDateTime{2018, 10, 23, 14, 34, 56}));
    EXPECT_EQ(UnixTimeToLocal(1516017600), (TDateTime{2018, 1, 15, 13, 0, 0}));
    // A seconds value this large cannot be converted and must raise std::system_error.
    EXPECT_THROW(UnixTimeToLocal(std::numeric_limits<int64_t>::max()), std::system_error);
}

// An all-zero TDateTime prints as an empty string; any other value prints with zero-padded fields.
TEST(DateTime, FormatDateTimeIsEmptyForZero) {
    EXPECT_EQ(FormatDateTime(TDateTime{}), "");
    EXPECT_EQ(FormatDateTime(TDateTime{2018, 1, 5, 3, 4, 9}), "2018-01-05 03:04:09");
}

// Each test gets its own scratch folder. TZ is forced to UTC so modification times match fixed
// TDateTime values.
class FileInfoTest : public ::testing::Test {
protected:
    dorvane::test::TempDir dir;
    dorvane::test::ScopedEnvironment tz{"TZ", "UTC0"};

    // The access and modification times are both set to the given seconds. Passing follow as false
    // adds AT_SYMLINK_NOFOLLOW, which sets the times of a link itself rather than of its target.
    static void setModified(const std::string& path, int64_t seconds, bool follow = true) {
        const timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, follow ? 0 : AT_SYMLINK_NOFOLLOW), 0);
    }
};

TEST_F(FileInfoTest, PlainFileReportsSizeTimeAndNoLetters) {
    const std::string path = dir.write("data.bin", std::string(12345, 'x'));
    setModified(path, 1540298096);
    TFileInfo info;
    ASSERT_TRUE(GetFileInfo(path, info));
    EXPECT_TRUE(info.Valid);
    EXPECT_EQ(info.Size, 12345);
    // With TZ at UTC, 1540298096 comes back as 12:34:56, two hours earlier than in the CET test.
    EXPECT_EQ(info.Modified, (TDateTime{2018, 10, 23, 12, 34, 56}));
    // The birth time is today's (or none where the file system keeps none), never the back-dated write time.
    EXPECT_NE(info.Created, info.Modified);
    EXPECT_EQ(FileAttributesToString(info.Attributes), "-------");
}

// Builds one of each special entry so their letters and sizes can be compared in a single table.
TEST_F(FileInfoTest, AttributeLettersOfSpecialEntries) {
    const std::string target = dir.write("target.txt", "12345");
    const std::string readOnly = dir.write("locked.txt", "x");
    ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);
    const std::string hidden = dir.write(".hidden", "x");
    const std::string folder = dir.file("folder");
    std::filesystem::create_directory(folder);
    const std::string hiddenFolder = dir.file(".config");
    std::filesystem::create_directory(hiddenFolder);
    const std::string link = dir.file("link");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    const std::string folderLink = dir.file("folderlink");
    ASSERT_EQ(symlink(folder.c_str(), folderLink.c_str()), 0);
    const std::string fifo = dir.file("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);

    struct Case {
        std::string path;
        const char* letters;
        int64_t size;
    } cases[] = {
        {readOnly, "R------", 1},
        {hidden, "-H-----", 1},
        {folder, "----D--", 0},
        {folder + "/", "----D--", 0},
        {hiddenFolder + "/", "-H--D--", 0},
        {folder + "/.", "----D--", 0},
        {link, "------L", 5},
        {folderLink, "----D-L", 0},
        {fifo, "--S----", 0},
    };
    for (const auto& c : cases) {
        TFileInfo info;
        ASSERT_TRUE(GetFileInfo(c.path, info)) << c.path;
        EXPECT_EQ(FileAttributesToString(info.Attributes), c.letters) << c.path;
        EXPECT_EQ(info.Size, c.size) << c.path;
    }
}

// A link that resolves reports its target's size and time. A dangling link reports itself.
TEST_F(FileInfoTest, LinkReportsItsTargetAndDanglingLinkItself) {
    const std::string target = dir.write("target.txt", "12345");
    setModified(target, 1540298096);
    const std::string link = dir.file("link");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    TFileInfo info;
    ASSERT_TRUE(GetFileInfo(link, info));
    EXPECT_EQ(info.Size, 5);
    EXPECT_EQ(info.Modified, (TDateTime{2018, 10, 23, 12, 34, 56}));

    const std::string dangling = dir.file("dangling");
    const std::string nowhere = dir.file("nowhere");
    ASSERT_EQ(symlink(nowhere.c_str(), dangling.c_str()), 0);
    setModified(dangling, 1516017600, false);
    TFileInfo linkInfo;
    ASSERT_TRUE(GetFileInfo(dangling, linkInfo));
    EXPECT_TRUE(linkInfo.Valid);
    // The dangling link's size is the length of the target path it stores. Its time is the one set
    // with no-follow, 12:00 UTC.
    EXPECT_EQ(linkInfo.Size, static_cast<int64_t>(nowhere.size()));
    EXPECT_EQ(linkInfo.Modified, (TDateTime{2018, 1, 15, 12, 0, 0}));
    EXPECT_EQ(FileAttributesToString(linkInfo.Attributes), "------L");
}

// On failure the fields of info are left as they were, so a caller can tell nothing was found only
// from the return value and Valid.
TEST_F(FileInfoTest, NothingFoundLeavesInfoUntouched) {
    TFileInfo sentinel;
    sentinel.Size = 77;
    sentinel.Attributes = faArchive;
    sentinel.Modified = TDateTime{2001, 2, 3, 4, 5, 6};
    // A missing file, an empty path and a path with an embedded NUL byte must all fail.
    for (const std::string& path :
         {dir.file("missing"), std::string(), dir.file("a") + std::string(1, '\0')}) {
        TFileInfo info = sentinel;
        EXPECT_FALSE(GetFileInfo(path, info));
        EXPECT_EQ(info.Size, 77);
        EXPECT_EQ(info.Attributes, uint32_t(faArchive));
        EXPECT_EQ(info.Modified, sentinel.Modified);
        EXPECT_FALSE(info.Valid);
    }
}

class EncodingTest : public ::testing::Test {
protected:
    // Code page 0 leaves the choice to the locale variables, which the next test relies on.
    void TearDown() override { SetAnsiCodePage(0); }
};

// Each case sets a code page and checks both the bytes to be hashed and the text shown for them.
// teUnicode writes two bytes per unit, low byte first, so a character outside the basic plane
// takes four bytes. In teANSI a character the code page lacks, or any malformed byte, becomes "?".
TEST_F(EncodingTest, BytesAndShownTextPerEncoding) {
    struct Case {
        const char* text;
        TTextEncoding encoding;
        int codePage;
        const char* bytes; // hexadecimal
        const char* shown;
    } cases[] = {
        {"\u00E9", teUTF8, 1252, "C3 A9", "\u00E9"},
        {"\u00E9", teUnicode, 1252, "E9 00", "\u00E9"},
        {"\u00E9", teANSI, 1252, "E9", "\u00E9"},
        {"\u20AC", teANSI, 1252, "80", "\u20AC"},
        {"a\u03A9b", teANSI, 1252, "61 3F 62", "a?b"},      // Omega is missing from Western
        {"a\u03A9b", teANSI, 1253, "61 D9 62", "a\u03A9b"}, // and present in Greek
        {"\u65E5", teANSI, 932, "93 FA", "\u65E5"},
        {"a\u1EBF\u00EA", teANSI, 1258, "61 EA EC EA", "a\u1EBF\u00EA"}, // Vietnamese keeps tone marks apart
        {"\U0001F600", teUnicode, 1252, "3D D8 00 DE", "\U0001F600"},
        {"\U0001F600", teANSI, 1252, "3F", "?"},
        {"", teANSI, 1252, "", ""},
        // Malformed input: each stray byte counts as one unknown character.
        {"a\xC3", teUnicode, 1252, "61 00 FD FF", "a\uFFFD"},
        {"a\xFF\xC3(b", teANSI, 1252, "61 3F 3F 28 62",
         "a?"
         "?(b"},
        {"\xED\xA0\x80", teUnicode, 1252, "FD FF FD FF FD FF", "\uFFFD\uFFFD\uFFFD"}, // encoded surrogate
    };
    for (const auto& c : cases) {
        SetAnsiCodePage(c.codePage);
        const TEncodedText r = EncodeTextForHashing(c.text, c.encoding);
        // The input text is printed as hex, so invisible or malformed bytes can be read in the
        // failure message.
        EXPECT_EQ(hex(r.Bytes), c.bytes) << hex(c.text) << " as " << c.encoding;
        EXPECT_EQ(r.Shown, c.shown) << hex(c.text) << " as " << c.encoding;
    }
}

// The value 3 matches none of the three named encodings used above. It returns the text unchanged
// as both bytes and shown text, including an invalid 0xFF byte.
TEST_F(EncodingTest, AnyOtherEncodingValueHashesUtf8AsIs) {
    const std::string text = "a\xFF\u00E9";
    const TEncodedText r = EncodeTextForHashing(text, static_cast<TTextEncoding>(3));
    EXPECT_EQ(r.Bytes, text);
    EXPECT_EQ(r.Shown, text);
}

// The language and region decide the code page. "@latin" turns Serbian from 1251 to 1250, and
// Traditional Chinese regions use 950 instead of 936. "C", "POSIX", "C.UTF-8" and an empty name
// fall back to 1252.
TEST_F(EncodingTest, CodePageOfTheLocaleLanguage) {
    struct Case {
        const char* locale;
        int codePage;
    } cases[] = {
        {"de_DE.UTF-8", 1252}, {"en_US", 1252},
        {"pl_PL.UTF-8", 1250}, {"sr_RS", 1251},
        {"sr_RS@latin", 1250}, {"ru_RU.UTF-8", 1251},
        {"el_GR", 1253},       {"tr_TR", 1254},
        {"he_IL", 1255},       {"ar_EG", 1256},
        {"lt_LT", 1257},       {"vi_VN", 1258},
        {"th_TH", 874},        {"ja_JP.eucJP", 932},
        {"zh_CN.UTF-8", 936},  {"ko_KR", 949},
        {"zh_TW", 950},        {"zh_HK.UTF-8", 950},
        {"C", 1252},           {"POSIX", 1252},
        {"C.UTF-8", 1252},     {"", 1252},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AnsiCodePageForLocale(c.locale), c.codePage) << c.locale;
}

// LC_ALL wins over LC_CTYPE, which wins over LANG. With none set the name is CP1252.
TEST_F(EncodingTest, LocaleVariablesAreReadInTheLibraryOrder) {
    SetAnsiCodePage(0);
    struct Case {
        std::optional<std::string> all, ctype, lang;
        const char* expected;
    } cases[] = {
        {std::nullopt, std::nullopt, std::nullopt, "CP1252"},
        {std::nullopt, std::nullopt, "ru_RU.UTF-8", "CP1251"},
        {std::nullopt, "pl_PL.UTF-8", "ru_RU.UTF-8", "CP1250"},
        {"", "pl_PL.UTF-8", "ru_RU.UTF-8", "CP1250"}, // empty counts as unset
        {"el_GR.UTF-8", "pl_PL.UTF-8", "ru_RU.UTF-8", "CP1253"},
    };
    for (const auto& c : cases) {
        // Each ScopedEnvironment sets or unsets its variable for one iteration; nullopt means
        // unset.
        dorvane::test::ScopedEnvironment all("LC_ALL", c.all), ctype("LC_CTYPE", c.ctype),
            lang("LANG", c.lang);
        EXPECT_EQ(AnsiCodePageName(), c.expected);
    }
    // A nonzero code page set explicitly overrides the locale variables.
    SetAnsiCodePage(1255);
    EXPECT_EQ(AnsiCodePageName(), "CP1255");
}

// Every character in separators splits the text. Pieces are appended after whatever target already
// holds, empty pieces are dropped, and spaces inside a piece are kept. An empty separator list
// yields the whole text as one piece.
TEST(SplitString, DropsEmptyPiecesAndAppends) {
    struct Case {
        const char* text;
        const char* separators;
        std::vector<std::string> pieces;
    } cases[] = {
        {"CRC32,MD5,,SHA1,", ",", {"CRC32", "MD5", "SHA1"}},
        {",,", ",", {}},
        {"", ",", {}},
        {"a b;;c", " ;", {"a", "b", "c"}},
        {" a ,b", ",", {" a ", "b"}},
        {"abc", "", {"abc"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> target{"kept"};
        SplitString(c.text, c.separators, target);
        std::vector<std::string> expected{"kept"};
        expected.insert(expected.end(), c.pieces.begin(), c.pieces.end());
        EXPECT_EQ(target, expected) << c.text;
    }
}

TEST(StringQueue, FirstInFirstOut) {
    TStringQueue queue;
    queue.Push("A");
    queue.Push("B");
    queue.Push("C");
    EXPECT_EQ(queue.Count(), 3);
    std::string s;
    ASSERT_TRUE(queue.Pop(s));
    EXPECT_EQ(s, "A");
    ASSERT_TRUE(queue.Pop(s));
    EXPECT_EQ(s, "B");
    queue.Push("D");
    ASSERT_TRUE(queue.Pop(s));
    EXPECT_EQ(s, "C");
    ASSERT_TRUE(queue.Pop(s));
    EXPECT_EQ(s, "D");
    // A failed Pop on an empty queue returns false and clears the output string, so "stale" must
    // become "".
    s = "stale";
    EXPECT_FALSE(queue.Pop(s));
    EXPECT_EQ(s, "");

    queue.Push("E");
    queue.Clear();
    EXPECT_EQ(queue.Count(), 0);
    EXPECT_FALSE(queue.Pop(s));
}

TEST(Version, TextOfTheFourParts) {
    struct Case {
        TAppVersion version;
        const char* text;
    } cases[] = {
        {{3, 4, 0, 0}, "3.4"},          {{3, 4, 1, 0}, "3.4.1"},
        {{3, 4, 0, 2}, "3.4.0.2 Beta"}, {{3, 4, 1, 2}, "3.4.1.2 Beta"},
        {{3, 0, 0, 0}, "3.0"},          {{65535, 65535, 65535, 65535}, "65535.65535.65535.65535 Beta"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppVersionToString(c.version), c.text);
}
