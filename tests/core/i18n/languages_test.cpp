/*
 * Tests the language support. It covers reading a catalogue's header into TLanguageInfo, scanning
 * a folder of catalogues into a sorted list for the Language menu, finding a translation file by
 * code, and ApplyLanguage picking a code and text direction from the settings, the command line
 * and the environment. Helpers build PO header text so most tests write their own catalogues into
 * a temporary folder. Two message texts are registered at file scope so the effect of
 * ApplyLanguage shows in their text(). The ApplyLanguage fixture resets the message registry after
 * each test so one language does not carry into the next. The last tests check the shipped German
 * catalogues and the restart message.
 */
#include "core/i18n/languages.h"
#include "core/i18n/messages.h"
#include "core/i18n/pofile.h"
#include "core/i18n/translation.h"
#include "support/environment.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <future>
#include <optional>
#include <sys/stat.h>
#include <thread>

using namespace dorvane;

namespace {

// kData holds the test fixture catalogues; kShipped reaches the translations the program ships,
// relative to the same root.
const std::string kData = DORVANE_TEST_DATA "/po/";
const std::string kShipped = DORVANE_TEST_DATA "/../../translations/";

// A context, an identifier and the default text; the German catalogue's entry
// fmain.sstatusfinished translates it, and lclstrconsts.rsmbok translates the toolkit one, so the
// key is the context and name joined by a dot, without case.
TMessageText sFinished("fMain", "sStatusFinished", "Finished");
TMessageText sToolkitOk("LCLStrConsts", "rsMbOK", "OK");

// Puts the fields after the empty msgid/msgstr pair a PO header starts with: header("\"Language:
// de\\n\"") gives msgid "", msgstr "" and then that quoted line, each on its own line.
std::string header(const std::string& fields) {
    return "msgid \"\"\nmsgstr \"\"\n" + fields + "\n";
}

// X-Country is left out when country is empty, while X-Country-Name is always written, even with
// an empty value.
std::string languageHeader(const std::string& name, const std::string& country,
                           const std::string& countryName) {
    std::string fields = "\"X-Language-Name: " + name + "\\n\"\n";
    if (!country.empty())
        fields += "\"X-Country: " + country + "\\n\"\n";
    fields += "\"X-Country-Name: " + countryName + "\\n\"\n";
    return header(fields);
}

// The code is the text between the last two dots of the file name, and only with a .po ending in
// any case; an empty code or a dot-free name gives "".
TEST(LanguageCodeFromFileName, Shapes) {
    const struct {
        const char* path;
        const char* code;
    } cases[] = {
        {"/x/Languages/Dorvane.de.po", "de"},
        {"Dorvane.pt_BR.po", "pt_BR"},
        {"/x/Dorvane.de.PO", "de"},
        {"a.b.sr@latin.po", "sr@latin"},
        {"Dorvane.po", ""},
        {"Dorvane..po", ""},
        {"Dorvane.de.pot", ""},
        {"Dorvane.de", ""},
        {"/x.y/Dorvane.po", ""}, // dots of folders do not count
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LanguageCodeFromFileName(c.path), c.code) << c.path;
}

// Only the part before the first '_' or '-' is compared, without case: "he-IL_x" and "Ur_PK"
// count, "en-ar", "en_ar" and "arx" do not.
TEST(IsRightToLeftLanguage, PrimaryPartDecides) {
    for (const char* code : {"ar", "he", "yi", "dv", "ps", "az", "fa", "ks", "ku", "pa", "sd", "tk", "ug",
                             "ur", "AR", "ar_SA", "fa-IR", "he-IL_x", "Ur_PK"})
        EXPECT_TRUE(IsRightToLeftLanguage(code)) << code;
    for (const char* code : {"", "en", "de_DE", "arx", "a", "en-ar", "en_ar", "tr"})
        EXPECT_FALSE(IsRightToLeftLanguage(code)) << code;
}

TEST(ReadLanguageInfo, HeaderFields) {
    TLanguageInfo info;
    // The header fixture sets the fields checked below; FileName keeps the path exactly as given.
    ASSERT_TRUE(ReadLanguageInfo(kData + "header.de.po", info));
    EXPECT_EQ(info.FileName, kData + "header.de.po");
    EXPECT_EQ(info.Code, "de");
    EXPECT_EQ(info.LanguageName, "German");
    EXPECT_EQ(info.LanguageNameNative, "Deutsch");
    EXPECT_EQ(info.Country, "DE");              // key matched without case
    EXPECT_EQ(info.CountryName, "Deutschland"); // the later piece wins
    EXPECT_EQ(info.Translators, "Dorvane team");
    EXPECT_EQ(info.FlagFileName, "");

    // Several fields in one quoted piece: only the first is recognised, holding the others.
    ASSERT_TRUE(ReadLanguageInfo(kData + "oneline.fr.po", info));
    // A field's value runs to the end of its quoted piece, so the escaped line breaks and the
    // fields written after them stay inside the language name.
    EXPECT_EQ(info.LanguageName, "French\r\nX-Country: FR\r\nX-Translators: Someone");
    EXPECT_EQ(info.Country, "");

    // A catalogue without a header entry is rejected.
    EXPECT_FALSE(ReadLanguageInfo(kData + "noheader.it.po", info));
    EXPECT_FALSE(ReadLanguageInfo(kData + "entries.po", info)); // no code in the name
    // The code comes from the last file read, empty here, rather than staying from an earlier
    // call.
    EXPECT_EQ(info.Code, "");
    EXPECT_FALSE(ReadLanguageInfo(kData + "missing.de.po", info));

    // The header comes back as one string per line, starting with an empty line and ending with
    // the last field; this fixture gives 11.
    std::vector<std::string> lines;
    ASSERT_TRUE(ReadPoHeader(kData + "header.de.po", lines));
    EXPECT_EQ(lines.front(), "");
    EXPECT_EQ(lines.back(), "X-Country-Name: Deutschland");
    EXPECT_EQ(lines.size(), 11u);
}

// Menu names come out as UTF-8 whatever charset the catalogue declares, and a
// catalogue saved with a UTF-8 byte-order mark is read like any other.
TEST(ReadLanguageInfo, DeclaredCharsetAndByteOrderMark) {
    test::TempDir dir;
    // Each catalogue starts with a comment line, declares charset, and holds native in that
    // charset's bytes both in the header and as the translation of fmain.sstatusfinished.
    const auto catalogue = [](const std::string& charset, const std::string& native) {
        return "# comment\nmsgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=" + charset +
               "\\n\"\n\"X-Language-Name-Native: " + native + "\\n\"\n\n#: fmain.sstatusfinished\nmsgid " +
               "\"Finished\"\nmsgstr \"" + native + "\"\n";
    };
    // text is the raw file and native the UTF-8 that must come out; for f.it.po, substr(10) drops
    // the 10-byte "# comment\n" so the byte-order mark sits right before the header's msgid.
    const struct {
        const char* file;
        std::string text;
        const char* native; // UTF-8
    } cases[] = {
        {"a.fr.po",
         catalogue("ISO-8859-1", "Fran\xE7"
                                 "ais"),
         "Fran\xC3\xA7"
         "ais"},
        {"b.ru.po", catalogue("CP1251", "\xD0\xF3\xF1\xF1\xEA\xE8\xE9"),
         "\xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9"},
        {"c.pl.po", catalogue("windows-1250", "Polski \xB9"), "Polski \xC4\x85"},
        {"d.de.po", catalogue("UTF-8", "Deutsch \xC3\xA4"), "Deutsch \xC3\xA4"},
        // The mark before a comment, and before the header's msgid itself.
        {"e.pt.po", "\xEF\xBB\xBF" + catalogue("UTF-8", "Portugu\xC3\xAAs"), "Portugu\xC3\xAAs"},
        {"f.it.po", "\xEF\xBB\xBF" + catalogue("UTF-8", "Italiano").substr(10), "Italiano"},
    };
    for (const auto& c : cases) {
        // All cases go into one Languages folder so the scan below sees them together.
        const std::string path = dir.write(std::string("Languages/") + c.file, c.text);
        TLanguageInfo info;
        ASSERT_TRUE(ReadLanguageInfo(path, info)) << c.file;
        EXPECT_EQ(info.LanguageNameNative, c.native) << c.file;
        // The catalogue reader agrees: the entry after the header is found and decoded.
        EXPECT_EQ(TPOFile(path).Translate("fmain.sstatusfinished", "Finished"), c.native) << c.file;
    }
    // The scan accepts every catalogue whatever its charset or mark, so all six are listed.
    TLanguages languages;
    languages.Scan(dir.file("Languages"), dir.file("Flags"));
    EXPECT_EQ(languages.Items.size(), std::size(cases));
}

// The Language menu reads a catalogue's header and no further: a catalogue that is a pipe,
// whose writer holds it open after the header, is read without waiting for the rest.
TEST(ReadLanguageInfo, ReadingStopsAtTheEndOfTheHeader) {
    test::TempDir dir;
    const std::string pipe = dir.file("stream.de.po");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Without this the writer's last write, made after the reader has closed the pipe, would end
    // the test process.
    std::signal(SIGPIPE, SIG_IGN); // the rest goes to a pipe nobody reads any more
    std::promise<void> readerDone;
    // The writer sends the header and the start of an entry, then holds the pipe open until the
    // reader is through or ten seconds pass.
    std::thread writer([&] {
        std::ofstream out(pipe, std::ios::binary);
        out << "# leading comment\r\n"
            << header("\"X-Language-Name: German\\n\"\r\n\"X-Country: DE\\n\"")
            << "#: fmain.sstatusfinished\n"
            << std::flush;
        // The rest would come only after the reader is through; a reader that wanted it would
        // wait here until the test gives up.
        readerDone.get_future().wait_for(std::chrono::seconds(10));
        out << "msgid \"Finished\"\nmsgstr \"Fertig\"\n";
    });
    // Read on its own thread so the test can give up after five seconds instead of blocking
    // forever.
    auto reading = std::async(std::launch::async, [&] {
        TLanguageInfo info;
        const bool ok = ReadLanguageInfo(pipe, info);
        return std::make_pair(ok, info);
    });
    const bool inTime = reading.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    // The writer is released and joined before any assertion, so no thread is left running when
    // the test fails.
    readerDone.set_value();
    writer.join();
    ASSERT_TRUE(inTime) << "the header reader read past the header";
    const auto [ok, info] = reading.get();
    EXPECT_TRUE(ok);
    EXPECT_EQ(info.LanguageName, "German");
    EXPECT_EQ(info.Country, "DE");
}

// Eleven of these catalogues are listed: the ones with no header, no code, a .txt ending, a folder
// named like a catalogue, a catalogue inside LCLStrConsts and the pipe are all left out.
TEST(TLanguages, ScanSortsAndSkips) {
    test::TempDir dir;
    const std::string folder = dir.file("Languages");
    dir.write("Languages/Dorvane.de.po", languageHeader("German", "DE", "Germany"));
    dir.write("Languages/a.fr.po", languageHeader("French", "FR", "France"));
    dir.write("Languages/b.fr.po", languageHeader("French", "FR", "France"));
    dir.write("Languages/x.pt_BR.po", languageHeader("Portuguese", "BR", "Brazil"));
    dir.write("Languages/x.pt.po", languageHeader("Portuguese", "PT", "Portugal"));
    // Upper-case code and ending, a lower-case name and no country at all.
    dir.write("Languages/UPPER.ES.PO", languageHeader("spanish", "", ""));
    // No language name, so it is shown as "[xx]", and '[' sorts before any lower-cased letter.
    dir.write("Languages/nolang.xx.po", header("\"X-Country: XX\\n\""));
    // Lower-casing matters beyond ASCII: upper-case Greek and Cyrillic letters
    // sort before the lower-case ones byte by byte.
    dir.write("Languages/o.el.po", languageHeader("\xCE\xA9mega", "", ""));     // Ωmega
    dir.write("Languages/a.el.po", languageHeader("\xCE\xB1lpha", "", ""));     // αlpha
    dir.write("Languages/y.uk.po", languageHeader("\xD0\xAF\xD0\xB7", "", "")); // Яз
    dir.write("Languages/c.ru.po", languageHeader("\xD0\xB0\xD0\xB1", "", "")); // аб
    // A header is needed to be listed; entries alone are not enough.
    dir.write("Languages/noheader.it.po", "#: a\nmsgid \"b\"\nmsgstr \"c\"\n");
    dir.write("Languages/nocode.po", languageHeader("Nocode", "", ""));
    dir.write("Languages/readme.txt", languageHeader("Text", "", ""));
    dir.write("Languages/folder.ro.po/inner.ro.po", languageHeader("Romanian", "", ""));
    // Only files directly in the folder are scanned, so a subfolder's catalogue is not listed.
    dir.write("Languages/LCLStrConsts/lclstrconsts.de.po", languageHeader("Toolkit", "", ""));
    // A pipe named like a catalogue is no file to read (reading it would block).
    ASSERT_EQ(mkfifo(dir.file("Languages/pipe.zz.po").c_str(), 0600), 0);

    TLanguages languages;
    languages.Scan(folder, dir.file("Languages/Flags"));
    std::vector<std::string> codes;
    for (const TLanguageInfo& info : languages.Items)
        codes.push_back(info.Code);
    // Printing the codes on failure shows which catalogue was dropped or added.
    ASSERT_EQ(codes.size(), 11u) << testing::PrintToString(codes);
    // Order follows the lower-cased display name: "[xx]", French twice, German, Portuguese twice,
    // spanish, then the Greek and Cyrillic names.
    EXPECT_EQ(codes[0], "xx");
    EXPECT_EQ(TLanguages::GetDisplayName(languages.Items[0]), "[xx]");
    EXPECT_EQ(codes[1], "fr");
    EXPECT_EQ(codes[2], "fr");
    EXPECT_NE(languages.Items[1].FileName, languages.Items[2].FileName);
    EXPECT_EQ(std::vector<std::string>(codes.begin() + 3, codes.end()),
              (std::vector<std::string>{"de", "pt_BR", "pt", "ES", "el", "el", "ru", "uk"}));
    EXPECT_EQ(languages.Items[7].LanguageName, "\xCE\xB1lpha");
    // The flag path joins the flags folder with the lower-cased country and ".png", whether the
    // file exists or not; the Spanish entry has no country and so no flag.
    EXPECT_EQ(languages.Items[0].FlagFileName, dir.file("Languages/Flags") + "/xx.png");
    EXPECT_EQ(languages.Items[3].FlagFileName, dir.file("Languages/Flags") + "/de.png");
    EXPECT_EQ(languages.Items[6].FlagFileName, "");

    TLanguageInfo found;
    // Lookup ignores case, so "PT_br" finds the pt_BR entry.
    EXPECT_TRUE(languages.FindLanguage("PT_br", found));
    EXPECT_EQ(found.CountryName, "Brazil");
    // The menu's special codes and a catalogue that was skipped are not found.
    EXPECT_FALSE(languages.FindLanguage("automatic", found));
    EXPECT_FALSE(languages.FindLanguage("Default", found));
    EXPECT_FALSE(languages.FindLanguage("it", found));

    // A new scan replaces the list; a missing folder leaves it empty.
    languages.Scan(dir.file("missing"), dir.file("missing"));
    EXPECT_TRUE(languages.Items.empty());
}

// Letters of every script are lowered before names are compared, not only those of a few
// blocks. In each pair the capital and the small letter stand in the byte order opposite
// to the order that lowering gives, so a letter left as it is puts the pair the wrong way.
TEST(TLanguages, SortLowersLettersOfEveryBlock) {
    const struct {
        const char* block;
        std::string first, second; // in the order they must be listed
    } cases[] = {
        {"Latin Extended-B", "\u01CEa", "\u01CDb"},             // ǎa before Ǎb
        {"Latin Extended-B (titlecase)", "\u01C6a", "\u01C5b"}, // ǆa before ǅb
        {"Greek Extended", "\u1F08a", "\u1F00b"},               // Ἀa before ἀb
        {"Fullwidth Forms", "\uFF41a", "\uFF21b"},              // ａa before Ａb
        {"Georgian", "\u2D00a", "\u10A0b"},                     // ⴀa before Ⴀb
        {"Deseret", "\U00010428a", "\U00010400b"},              // 𐐨a before 𐐀b
    };
    // The capital-named catalogue is written first under the earlier file name, so only correct
    // lowering can put the small letter's name first.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.block);
        test::TempDir dir;
        dir.write("Languages/x.aa.po", languageHeader(c.second, "", ""));
        dir.write("Languages/x.bb.po", languageHeader(c.first, "", ""));
        TLanguages languages;
        languages.Scan(dir.file("Languages"), dir.file("Languages/Flags"));
        ASSERT_EQ(languages.Items.size(), 2u);
        EXPECT_EQ(languages.Items[0].LanguageName, c.first);
        EXPECT_EQ(languages.Items[1].LanguageName, c.second);
    }
}

