#include "core/settings/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "core/settings/inifile.h"
#include "support/privileges.h"
#include "support/tempdir.h"

using namespace dorvane;
using dorvane::test::ReadFileBytes;
using dorvane::test::RunWithoutPrivileges;
using dorvane::test::TempDir;
using namespace std::string_literals;

namespace {

const std::string dataDir = DORVANE_TEST_DATA "/settings/";

// A shown main window, as the tracker sees it.
class TFakeForm : public ILocationForm {
public:
    TRect bounds;
    bool Visible() const override { return true; }
    int WindowState() const override { return 0; }
    void SetWindowState(int) override {}
    TRect Bounds() const override { return bounds; }
    void SetBounds(const TRect& r) override { bounds = r; }
    TRect RestoredBounds() const override { return bounds; }
    void SetRestoredBounds(const TRect& r) override { bounds = r; }
    void DisableAutoPlacement() override {}
    TRect VirtualDesktop() const override { return {0, 0, 1920, 1080}; }
};

std::string saveText(TSettings& s) {
    std::ostringstream out;
    s.SaveToStream(out);
    return out.str();
}

void loadText(TSettings& s, const std::string& text) {
    std::istringstream in(text);
    s.LoadFromStream(in);
}

TEST(Settings, FirstRunFileIsWrittenExactly) {
    TSettings s;
    s.LanguageCode = "xx";
    s.Reset();
    TFakeForm mainWindow;
    mainWindow.bounds = {120, 80, 449, 600};
    s.MainFormLocation.Attach(&mainWindow);

    const std::string expected = ReadFileBytes(dataDir + "first-run.ini");
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(saveText(s), expected);

    TempDir tmp;
    ASSERT_TRUE(s.Save(tmp.file("Settings.ini")));
    EXPECT_EQ(ReadFileBytes(tmp.file("Settings.ini")), expected);
    s.MainFormLocation.Attach(nullptr);

    // Reading the file back and writing it again changes nothing.
    TSettings again;
    again.Load(tmp.file("Settings.ini"));
    EXPECT_EQ(saveText(again), expected);
}

TEST(Settings, HandEditedFileIsReadAndNormalisedOnSave) {
    TempDir tmp;
    const std::string file = tmp.write("Settings.ini", ReadFileBytes(dataDir + "hand-edited.ini"));
    TSettings s;
    s.Load(file);
    EXPECT_TRUE(s.UpperCaseHash);
    EXPECT_EQ(s.HashTypes, (THashTypes{htMD5, htSHA256}));
    EXPECT_EQ(s.LanguageCode, "de");
    EXPECT_FALSE(s.StayOnTop); // it stood in an unknown section
    EXPECT_EQ(s.SaveLogFileName, "/home/u/logs\\");
    EXPECT_TRUE(s.SaveLogUseFullPath);

    // Comments, unknown keys and sections are gone after the save.
    ASSERT_TRUE(s.Save(file));
    EXPECT_EQ(ReadFileBytes(file), ReadFileBytes(dataDir + "hand-edited.saved.ini"));
}

// Names relative to the log's folder have a key of their own, written only when chosen: every
// other file stays byte for byte as before, and a copy that does not know the key reads names only.
TEST(Settings, RelativeNamesAreAKeyOfTheirOwn) {
    TSettings s;
    const std::string plain = saveText(s);
    EXPECT_EQ(plain.find("UseRelativePath"), std::string::npos);

    s.SaveLogUseRelativePath = true;
    const std::string text = saveText(s);
    EXPECT_NE(text.find("UseFullPath=0\r\nUseRelativePath=1\r\n"), std::string::npos) << text;
    TSettings back;
    loadText(back, text);
    EXPECT_TRUE(back.SaveLogUseRelativePath);
    EXPECT_FALSE(back.SaveLogUseFullPath);
    // A file without the key, read at start after the defaults, leaves the choice off.
    TSettings fresh;
    loadText(fresh, plain);
    EXPECT_FALSE(fresh.SaveLogUseRelativePath);
}

// A file as the program wrote it before it had newer rows reads as it always did and is written
// back byte for byte; newer rows add their own keys to it and change no other line.
TEST(Settings, NewerRowsAddOnlyKeysOfTheirOwn) {
    const std::string before = ReadFileBytes(dataDir + "before-newer-rows.ini");
    ASSERT_FALSE(before.empty());
    TSettings s;
    loadText(s, before);
    EXPECT_TRUE(s.UpperCaseHash);
    EXPECT_EQ(s.HashTypes, (THashTypes{htCRC32, htMD5, htSHA1, htSHA256, htED2K}));
    EXPECT_TRUE(s.NewerHashRows.empty());
    EXPECT_EQ(s.SaveLogHashType, htSHA256);
    EXPECT_EQ(s.SaveLogVerifyFormat, vfSUM);
    EXPECT_TRUE(s.SaveLogUseRelativePath);
    EXPECT_FALSE(s.LogViewerIncludeHeaderInExport);
    EXPECT_EQ(s.LanguageCode, "de");
    EXPECT_TRUE(s.VerifyLocation.Remember());
    EXPECT_EQ(saveText(s), before);

    // Three newer rows, two of them ticked: two lines more, after HashTypes, which keeps the ten.
    s.NewerHashRows = THashTypes{htSHA3_256, htBLAKE3, htXXH3};
    s.HashTypes.include(htBLAKE3);
    s.HashTypes.include(htXXH3);
    s.HashTypes.include(htCRC32C); // no row: not stored
    const std::string with = saveText(s);
    std::string expected = before;
    const std::string hashTypes = "HashTypes=CRC32,MD5,SHA1,SHA256,ED2K\r\n";
    ASSERT_NE(expected.find(hashTypes), std::string::npos);
    expected.insert(expected.find(hashTypes) + hashTypes.size(),
                    "NewerHashRows=SHA3-256,BLAKE3,XXH3\r\nNewerHashTypes=BLAKE3,XXH3\r\n");
    EXPECT_EQ(with, expected);

    // Read back, the rows and every tick are there again.
    TSettings back;
    loadText(back, with);
    EXPECT_EQ(back.NewerHashRows, (THashTypes{htSHA3_256, htBLAKE3, htXXH3}));
    EXPECT_EQ(back.HashTypes, (THashTypes{htCRC32, htMD5, htSHA1, htSHA256, htED2K, htBLAKE3, htXXH3}));
    EXPECT_EQ(saveText(back), with);

    // The rows turned off again: the file is the one of before.
    back.NewerHashRows = THashTypes();
    EXPECT_EQ(saveText(back), before);
}

// Save Log's newer choice leaves HashType automatic, as a copy that knows only the ten reads it.
TEST(Settings, SaveLogsNewerTypeStandsBesideAnAutomaticHashType) {
    TSettings s;
    const std::string plain = saveText(s);
    s.SaveLogHashType = htXXH128;
    const std::string text = saveText(s);
    std::string expected = plain;
    const std::string hashType = "HashType=\r\n";
    ASSERT_NE(expected.find(hashType), std::string::npos);
    expected.insert(expected.find(hashType) + hashType.size(), "NewerHashType=XXH128\r\n");
    EXPECT_EQ(text, expected);
    TSettings back;
    loadText(back, text);
    EXPECT_EQ(back.SaveLogHashType, htXXH128);
    // A classic choice afterwards takes the old key alone again.
    back.SaveLogHashType = htMD5;
    EXPECT_EQ(saveText(back).find("NewerHashType"), std::string::npos);
}

// The verification window's location is written only while it is remembered: every file of a user
// who never asked for it stays byte for byte as before.
TEST(Settings, VerifyWindowLocationIsWrittenOnlyWhenRemembered) {
    TSettings s;
    const std::string plain = saveText(s);
    EXPECT_EQ(plain.find("\nVerify="), std::string::npos) << plain;
    // Not remembered: the key goes at the next save, whatever it held.
    loadText(s, plain + "[Location]\r\nVerify=0,10,20,300,200,0\r\n");
    EXPECT_FALSE(s.VerifyLocation.Remember());
    EXPECT_TRUE(s.VerifyLocation.Location.Valid);
    EXPECT_EQ(saveText(s), plain);

    // Remembered: written after the log viewer's, as the tracker captures the shown window.
    TFakeForm window;
    window.bounds = {40, 30, 700, 420};
    s.VerifyLocation.SetRemember(true);
    s.VerifyLocation.Attach(&window);
    const std::string text = saveText(s);
    s.VerifyLocation.Attach(nullptr);
    EXPECT_NE(text.find("LogViewer=0\r\nVerify=1,40,30,700,420,0\r\n"), std::string::npos) << text;
    TSettings back;
    loadText(back, text);
    EXPECT_TRUE(back.VerifyLocation.Remember());
    EXPECT_EQ(back.VerifyLocation.Location.Width, 700);
    EXPECT_EQ(saveText(back), text);

    // Remembered before any capture: the flag alone survives.
    loadText(back, "[Location]\r\nVerify=1\r\n");
    EXPECT_NE(saveText(back).find("LogViewer=0\r\nVerify=1\r\n"), std::string::npos);
    back.Reset();
    EXPECT_FALSE(back.VerifyLocation.Remember());
    EXPECT_EQ(saveText(back), plain);
}

// One file loaded over another (the first is often empty): which value each key ends up with,
// read back from the file written afterwards.
struct ReadCase {
    std::string before;
    std::string text;
    std::string section;
    std::string key;
    std::string written;
};

class ReadingRules : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadingRules, GiveTheExpectedValue) {
    const ReadCase& c = GetParam();
    TSettings s;
    loadText(s, c.before);
    loadText(s, c.text);
    TIniFile saved;
    saved.LoadFromText(saveText(s));
    ASSERT_TRUE(saved.ValueExists(c.section, c.key));
    EXPECT_EQ(saved.ReadString(c.section, c.key, "(missing)"), c.written);
}

