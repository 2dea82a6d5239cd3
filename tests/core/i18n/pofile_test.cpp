/*
 * Tests the layer that reads PO catalogues and applies them to message and window texts. A TPOFile
 * is built from a path or filled by ReadFromText. Translate(identifier, source) then gives a
 * stored translation, or the source text when no usable one exists, and FindByIdentifier exposes
 * the stored entries with their flags. The global TMessageText objects below are held by a
 * registry, which the catalogue functions change as a whole or by module. Helper tests cover
 * escape decoding, comparing format arguments, filling patterns, building property keys and
 * choosing the language.
 */
#include "core/i18n/messages.h"
#include "core/i18n/pofile.h"
#include "core/i18n/translation.h"
#include "support/environment.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

using namespace dorvane;

namespace {

// DORVANE_TEST_DATA must be a string literal, because it is joined to "/po/" by literal
// concatenation.
const std::string kData = DORVANE_TEST_DATA "/po/";

// Message texts of this test program; the registry holds them for its whole run.
TMessageText sFinished("fMain", "sStatusFinished", "Finished");
// The German catalogue turns one "%d" into "%s" here, so the tests below expect this text to stay
// English.
TMessageText sMatched("fCompareFiles", "sNumMatchedHashes", "Result: %d out of %d available hashes matched.");
TMessageText sBytes("uFunctions", "sSizeInBytes", "%s bytes");
TMessageText sToolkitOk("LCLStrConsts", "rsMbOK", "OK");

// Each case shows one rule. "\n" becomes CR LF, an unknown escape drops its backslash, and a lone
// backslash at the end is lost. In "\\n" the escaped backslash is read first, so no newline
// results.
TEST(UnescapePoText, Escapes) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {R"(plain)", "plain"},
        {R"(a\nb)", "a\r\nb"},
        {R"(tab\there)", "tab\there"},
        {R"(\"quoted\")", "\"quoted\""},
        {R"(back\\slash)", "back\\slash"},
        {R"(\q\%)", "q%"},
        {R"(ends with\)", "ends with"},
        {R"(\\n)", "\\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UnescapePoText(c.in), c.out) << c.in;
}

// Only the sequence of conversion letters is compared, case-insensitively. Index, flags, width and
// precision are ignored, "%%" is literal, and a "%" before a blank or at the end is no conversion.
// For example, "%d ... %d" against "%s ... %d" fails at the first letter. An invalid conversion is
// tolerated only after the original's last one.
TEST(CompareFormatArgs, Table) {
    const struct {
        const char* original;
        const char* translation;
        bool agree;
    } cases[] = {
        {"Result: %d out of %d available hashes matched.", "Ergebnis: %d von %d Prüfsummen stimmen.", true},
        {"Result: %d out of %d available hashes matched.", "Ergebnis: %s von %d Prüfsummen stimmen.", false},
        {"Result: %d out of %d available hashes matched.", "Ergebnis: %d Prüfsummen stimmen.", false},
        {"%s bytes", "%s Bytes", true},
        {"%s bytes", "%S Bytes", true},
        {"%1:s then %0:s", "%0:s dann %1:s", true},
        {"%-8.2f wide", "%f breit", true},
        {"%s", "%x", false},
        {"%s", "%d", false},
        {"50%% done", "50%% fertig", true},
        {"no conversions", "keine %d", false},
        {"100% sure", "100% sicher", true},  // stray "%" before a blank in both
        {"almost 100%", "fast 100 %", true}, // a "%" at the very end is no conversion
        {"%d % rate", "%d % Rate", true},
        {"%d % rate", "%s % Rate", false},
        {"count %d", "Anzahl %d %q", true}, // invalid conversion right after the original's last
        {"count %d", "Anzahl %q %d", false},
        {"%", "x", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompareFormatArgs(c.original, c.translation), c.agree)
            << c.original << " | " << c.translation;
}

// Translated patterns come from catalogues and are filled by FormatMessage.
TEST(FormatMessage, TranslatedPatterns) {
    // Each case lists at most two arguments, which the switch below relies on.
    const struct {
        const char* pattern;
        std::vector<std::string_view> args;
        const char* expected;
    } cases[] = {
        {"%s Bytes", {"1,024"}, "1,024 Bytes"},
        {"Ergebnis: %d von %d", {"2", "3"}, "Ergebnis: 2 von 3"},
        {"%1:s vor %0:s", {"a", "b"}, "b vor a"},
        {"%-5.2d|", {"7"}, "7|"},
        {"100%% sicher", {}, "100% sicher"},
        {"%99999999999999999999999:s!", {"a"}, "!"}, // an index beyond any argument names none
        {"%s und %s", {"x"}, "x und "},
        {"Ende %", {"x"}, "Ende %"},
    };
    for (const auto& c : cases) {
        std::string result;
        // FormatMessage takes its arguments as a braced list, so the vector is spread by hand. The
        // default branch assumes exactly two arguments.
        switch (c.args.size()) {
        case 0:
            result = FormatMessage(c.pattern, {});
            break;
        case 1:
            result = FormatMessage(c.pattern, {c.args[0]});
            break;
        default:
            result = FormatMessage(c.pattern, {c.args[0], c.args[1]});
            break;
        }
        EXPECT_EQ(result, c.expected) << c.pattern;
    }
}

// Identifiers match case-insensitively, and a ":" in a reference counts as ".". Of several
// references only the last is kept. Fuzzy entries and entries with disagreeing format arguments
// give back the source. An unknown identifier falls back to the first stored entry with the same
// message id. Entries without a reference, plural entries and untranslated ones are not stored,
// but reading goes on past them. An empty identifier still finds "Finished" by its source text.
TEST(TPOFile, LookupRules) {
    const TPOFile po(kData + "entries.po");
    const struct {
        const char* identifier;
        const char* source;
        const char* expected;
    } cases[] = {
        {"fmain.sstatusfinished", "Finished", "Fertig"},             // ":" in the reference read as "."
        {"tformcompare.label1.caption", "Hash:", "Prüfsumme:"},      // upper-case reference, lower-case key
        {"TFORMSAVELOG.CAPTION", "Save log", "Protokoll speichern"}, // and the reverse
        {"last.reference", "?", "Zwei Verweise"},                    // the last reference counts
        {"first.reference", "?", "?"},
        {"fmain.sstatuserror", "Error", "Error"}, // fuzzy although perfect
        {"fcomparefiles.snummatchedhashes", "Result: %d out of %d available hashes matched.",
         "Result: %d out of %d available hashes matched."}, // %d turned into %s
        {"udigests.sincorrectdigestsize", "Incorrect digest size for %s",
         "Für %s ist die Größe der Prüfsumme falsch"},
        {"fmain.sstatusworking", "Working...", "Arbeite..."}, // stale "badformat" without any "%" is dropped
        {"dup.first", "Copy", "Kopieren"},
        {"dup.second", "Copy", "Copy"},      // took over the translation but is fuzzy
        {"unknown.key", "Copy", "Kopieren"}, // by message id: the first entry
        {"plural.entry", "One file", "One file"},
        {"unknown.key", "%d files", "%d files"},
        {"after.plural", "After", "Danach"},
        {"unknown.key", "No reference", "No reference"}, // entries without reference are not stored
        {"joined.text", "x", "Zwei Zeilen\tmit \"Tab\"\r\n"},
        {"unknown.key", "Two lines", "Zwei Zeilen\tmit \"Tab\"\r\n"},
        {"untranslated.entry", "Untranslated", "Untranslated"},
        {"no.blank.before", "Packed", "Gepackt"},
        {"unknown.key", "Follows without reference", "Follows without reference"},
        {"unknown.key", "", ""},
        {"", "Finished", "Fertig"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(po.Translate(c.identifier, c.source), c.expected) << c.identifier << " / " << c.source;

    // The header is the msgstr of the empty message id, with each "\n" decoded to CR LF like any
    // other text.
    EXPECT_EQ(po.Header(), "Content-Type: text/plain; charset=UTF-8\r\nLanguage: de\r\n");
    // The lookup ignores case here too. This entry's text came from several quoted lines joined
    // together.
    const TPOFileItem* joined = po.FindByIdentifier("JOINED.TEXT");
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(joined->Original, "Two lines");
    EXPECT_EQ(joined->Context, "some context");
}

// Loading rewrites the flags. "badformat" is added where the arguments disagree and dropped where
// the translation has no "%". A second entry with a known message id takes over its translation
// and is marked fuzzy.
TEST(TPOFile, FlagsAfterLoading) {
    const TPOFile po(kData + "entries.po");
    const struct {
        const char* identifier;
        const char* flags;
    } cases[] = {
        {"fcomparefiles.snummatchedhashes", "fuzzy, badformat"},
        {"fmain.sstatusworking", ""},
        {"fmain.sstatuserror", "fuzzy"},
        {"dup.second", "fuzzy"},
        {"dup.first", ""},
    };
    for (const auto& c : cases) {
        const TPOFileItem* item = po.FindByIdentifier(c.identifier);
        ASSERT_NE(item, nullptr) << c.identifier;
        EXPECT_EQ(item->Flags, c.flags) << c.identifier;
    }
    EXPECT_EQ(po.FindByIdentifier("untranslated.entry"), nullptr);
    EXPECT_EQ(po.FindByIdentifier("plural.entry"), nullptr);
}

TEST(TPOFile, LineEndsAndCharsets) {
    // CR, CR LF and NUL each end a line.
    const TPOFile lineEnds(kData + "lineends.po"); // CR, CR LF and NUL as line ends
    EXPECT_EQ(lineEnds.Translate("A.B", "Yes"), "Oui");
    EXPECT_EQ(lineEnds.Header(), "Language: fr\r\n");

    // The Latin-1 bytes are converted, so the expected strings are UTF-8.
    const TPOFile latin1(kData + "latin1.po");
    EXPECT_EQ(latin1.Translate("colour.green", "Green"), "Grün");
    EXPECT_EQ(latin1.Translate("colour.white", "White"), "Weiß");

    // An unknown charset leaves the bytes as they are, so the UTF-8 "ä" comes back unchanged.
    TPOFile unknown;
    unknown.ReadFromText("msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=NO-SUCH-SET\\n\"\n"
                         "#: k\nmsgid \"a\"\nmsgstr \"\xC3\xA4\"\n");
    EXPECT_EQ(unknown.Translate("k", "a"), "\xC3\xA4");

    // A sequence the charset cannot decode becomes "?" and reading goes on.
    std::string utf16;
    // A NUL is put after each ASCII byte to make UTF-16LE. The final 0xff is a lone byte that
    // cannot be decoded. The header itself stays plain ASCII, and the charset it names governs the
    // bytes that follow.
    for (char c : std::string_view("\n#: k\nmsgid \"a\"\nmsgstr \"b\"\n"))
        utf16 += std::string{c, '\0'};
    TPOFile damaged;
    damaged.ReadFromText("msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-16LE\\n\"" +
                         utf16 + "\xff");
    EXPECT_EQ(damaged.Translate("k", "a"), "b");
}

// A catalogue is read whole only up to MaxCatalogueBytes; a larger one is not used, and the
// warning names it.
TEST(TPOFile, ACatalogueLargerThanTheLimitIsNotReadButNamed) {
    // Each test gets its own directory, so the file sizes set below affect nothing else.
    test::TempDir dir;
    const std::string text = "msgid \"\"\nmsgstr \"\"\n\"Language: de\\n\"\n\n#: fmain.sstatusfinished\n"
                             "msgid \"Finished\"\nmsgstr \"Fertig\"\n";
    const std::string path = dir.write("big.de.po", text);
    (void)TakeCatalogueWarnings();
    // Filled up to the limit (with NULs, which end lines): still read.
    std::filesystem::resize_file(path, MaxCatalogueBytes);
    // A file of exactly MaxCatalogueBytes is read, and its NUL padding only adds empty lines.
    // Draining the warnings beforehand means any warning seen here comes from this file.
    EXPECT_EQ(TPOFile(path).Translate("fmain.sstatusfinished", "Finished"), "Fertig");
    EXPECT_TRUE(TakeCatalogueWarnings().empty());
    // One byte more: not read, and said.
    std::filesystem::resize_file(path, MaxCatalogueBytes + 1);
    // One byte over the limit, nothing is stored and Translate gives back the source.
    const TPOFile big(path);
    EXPECT_TRUE(big.Items().empty());
    EXPECT_EQ(big.Translate("fmain.sstatusfinished", "Finished"), "Finished");
    EXPECT_EQ(TakeCatalogueWarnings(),
              std::vector<std::string>{"Translation file \"" + path +
                                       "\" is larger than 16.00 MB and was not used"});
    // TakeCatalogueWarnings empties the list, so a second call finds nothing.
    EXPECT_TRUE(TakeCatalogueWarnings().empty());
}

// The reader never fails. It keeps what it parsed before the damage and falls back to the source
// otherwise. A missing closing quote costs the last character, so "x" becomes empty and "src" is
// returned. A binary line ends the entry before its msgstr. Text after a NUL starts a new line
// that parses as nothing.
TEST(TPOFile, MalformedInputReadsAsFarAsItGoes) {
    using namespace std::string_literals;
    const struct {
        std::string text;
        const char* identifier;
        const char* expected; // translation of "src"
    } cases[] = {
        {"", "k", "src"},
        {"#", "k", "src"},
        {"#: k\nmsgid \"src\"\nmsgstr \"", "k", "src"},  // truncated translation
        {"#: k\nmsgid \"src\"\nmsgstr \"x", "k", "src"}, // closing quote missing: its last character is lost
        {"#: k\nmsgid \"src\"\nmsgstr \"ok\\", "k", "ok"},   // cut inside an escape
        {"#: k\nmsgid \"src\"\nmsgstr \"a\"\n\"", "k", "a"}, // lone quote line
        {"\"orphan\"\n#: k\nmsgid \"src\"\nmsgstr \"b\"", "k", "b"},
        {"#: k\nmsgid \"src\"\n\xff\xfe\x01\nmsgstr \"c\"", "k", "src"}, // binary line ends the entry
        {"#: k\nmsgid \"src\"\nmsgstr \"d\"\0garbage"s, "k", "d"},
        {"#:\n#, \nmsgid\nmsgstr\n#: k\nmsgid \"src\"\nmsgstr \"e\"", "k", "e"},
    };
    for (const auto& c : cases) {
        TPOFile po;
        po.ReadFromText(c.text);
        // PrintToString keeps NUL and binary bytes of a failing case readable.
        EXPECT_EQ(po.Translate(c.identifier, "src"), c.expected) << testing::PrintToString(c.text);
    }
}

// 100000 lines of "ab" join to 200000 characters. The 20000 numbered entries plus "long" make
// 20001 items.
TEST(TPOFile, LongEntriesLoadInLinearTime) {
    // Many continuation lines and many entries; a quadratic reader would not finish.
    std::string text = "#: long\nmsgid \"src\"\nmsgstr \"\"\n";
    for (int i = 0; i < 100000; ++i)
        text += "\"ab\"\n";
    for (int i = 0; i < 20000; ++i)
        text += "#: k" + std::to_string(i) + "\nmsgid \"m" + std::to_string(i) + "\"\nmsgstr \"t\"\n";
    TPOFile po;
    po.ReadFromText(text);
    EXPECT_EQ(po.Translate("long", "src").size(), 200000u);
    EXPECT_EQ(po.Translate("k19999", "m19999"), "t");
    EXPECT_EQ(po.Items().size(), 20001u);
}

// A missing file is not an error, just an empty catalogue.
TEST(TPOFile, MissingFileGivesEmptyCatalogue) {
    const TPOFile po(kData + "does-not-exist.po");
    EXPECT_TRUE(po.Items().empty());
    EXPECT_EQ(po.Translate("fmain.sstatusfinished", "Finished"), "Finished");
}

// Sets up the fixture used by the translation tests below.
class Translation : public testing::Test {
protected:
    // The TMessageText objects are globals shared by all tests, so each test puts back the
    // built-in texts afterwards.
    void TearDown() override { TMessageRegistry::instance().resetAll(); }
    test::TempDir dir;
};

// A catalogue written with the real keys translates both kinds of text.
TEST_F(Translation, MessageAndWindowTexts) {
    // UseTranslation applies the catalogue to the registered messages and keeps it for window
    // texts.
    UseTranslation(kData + "entries.po");
    EXPECT_EQ(sFinished.text(), "Fertig");
    EXPECT_EQ(sMatched.text(), "Result: %d out of %d available hashes matched."); // bad format keeps English
    EXPECT_EQ(sBytes.text(), "%s bytes");
    const TPOFile* windows = WindowTextCatalogue();
    ASSERT_NE(windows, nullptr);
    // PropertyKey gives upper-case keys, which the case-insensitive lookup matches against
    // lower-case references.
    EXPECT_EQ(windows->Translate(PropertyKey("TFormCompare", "Label1", "Caption"), "Hash:"), "Prüfsumme:");
    EXPECT_EQ(windows->Translate(PropertyKey("TFormSaveLog", "", "Caption"), "Save log"),
              "Protokoll speichern");
}

TEST_F(Translation, ModuleStringsOnlyTouchTheirModule) {
    const std::string file =
        dir.write("toolkit.po", "#: lclstrconsts.rsmbok\nmsgid \"OK\"\nmsgstr \"Gut\"\n"
                                "#: fmain.sstatusfinished\nmsgid \"Finished\"\nmsgstr \"Fertig\"\n");
    // The module name matches regardless of case. Only that module's messages change, so sFinished
    // keeps its English text although the file translates it.
    EXPECT_TRUE(TranslateModuleStrings("lclSTRconsts", file));
    EXPECT_EQ(sToolkitOk.text(), "Gut");
    EXPECT_EQ(sFinished.text(), "Finished");

    // An empty module name, a missing file and an empty path each return false.
    EXPECT_FALSE(TranslateModuleStrings("", file));
    EXPECT_FALSE(TranslateModuleStrings("LCLStrConsts", dir.file("missing.po")));
    EXPECT_FALSE(TranslateModuleStrings("LCLStrConsts", ""));
}

TEST_F(Translation, AllMessagesAndMissingFile) {
    const std::string file =
        dir.write("all.po", "#: ufunctions:ssizeinbytes\nmsgid \"%s bytes\"\nmsgstr \"%s Bytes\"\n"
                            "#: lclstrconsts.rsmbok\nmsgid \"OK\"\nmsgstr \"Gut\"\n");
    // Unlike the call above, this one reaches every module. The ":" form of the reference works
    // here as well.
    TranslateAllMessages(file);
    EXPECT_EQ(sBytes.text(), "%s Bytes");
    EXPECT_EQ(sToolkitOk.text(), "Gut");

    TMessageRegistry::instance().resetAll();
    // After the reset, a missing file changes nothing, so the built-in text remains.
    TranslateAllMessages(dir.file("missing.po"));
    EXPECT_EQ(sBytes.text(), "%s bytes");
}

// Form, component and property are upper-cased and joined by dots. An empty component is left out.
// A collection name with index, as in "COLUMNS[0]", goes before the property. An empty form or
// property gives an empty key.
TEST(PropertyKey, Forms) {
    EXPECT_EQ(PropertyKey("TFormCompare", "Label1", "Caption"), "TFORMCOMPARE.LABEL1.CAPTION");
    EXPECT_EQ(PropertyKey("TFormSaveLog", "", "Caption"), "TFORMSAVELOG.CAPTION");
    EXPECT_EQ(PropertyKey("TFormLogViewer", "ListView", "Caption", "Columns", 0),
              "TFORMLOGVIEWER.LISTVIEW.COLUMNS[0].CAPTION");
    EXPECT_EQ(PropertyKey("TFormMain", "ActionAddFiles", "Hint"), "TFORMMAIN.ACTIONADDFILES.HINT");
    EXPECT_EQ(PropertyKey("", "Label1", "Caption"), "");
    EXPECT_EQ(PropertyKey("TFormMain", "Label1", ""), "");
}

// Only "--lang" or "--LANG" as a separate argument counts, and its value is taken as typed. The
// last one wins, a trailing option without a value is ignored, and the first argument is never
// read. Without the option, LANG and then the locale variables are tried, skipping "C", "POSIX"
// and empty values. A code from the environment loses its encoding and "@" part, and the fallback
// is the part before "_".
TEST(DetectLanguageCodes, CommandLineThenLangThenLocale) {
    const struct {
        std::vector<std::string> args;
        const char* lang;
        const char* lcAll;
        const char* lcMessages;
        bool found;
        const char* code;
        const char* fallback;
    } cases[] = {
        {{"prog", "--lang", "fr"}, "de_DE.UTF-8", "it_IT.UTF-8", nullptr, true, "fr", ""},
        {{"prog", "--LANG", "de_DE.UTF-8"}, nullptr, nullptr, nullptr, true, "de_DE.UTF-8", ""}, // as typed
        {{"prog", "--lang", "fr", "x", "--LANG", "pt_BR"}, nullptr, nullptr, nullptr, true, "pt_BR", ""},
        {{"prog", "--LANG"}, "de_DE.UTF-8", nullptr, nullptr, true, "de_DE", "de"}, // last argument ignored
        {{"prog", "--Lang", "fr"}, nullptr, nullptr, nullptr, false, "", ""},
        {{"prog", "--lang=fr"}, nullptr, nullptr, nullptr, false, "", ""},
        {{"--lang", "fr"}, nullptr, nullptr, nullptr, false, "", ""}, // the program name is no option
        {{"prog"}, "sr_RS@latin", nullptr, nullptr, true, "sr_RS", "sr"},
        {{"prog"}, "de", nullptr, nullptr, true, "de", ""},
        {{"prog"}, "C.UTF-8", "es_ES.UTF-8", nullptr, true, "es_ES", "es"},
        {{"prog"}, "POSIX", nullptr, "it_IT", true, "it_IT", "it"},
        {{"prog"}, "", "C", nullptr, false, "", ""},
        {{"prog"}, nullptr, nullptr, nullptr, false, "", ""},
    };
    for (const auto& c : cases) {
        // The environment is restored after each case, so the variables set here do not leak into
        // later cases.
        dorvane::test::ScopedEnvironment env;
        env.set("LANG", c.lang);
        env.set("LC_ALL", c.lcAll);
        env.set("LC_MESSAGES", c.lcMessages);
        // Pre-filling both outputs with "stale" shows they are overwritten even when nothing is
        // found.
        std::string code = "stale", fallback = "stale";
        EXPECT_EQ(DetectLanguageCodes(c.args, code, fallback), c.found) << testing::PrintToString(c.args);
        EXPECT_EQ(code, c.code) << testing::PrintToString(c.args);
        EXPECT_EQ(fallback, c.fallback) << testing::PrintToString(c.args);
    }
}

} // namespace