// The display name falls back to the code in brackets, then the name, then "name - native name".
TEST(TLanguages, DisplayNameAndMenuCodes) {
    TLanguageInfo info;
    info.Code = "de";
    EXPECT_EQ(TLanguages::GetDisplayName(info), "[de]");
    info.LanguageName = "German";
    EXPECT_EQ(TLanguages::GetDisplayName(info), "German");
    info.LanguageNameNative = "Deutsch";
    EXPECT_EQ(TLanguages::GetDisplayName(info), "German - Deutsch");

    TLanguages languages;
    std::vector<std::string> selected;
    // AddMenuCode numbers codes from 0 in the order they are added; a click before
    // OnLanguageSelected is set is ignored.
    languages.LanguageItemClick(languages.AddMenuCode("DEFAULT")); // no handler yet: nothing happens
    languages.OnLanguageSelected = [&](const std::string& code) { selected.push_back(code); };
    EXPECT_EQ(languages.AddMenuCode("AUTOMATIC"), 1);
    EXPECT_EQ(languages.AddMenuCode("fr"), 2);
    // Clicks on 2 and 0 report "fr" and "DEFAULT"; 3 and -1 lie outside the three codes and report
    // nothing.
    languages.LanguageItemClick(2);
    languages.LanguageItemClick(0);
    languages.LanguageItemClick(3);
    languages.LanguageItemClick(-1);
    EXPECT_EQ(selected, (std::vector<std::string>{"fr", "DEFAULT"}));
}