const std::string allTypes = "CRC32,MD2,MD4,MD5,SHA1,SHA256,SHA512,RipeMD128,RipeMD160,ED2K";

INSTANTIATE_TEST_SUITE_P(
    Keys, ReadingRules,
    ::testing::Values(
        // Hash type lists: case-sensitive names, empty pieces dropped, pieces not trimmed.
        ReadCase{"", "[General]\r\nHashTypes=\r\n", "General", "HashTypes", ""},
        ReadCase{"", "[General]\r\n", "General", "HashTypes", allTypes},
        ReadCase{"", "[General]\r\nHashTypes=md5\r\n", "General", "HashTypes", ""},
        ReadCase{"", "[General]\r\nHashTypes=CRC32,,MD5\r\n", "General", "HashTypes", "CRC32,MD5"},
        ReadCase{"", "[General]\r\nHashTypes=CRC32, MD5\r\n", "General", "HashTypes", "CRC32"},
        ReadCase{"", "[General]\r\nHashTypes=ED2K,CRC32,ED2K\r\n", "General", "HashTypes", "CRC32,ED2K"},
        ReadCase{"[General]\nHashTypes=MD5", "", "General", "HashTypes", "MD5"},
        // HashTypes holds the ten classic types: a newer name adds nothing there.
        ReadCase{"", "[General]\r\nHashTypes=BLAKE3,MD5,XXH3,SHA3-256\r\n", "General", "HashTypes", "MD5"},
        ReadCase{"", "[General]\r\nHashTypes=BLAKE3,MD5\r\nNewerHashRows=BLAKE3\r\n", "General", "HashTypes",
                 "MD5"},
        // The newer rows: newer names only, as written; their ticks (all of them when the key is
        // missing) only among them.
        ReadCase{"", "[General]\r\nNewerHashRows=XXH3,MD5,sha3-256,,BLAKE3\r\n", "General", "NewerHashRows",
                 "BLAKE3,XXH3"},
        ReadCase{"", "[General]\r\nNewerHashRows=XXH3,BLAKE3\r\n", "General", "NewerHashTypes",
                 "BLAKE3,XXH3"},
        ReadCase{"", "[General]\r\nNewerHashRows=XXH3,BLAKE3\r\nNewerHashTypes=\r\n", "General",
                 "NewerHashTypes", ""},
        ReadCase{"", "[General]\r\nNewerHashRows=BLAKE3\r\nNewerHashTypes=XXH3,BLAKE3,MD5\r\n", "General",
                 "NewerHashTypes", "BLAKE3"},
        ReadCase{"[General]\nNewerHashRows=SHA224\nNewerHashTypes=", "[General]\r\n", "General",
                 "NewerHashRows", "SHA224"},
        ReadCase{"[General]\nNewerHashRows=SHA224", "[General]\r\nNewerHashRows=CRC32C\r\n", "General",
                 "NewerHashTypes", "CRC32C"},
        // One hash type and the format.
        ReadCase{"", "[SaveLog]\r\nHashType=RipeMD160\r\n", "SaveLog", "HashType", "RipeMD160"},
        ReadCase{"", "[SaveLog]\r\nHashType=md5\r\n", "SaveLog", "HashType", ""},
        ReadCase{"[SaveLog]\nHashType=MD5", "", "SaveLog", "HashType", "MD5"},
        ReadCase{"[SaveLog]\nHashType=MD5", "[SaveLog]\r\nHashType=BLAKE3\r\n", "SaveLog", "HashType", ""},
        // A newer type for Save Log has a key of its own; a classic type named in HashType wins.
        ReadCase{"", "[SaveLog]\r\nHashType=\r\nNewerHashType=BLAKE3\r\n", "SaveLog", "NewerHashType",
                 "BLAKE3"},
        ReadCase{"", "[SaveLog]\r\nNewerHashType=XXH128\r\n", "SaveLog", "HashType", ""},
        ReadCase{"", "[SaveLog]\r\nHashType=MD5\r\nNewerHashType=BLAKE3\r\n", "SaveLog", "HashType", "MD5"},
        ReadCase{"", "[SaveLog]\r\nNewerHashType=MD5\r\n", "SaveLog", "HashType", ""},
        ReadCase{"", "[SaveLog]\r\nVerifyFormat=sfv\r\n", "SaveLog", "VerifyFormat", ""},
        ReadCase{"", "[SaveLog]\r\nVerifyFormat=SUM\r\n", "SaveLog", "VerifyFormat", "SUM"},
        ReadCase{"", "[SaveLog]\r\n", "SaveLog", "VerifyFormat", "SFV"},
        ReadCase{"[SaveLog]\nVerifyFormat=SUM", "[SaveLog]\r\n", "SaveLog", "VerifyFormat", "SUM"},
        // Booleans: only a leading "1" is true; missing or empty keeps the current value.
        ReadCase{"", "[General]\r\nUpperCaseHash=true\r\n", "General", "UpperCaseHash", "0"},
        ReadCase{"", "[General]\r\nUpperCaseHash=1abc\r\n", "General", "UpperCaseHash", "1"},
        ReadCase{"", "[General]\r\nUpperCaseHash=  1  \r\n", "General", "UpperCaseHash", "1"},
        ReadCase{"", "[LogViewer]\r\nIncludeHeaderInExport=\r\n", "LogViewer", "IncludeHeaderInExport", "1"},
        ReadCase{"", "[LogViewer]\r\nIncludeHeaderInExport=0\r\n", "LogViewer", "IncludeHeaderInExport", "0"},
        ReadCase{"[General]\nStayOnTop=1", "[General]\r\nStayOnTop=\r\n", "General", "StayOnTop", "1"},
        ReadCase{"[General]\nStayOnTop=1", "", "General", "StayOnTop", "1"},
        // Texts: a present key replaces even with an empty value, a missing key keeps.
        ReadCase{"[General]\nLanguageCode=de", "[General]\r\nLanguageCode=\r\n", "General", "LanguageCode",
                 ""},
        ReadCase{"[General]\nLanguageCode=de", "[General]\r\n", "General", "LanguageCode", "de"},
        ReadCase{"", "[SaveLog]\r\nFileName=  /tmp/x y  \r\n", "SaveLog", "FileName", "/tmp/x y"},
        ReadCase{"", "[SaveLog]\r\nFileName==a=b\r\n", "SaveLog", "FileName", "=a=b"},
        // Locations: a missing key clears, even over an earlier value.
        ReadCase{"", "[Location]\r\nMainForm= 1,100,50,400,300,0 \r\n", "Location", "MainForm",
                 "1,100,50,400,300,0"},
        ReadCase{"[Location]\nMainForm=1,1,2,3,4,0", "[Location]\r\n", "Location", "MainForm", "0"},
        ReadCase{"", "[Location]\r\nLogViewer=1,abc\r\n", "Location", "LogViewer", "1"},
        ReadCase{"", "[LogViewer]\r\nLogViewer=1,1,2,3,4,0\r\n", "Location", "LogViewer", "0"},
        // Names match without regard to case; comments, unknown sections and keys
        // outside any section are ignored; the first of two equal keys wins.
        ReadCase{"", "[GENERAL]\r\nupperCASEhash=1\r\n", "General", "UpperCaseHash", "1"},
        ReadCase{"", "[General]\r\n;UpperCaseHash=1\r\n", "General", "UpperCaseHash", "0"},
        ReadCase{"", "[Other]\r\nUpperCaseHash=1\r\n", "General", "UpperCaseHash", "0"},
        ReadCase{"", "UpperCaseHash=1\r\n[General]\r\n", "General", "UpperCaseHash", "0"},
        ReadCase{"", "[General]\r\nUpperCaseHash=1\r\nUpperCaseHash=0\r\n", "General", "UpperCaseHash", "1"},
        ReadCase{"", "[General]\r\n[General]\r\nStayOnTop=1\r\n", "General", "StayOnTop", "1"},
        ReadCase{"", "[General\r\nStayOnTop=1\r\n", "General", "StayOnTop", "0"},
        // Byte-order mark and every kind of line end.
        ReadCase{"", "\xEF\xBB\xBF[General]\r\nStayOnTop=1\r\n", "General", "StayOnTop", "1"},
        ReadCase{"", "[General]\nStayOnTop=1\nToolbarCaptions=1", "General", "ToolbarCaptions", "1"},
        ReadCase{"", "[General]\rStayOnTop=1\rToolbarCaptions=1\r", "General", "ToolbarCaptions", "1"},
        ReadCase{"", "[General]\n\rStayOnTop=1", "General", "StayOnTop", "1"},
        // Binary junk does not derail the lines around it.
        ReadCase{"", "\0\xff[x]\0\n[General]\nLanguageCode=a\0b\n\xfe\xfe\nStayOnTop=1"s, "General",
                 "LanguageCode", "a\0b"s},
        ReadCase{"", "\0\xff[x]\0\n[General]\nLanguageCode=a\0b\n\xfe\xfe\nStayOnTop=1"s, "General",
                 "StayOnTop", "1"}));

