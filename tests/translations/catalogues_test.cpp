// The catalogues we ship against the template the build makes from the
// program: every text of the template translated, nothing the program no
// longer asks for, and the English text the same as the program's.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/base/textutil.h"
#include "core/i18n/languages.h"
#include "core/i18n/pofile.h"

using namespace dorvane;

namespace {

const std::string kTemplate = DORVANE_POT_FILE;
const std::string kShipped = DORVANE_TRANSLATIONS "/";

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Key (lower case) -> English text of every entry of the template. The reader
// of the program drops untranslated entries, so the template is read here:
// a reference line names the key, the msgid and its continuation lines the text.
std::map<std::string, std::string> readTemplate() {
    std::map<std::string, std::string> entries;
    const std::string text = readFile(kTemplate);
    std::string key;
    std::string* field = nullptr;
    std::string msgid;
    size_t pos = 0;
    auto flush = [&] {
        if (!key.empty())
            entries[key] = msgid;
        key.clear();
        msgid.clear();
    };
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        if (line.rfind("#: ", 0) == 0) {
            flush();
            key = AsciiLower(line.substr(3));
            field = nullptr;
        } else if (line.rfind("msgid \"", 0) == 0) {
            msgid = UnescapePoText(line.substr(7, line.size() - 8));
            field = &msgid;
        } else if (line.rfind("\"", 0) == 0 && field) {
            *field += UnescapePoText(line.substr(1, line.size() - 2));
        } else {
            field = nullptr;
        }
    }
    flush();
    return entries;
}

std::vector<std::string> shippedCatalogues(const std::string& folder, const std::string& prefix) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && name.rfind(prefix, 0) == 0 && name.size() > 3 &&
            name.compare(name.size() - 3, 3, ".po") == 0)
            files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

TEST(Template, HoldsTheProgramsTexts) {
    const auto entries = readTemplate();
    // One of each kind: a message text, a window title, a control, an action's
    // hint, a list column and a window text that code asks for by name.
    for (const char* key : {"fmain.sstatusfinished", "udigests.snotsupportedhashtype", "tformmain.caption",
                            "tformsettings.cb_stayontop.caption", "tformmain.actionaddfiles.hint",
                            "tformlogviewer.listview.columns[1].caption", "tformmain.opendialog.title"})
        EXPECT_TRUE(entries.count(key)) << key;
    // Names and placeholders that are not for translating are left out.
    for (const char* key : {"tformabout.label_title.caption", "tformmain.checkboxmd5.caption",
                            "tformcompare.label_pasted.caption", "tformlogviewer.tb_clearlog.caption"})
        EXPECT_FALSE(entries.count(key)) << key;
    EXPECT_EQ(entries.at("fcomparefiles.snummatchedhashes"),
              "Result: %d out of %d available hashes matched.");
}

TEST(ShippedCatalogues, MatchTheTemplate) {
    const auto entries = readTemplate();
    ASSERT_GT(entries.size(), 100u);
    const auto files = shippedCatalogues(kShipped, "Dorvane.");
    ASSERT_GE(files.size(), 2u);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        TLanguageInfo info;
        ASSERT_TRUE(ReadLanguageInfo(file, info));
        EXPECT_FALSE(info.LanguageName.empty());
        EXPECT_FALSE(info.LanguageNameNative.empty());
        EXPECT_FALSE(info.Translators.empty());
        // The flag the Language menu shows, in the size of the others (16 x 12 PNG).
        const std::string flag = readFile(kShipped + "Flags/" + AsciiLower(info.Country) + ".png");
        ASSERT_GE(flag.size(), 24u) << "no flag for " << info.Country;
        EXPECT_EQ(flag.substr(1, 3), "PNG");
        auto be32 = [&](size_t at) {
            return (uint32_t(uint8_t(flag[at])) << 24) | (uint32_t(uint8_t(flag[at + 1])) << 16) |
                   (uint32_t(uint8_t(flag[at + 2])) << 8) | uint32_t(uint8_t(flag[at + 3]));
        };
        EXPECT_EQ(be32(16), 16u);
        EXPECT_EQ(be32(20), 12u);

        const TPOFile po(file);
        std::vector<std::string> missing, changed, stale;
        for (const auto& [key, english] : entries) {
            const TPOFileItem* item = po.FindByIdentifier(key);
            if (!item || item->Translation.empty())
                missing.push_back(key);
            else if (item->Original != english)
                changed.push_back(key + " (catalogue: \"" + item->Original + "\", program: \"" + english +
                                  "\")");
            else
                EXPECT_EQ(po.Translate(key, english), item->Translation)
                    << key << " is fuzzy or badly formatted";
        }
        for (const TPOFileItem& item : po.Items())
            if (!entries.count(item.IdentifierLow))
                stale.push_back(item.IdentifierLow);
        EXPECT_TRUE(missing.empty()) << "missing: " << testing::PrintToString(missing);
        EXPECT_TRUE(changed.empty()) << "English text changed: " << testing::PrintToString(changed);
        EXPECT_TRUE(stale.empty()) << "no longer used: " << testing::PrintToString(stale);
    }
}

// The toolkit catalogues translate the same standard texts, every one of them.
TEST(ShippedCatalogues, ToolkitCataloguesAreComplete) {
    const auto files = shippedCatalogues(kShipped + "LCLStrConsts", "lclstrconsts.");
    ASSERT_GE(files.size(), 2u);
    const TPOFile german(kShipped + "LCLStrConsts/lclstrconsts.de.po");
    ASSERT_FALSE(german.Items().empty());
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const TPOFile po(file);
        EXPECT_EQ(po.Items().size(), german.Items().size());
        for (const TPOFileItem& item : german.Items()) {
            const TPOFileItem* own = po.FindByIdentifier(item.IdentifierLow);
            ASSERT_NE(own, nullptr) << item.IdentifierLow;
            EXPECT_EQ(own->Original, item.Original) << item.IdentifierLow;
            EXPECT_EQ(po.Translate(own->IdentifierLow, own->Original), own->Translation)
                << item.IdentifierLow;
        }
    }
}

} // namespace