TEST(FindTranslationFile, MaskWithoutCase) {
    test::TempDir dir;
    const std::string a = dir.write("a.fr.po", "");
    const std::string b = dir.write("b.fr.po", "");
    const std::string de = dir.write("X.DE.PO", "");
    dir.write("fr.po", "");
    dir.write("sub/c.it.po", "");
    ASSERT_EQ(mkfifo(dir.file("pipe.it.po").c_str(), 0600), 0);
    const std::string odd = dir.write("odd..po", "");
    const std::string folder = dir.path().string();

    // Two files match "fr"; either may be returned.
    const std::string fr = FindTranslationFile(folder, "fr");
    EXPECT_TRUE(fr == a || fr == b) << fr;
    EXPECT_EQ(FindTranslationFile(folder, "de"), de);
    // The code must match whole: "de_DE" does not fall back to the DE catalogue.
    EXPECT_EQ(FindTranslationFile(folder, "de_DE"), "");
    // A catalogue in a subfolder and a pipe do not count as found.
    EXPECT_EQ(FindTranslationFile(folder, "it"), "");
    EXPECT_EQ(FindTranslationFile(folder, ""), odd); // an empty code is not checked
    EXPECT_EQ(FindTranslationFile(dir.file("missing"), "fr"), "");
}

// Each test gets a German catalogue with a Language field, the finished message and a window
// caption, plus a toolkit catalogue in the LCLStrConsts subfolder.
class ApplyLanguage : public testing::Test {
protected:
    void SetUp() override {
        folder = dir.file("Languages");
        dir.write("Languages/Dorvane.de.po",
                  header("\"Language: de\\n\"") +
                      "#: fmain.sstatusfinished\nmsgid \"Finished\"\nmsgstr \"Fertig\"\n"
                      "#: TFORMMAIN.CAPTION\nmsgid \"Dorvane\"\nmsgstr \"Dorvane (de)\"\n");
        dir.write("Languages/LCLStrConsts/lclstrconsts.de.po",
                  "#: lclstrconsts.rsmbok\nmsgid \"OK\"\nmsgstr \"Gut\"\n");
    }
    // Message texts are global, so they go back to their defaults after each test.
    void TearDown() override { TMessageRegistry::instance().resetAll(); }
    test::TempDir dir;
    std::string folder;
};