TEST(Settings, AwkwardTextValuesSurviveASaveAndLoad) {
    const std::string values[] = {
        "/home/u/logs\\",  "C:\\logs\\\\", "a=b\\",        ";not a comment",
        "[not a section]", "%HOME%",       "ünïcode/名前", "tab\tinside",
    };
    for (const std::string& value : values) {
        TSettings s;
        s.SaveLogFileName = value;
        s.LanguageCode = value;
        s.SaveLogUseFullPath = true; // the key after FileName must not be swallowed
        TSettings back;
        loadText(back, saveText(s));
        EXPECT_EQ(back.SaveLogFileName, value);
        EXPECT_EQ(back.LanguageCode, value);
        EXPECT_TRUE(back.SaveLogUseFullPath) << value;
    }
}

TEST(Settings, LineBreakInAValueCannotInjectKeys) {
    TSettings s;
    s.SaveLogFileName = "/tmp/a\r\nUseFullPath=1\n[General]\nStayOnTop=1";
    TSettings back;
    loadText(back, saveText(s));
    EXPECT_EQ(back.SaveLogFileName, "/tmp/a");
    EXPECT_FALSE(back.SaveLogUseFullPath);
    EXPECT_FALSE(back.StayOnTop);
}

TEST(Settings, SaveCreatesMissingFolders) {
    TempDir tmp;
    const std::string file = tmp.file("a/b/c/Settings.ini");
    TSettings s;
    s.StayOnTop = true;
    ASSERT_TRUE(s.Save(file));
    TSettings back;
    back.Load(file);
    EXPECT_TRUE(back.StayOnTop);
    // Nothing but the settings file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.file("a/b/c")),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(Settings, SaveThroughALinkReplacesTheLinkedFile) {
    TempDir tmp;
    const std::string real = tmp.write("dotfiles/Settings.ini", "old");
    std::filesystem::create_directories(tmp.file("config"));
    std::filesystem::create_symlink("../dotfiles/Settings.ini", tmp.file("config/Settings.ini"));
    TSettings s;
    ASSERT_TRUE(s.Save(tmp.file("config/Settings.ini")));
    EXPECT_TRUE(std::filesystem::is_symlink(tmp.file("config/Settings.ini")));
    EXPECT_EQ(ReadFileBytes(real), saveText(s));
}

TEST(Settings, FailedSaveReturnsFalseAndKeepsTheOldFile) {
    TempDir tmp;
    const std::string old = ReadFileBytes(dataDir + "hand-edited.ini");
    TSettings s;
    s.StayOnTop = true;

    // A folder that cannot be created because a file holds its name.
    tmp.write("blocker", "x");
    EXPECT_FALSE(s.Save(tmp.file("blocker/Settings.ini")));
    // No file name at all.
    EXPECT_FALSE(s.Save(tmp.file("folder/")));
    EXPECT_FALSE(s.Save(""));
    // The cause comes back in the system's words.
    std::string reason;
    EXPECT_FALSE(s.Save(tmp.file("blocker/Settings.ini"), &reason));
    EXPECT_EQ(reason, std::generic_category().message(ENOTDIR));

    // A read-only file, and a folder that cannot be created in a read-only
    // one: as an ordinary user, since root writes anywhere.
    ::chmod(tmp.path().c_str(), 0755);
    const std::string readOnlyFile = tmp.write("ro/Settings.ini", old);
    ::chmod(readOnlyFile.c_str(), 0444);
    std::filesystem::create_directories(tmp.file("locked"));
    ::chmod(tmp.file("locked").c_str(), 0555);
    EXPECT_TRUE(RunWithoutPrivileges([&] {
        EXPECT_FALSE(s.Save(readOnlyFile));
        EXPECT_FALSE(s.Save(tmp.file("locked/sub/Settings.ini")));
        return true;
    }));
    EXPECT_EQ(ReadFileBytes(readOnlyFile), old);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.file("ro")),
                            std::filesystem::directory_iterator()),
              1);
    EXPECT_FALSE(std::filesystem::exists(tmp.file("locked/sub")));
}