TEST_F(ApplyLanguage, CodesDirectionsAndFiles) {
    using D = std::optional<TTextDirection>;
    const D ltr = TTextDirection::LeftToRight, rtl = TTextDirection::RightToLeft, none;
    // Each case gives the stored language and direction settings, the command line, LANG (null to
    // unset), and what must result: the stored codes, the direction reported (none if never
    // reported), the finished text, and the toolkit file found.
    const struct {
        const char* languageCode;
        const char* biDiCode;
        std::vector<std::string> args;
        const char* lang;
        const char* currentCode;
        const char* currentBiDi;
        D direction;
        const char* finished;
        const char* toolkit; // file name reported for the toolkit
    } cases[] = {
        {"",
         "",
         {"prog"},
         "de_DE.UTF-8",
         "AUTOMATIC",
         "AUTO",
         ltr,
         "Fertig",
         "lclstrconsts.de.po"}, // via fallback
        {"AUTOMATIC",
         "auto",
         {"prog", "--lang", "fa"},
         "de_DE.UTF-8",
         "AUTOMATIC",
         "auto",
         rtl,
         "Finished",
         ""},
        {"automatic",
         "",
         {"prog", "--lang", "de_DE"},
         nullptr,
         "automatic",
         "AUTO",
         ltr,
         "Finished",
         ""}, // no fallback
        {"", "", {"prog"}, "C", "AUTOMATIC", "AUTO", ltr, "Finished", ""},
        {"default", "", {"prog", "--lang", "de"}, "de_DE", "default", "AUTO", ltr, "Finished", ""},
        {"ar", "", {"prog"}, nullptr, "ar", "AUTO", rtl, "Finished", ""}, // direction follows the code anyway
        {"DEFAULT", "RTL", {"prog"}, nullptr, "DEFAULT", "RTL", rtl, "Finished", ""},
        {"fa", "ltr", {"prog"}, nullptr, "fa", "ltr", ltr, "Finished", ""},
        {"de", "sideways", {"prog"}, nullptr, "de", "sideways", none, "Fertig", "lclstrconsts.de.po"},
        {"DE", "", {"prog"}, nullptr, "DE", "AUTO", ltr, "Fertig", ""}, // the toolkit file name is exact
        {"pt_BR", "", {"prog"}, nullptr, "pt_BR", "AUTO", ltr, "Finished", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.languageCode) + " / " + c.biDiCode + " / " +
                     testing::PrintToString(c.args));
        dorvane::test::ScopedEnvironment env;
        // LC_ALL and LC_MESSAGES are unset so only LANG speaks for the locale.
        env.set("LANG", c.lang);
        env.set("LC_ALL", nullptr);
        env.set("LC_MESSAGES", nullptr);
        // Reset per case as well, since an earlier case may have applied German.
        TMessageRegistry::instance().resetAll();

        TLanguages languages;
        D direction;
        std::string toolkit;
        // direction stays empty unless ApplyLanguage reports one, which is how the "sideways" case
        // is told apart.
        languages.OnSetTextDirection = [&](TTextDirection d) { direction = d; };
        languages.OnToolkitCatalogue = [&](const std::string& file) { toolkit = file; };
        languages.ApplyLanguage(folder, c.languageCode, c.biDiCode, c.args);

        EXPECT_EQ(languages.CurrentCode, c.currentCode);
        EXPECT_EQ(languages.CurrentBiDiCode, c.currentBiDi);
        EXPECT_EQ(direction, c.direction);
        EXPECT_EQ(sFinished.text(), c.finished);
        // The toolkit catalogue, when expected, comes from the LCLStrConsts subfolder and also
        // translates the toolkit's OK text.
        if (*c.toolkit) {
            EXPECT_EQ(toolkit, folder + "/LCLStrConsts/" + c.toolkit);
            EXPECT_EQ(sToolkitOk.text(), "Gut");
        } else {
            EXPECT_EQ(toolkit, "");
            EXPECT_EQ(sToolkitOk.text(), "OK");
        }
        // The window catalogue is checked only when German was applied; its keys are matched
        // without case.
        if (std::string(c.finished) == "Fertig") {
            ASSERT_NE(WindowTextCatalogue(), nullptr);
            EXPECT_EQ(WindowTextCatalogue()->Translate("tformmain.caption", "Dorvane"), "Dorvane (de)");
        }
    }
}