TEST(Settings, FolderThatTakesNoTemporaryFileGetsTheFileRewrittenInPlace) {
    TempDir tmp;
    const std::string old = ReadFileBytes(dataDir + "hand-edited.ini");
    TSettings s;
    s.StayOnTop = true;
    const std::string expected = saveText(s);

    // A name so long that no temporary file fits beside it.
    const std::string longName = tmp.write(std::string(250, 's'), old);
    EXPECT_TRUE(s.Save(longName));
    EXPECT_EQ(ReadFileBytes(longName), expected);

    // A folder the user cannot write (an installed program folder) holding a
    // Settings.ini the user may write; and, beside it, one the user may not write.
    ::chmod(tmp.path().c_str(), 0755);
    const std::string writable = tmp.write("locked/Settings.ini", old);
    const std::string readOnly = tmp.write("locked/ReadOnly.ini", old);
    ::chmod(writable.c_str(), 0666);
    ::chmod(readOnly.c_str(), 0444);
    ::chmod(tmp.file("locked").c_str(), 0555);
    EXPECT_TRUE(RunWithoutPrivileges([&] { return s.Save(writable); }));
    EXPECT_EQ(ReadFileBytes(writable), expected);
    // Nothing to rewrite, or nothing the user may rewrite: the save fails and says why.
    EXPECT_TRUE(RunWithoutPrivileges([&] {
        std::string reason;
        return !s.Save(tmp.file("locked/New.ini"), &reason) &&
               reason == std::generic_category().message(EACCES);
    }));
    EXPECT_TRUE(RunWithoutPrivileges([&] { return !s.Save(readOnly); }));
    EXPECT_EQ(ReadFileBytes(readOnly), old);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.file("locked")),
                            std::filesystem::directory_iterator()),
              2);
}