// The German catalogue we ship covers every message text with a usable translation.
TEST(ShippedCatalogue, GermanIsComplete) {
    // Header fields of the shipped German catalogue, as ReadLanguageInfo reads them.
    TLanguageInfo info;
    ASSERT_TRUE(ReadLanguageInfo(kShipped + "Dorvane.de.po", info));
    EXPECT_EQ(info.Code, "de");
    EXPECT_EQ(info.LanguageName, "German");
    EXPECT_EQ(info.LanguageNameNative, "Deutsch");
    EXPECT_EQ(info.Country, "DE");
    EXPECT_EQ(info.CountryName, "Germany");
    EXPECT_EQ(info.Translators, "Dorvane team");

    const TPOFile po(kShipped + "Dorvane.de.po");
    const char* const keys[] = {
        "fmain.sstatusfinished",
        "fmain.sstatuserror",
        "fmain.sstatuscancelled",
        "fmain.sstatusworking",
        "fmain.sstatuslogcleared",
        "fmain.sstatusmessagescleared",
        "fmain.serroroccurred",
        "fmain.shashcoppied",
        "fmain.stexthashed",
        "fmain.sfilenotfound",
        "fmain.sfoldernotread",
        "fmain.sfilecancelled",
        "fmain.shashesoffilesdontmatch",
        "fmain.slogfilesaved",
        "fmain.sfailedtosavelog",
        "fcompare.sautopastedfromclipboard",
        "fcomparefiles.snummatchedhashes",
        "fcomparefiles.smatchinghashes",
        "fcomparefiles.snotmatchinghashes",
        "fsavelog.shashtypeauto",
        "ufunctions.sspeedpersecbytes",
        "ufunctions.sspeedperseckb",
        "ufunctions.sspeedpersecmb",
        "ufunctions.sspeedpersecgb",
        "ufunctions.ssizeinbytes",
        "ufunctions.ssizebytes",
        "ufunctions.ssizekb",
        "ufunctions.ssizemb",
        "ufunctions.ssizegb",
        "ufunctions.sshellopenfileerror",
        "udigests.snotsupportedhashtype",
        "udigests.sincorrectdigestsize",
        "udigests.sfailedtoreadfileproperties",
        "udigests.sed2kovertheblocksize",
        "udigests.sed2knodigestblocks",
        "uverificationfile.snotsupportedverificationformat",
        "uthreads.sthreadqueuesnotassigned",
        "ucheckfile.snochecksumlines",
        "ucheckfile.sstandardinput",
        "ucheckfile.sdigestnotcomputed",
        "uthreads.sfilesizechanged",
        "uverificationfile.slinebreaksreplaced",
        "TFORMMAIN.CAPTION",
        "TFORMCOMPARE.LABEL1.CAPTION",
        "TFORMSAVELOG.CAPTION",
    };
    // Each key must exist with a non-empty translation; Translate returning something else marks
    // the entry as unusable.
    for (const char* key : keys) {
        const TPOFileItem* item = po.FindByIdentifier(key);
        ASSERT_NE(item, nullptr) << key;
        EXPECT_FALSE(item->Translation.empty()) << key;
        EXPECT_EQ(po.Translate(key, item->Original), item->Translation)
            << key << " is fuzzy or badly formatted";
    }
    // No entry may carry the fuzzy flag, even one not in the list above.
    for (const TPOFileItem& item : po.Items())
        EXPECT_EQ(item.Flags.find("fuzzy"), std::string::npos) << item.IdentifierLow;

    // Every toolkit entry must translate to its own stored text, and the file must have at least
    // one.
    const TPOFile toolkit(kShipped + "LCLStrConsts/lclstrconsts.de.po");
    EXPECT_FALSE(toolkit.Items().empty());
    for (const TPOFileItem& item : toolkit.Items())
        EXPECT_EQ(toolkit.Translate(item.IdentifierLow, item.Original), item.Translation)
            << item.IdentifierLow;
}