TEST(Settings, UnreadableOrMissingFileKeepsTheCurrentValues) {
    TempDir tmp;
    TSettings s;
    s.StayOnTop = true;
    s.MainFormLocation.LoadFromText("1,1,2,3,4,0");
    const std::string expected = saveText(s);

    s.Load(tmp.file("missing.ini"));
    std::filesystem::create_directories(tmp.file("folder.ini"));
    s.Load(tmp.file("folder.ini"));
    EXPECT_EQ(saveText(s), expected);

    // A file the user may not read (as an ordinary user: root reads anything).
    ::chmod(tmp.path().c_str(), 0755);
    const std::string locked = tmp.write("locked.ini", "[General]\r\nStayOnTop=0\r\n");
    ::chmod(locked.c_str(), 0);
    EXPECT_TRUE(RunWithoutPrivileges([&] {
        s.Load(locked);
        EXPECT_EQ(saveText(s), expected);
        return true;
    }));
}

// Whether a save would write anything else than the file the settings were read from (or were
// last written to): a save that fails otherwise loses nothing.
TEST(Settings, ChangedComparesWithWhatWasLastReadOrWritten) {
    TempDir tmp;
    TSettings s;
    EXPECT_TRUE(s.Changed()); // nothing read or written yet
    s.Load(tmp.file("missing.ini"));
    EXPECT_FALSE(s.Changed()); // the defaults, as a missing file gives them
    s.StayOnTop = true;
    EXPECT_TRUE(s.Changed());
    s.StayOnTop = false;
    EXPECT_FALSE(s.Changed());

    // A hand-edited file: what reading it gives, not its text, counts.
    s.Load(dataDir + "hand-edited.ini");
    EXPECT_FALSE(s.Changed());
    s.MainFormLocation.LoadFromText("1,1,2,3,4,0");
    EXPECT_TRUE(s.Changed());
    ASSERT_TRUE(s.Save(tmp.file("Settings.ini")));
    EXPECT_FALSE(s.Changed());
    // A failed save leaves the change to be told.
    s.CompareToAnyHash = !s.CompareToAnyHash;
    EXPECT_FALSE(s.Save(""));
    EXPECT_TRUE(s.Changed());
    s.Reset();
    EXPECT_TRUE(s.Changed());
}

TEST(Settings, ThereIsOneGlobalInstance) {
    Settings().LanguageCode = "fr";
    EXPECT_EQ(&Settings(), &Settings());
    EXPECT_EQ(Settings().LanguageCode, "fr");
    Settings().Reset();
}

} // namespace