TEST(LanguageRestartMessage, NamesTheLanguageAndItsTranslators) {
    test::TempDir dir;
    dir.write(
        "Languages/app.de.po",
        "msgid \"\"\nmsgstr \"\"\n\"X-Language-Name: German\\n\"\n\"X-Language-Name-Native: Deutsch\\n\"\n"
        "\"X-Translators: A. Writer\\n\"\n");
    dir.write("Languages/app.fr.po", "msgid \"\"\nmsgstr \"\"\n\"X-Language-Name: French\\n\"\n");
    TLanguages languages;
    languages.Scan(dir.file("Languages"), dir.file("Languages/Flags"));

    // The common head, with the CR LF breaks the message uses.
    const std::string head = "You have selected a different language.\r\n\r\nPlease restart the application.";
    // Special codes and a code without a catalogue give the head alone.
    EXPECT_EQ(LanguageRestartMessage(languages, "DEFAULT"), head);
    EXPECT_EQ(LanguageRestartMessage(languages, "AUTOMATIC"), head);
    EXPECT_EQ(LanguageRestartMessage(languages, "xx"), head);
    // A known code adds the display name and, when the header has them, the translators.
    EXPECT_EQ(LanguageRestartMessage(languages, "de"),
              head + "\r\n\r\nLanguage: German - Deutsch\r\nTranslators: A. Writer");
    // The lookup ignores case, and without X-Translators only the language line is added.
    EXPECT_EQ(LanguageRestartMessage(languages, "FR"), head + "\r\n\r\nLanguage: French");
}

} // namespace
