/*
 * Finds translation catalogues (.po files) in a folder, reads their header fields, and applies a
 * chosen or detected language. Scan lists the catalogues whose names carry a language code and
 * whose header can be read, then sorts them by lower-cased language name, country name and code.
 * ApplyLanguage picks the built-in texts, a detected code with a fallback, or a given code.
 * LoadTranslation loads the matching application and toolkit catalogues, and the text direction
 * goes out through OnSetTextDirection. Menu tags map to codes through AddMenuCode and
 * LanguageItemClick.
 */
#include "core/i18n/languages.h"

#include "core/base/textutil.h"
#include "core/i18n/pofile.h"
#include "core/i18n/translation.h"

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cwctype>
#include <filesystem>
#include <fstream>

namespace dorvane {

namespace fs = std::filesystem;

namespace {

bool startsWithAsciiNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && SameTextIgnoringAsciiCase(s.substr(0, prefix.size()), prefix);
}

// File-name mask with "*" and "?", ASCII letters compared without case.
// Greedy with one back-track point, so it is linear in practice.
bool matchesMask(std::string_view name, std::string_view mask) {
    // Trace of "a.po" against "*.po": the star is noted at m=0; '.' does not match 'a', so the
    // mask goes back to m=1 and the name moves on to n=1; '.', 'p' and 'o' then match, and m
    // reaches the mask's end, so the name matches.
    size_t n = 0, m = 0, starM = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == '*') {
            starM = m++;
            starN = n;
        } else if (m < mask.size() &&
                   (mask[m] == '?' || AsciiLowerChar(mask[m]) == AsciiLowerChar(name[n]))) {
            ++m;
            ++n;
        } else if (starM != std::string_view::npos) {
            m = starM + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Trailing stars match nothing: mask "a*" against "a" stops at the star, and skipping it makes
    // a match.
    while (m < mask.size() && mask[m] == '*')
        ++m;
    return m == mask.size();
}

// Files (not folders) of one folder matching the mask, in the file system's order.
std::vector<std::string> listFiles(const std::string& folder, std::string_view mask, bool firstOnly) {
    std::vector<std::string> found;
    std::error_code ec;
    // An empty folder means the current one. If the folder cannot be opened, the list is empty; an
    // error during iteration stops it and keeps what was found.
    fs::directory_iterator it(folder.empty() ? fs::path(".") : fs::path(folder), ec);
    if (ec)
        return found;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec)
            break;
        // Regular files and links to them only: a pipe named like a catalogue
        // would block the reader.
        std::error_code typeError;
        if (!it->is_regular_file(typeError))
            continue;
        if (!matchesMask(it->path().filename().string(), mask))
            continue;
        found.push_back(it->path().string());
        if (firstOnly)
            break;
    }
    return found;
}

// False on any error, and for anything but a regular file (links are followed).
bool fileExists(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// An empty folder stays empty, so a name joined to it stays relative.
std::string withTrailingDelimiter(const std::string& folder) {
    if (folder.empty() || folder.back() == '/')
        return folder;
    return folder + '/';
}

// Lower case of one code point by the C library's Unicode tables, read in the
// C.UTF-8 locale: the order of the languages is the same whatever locale the
// user runs in (towlower alone would follow it). Without that locale only
// ASCII letters are lowered.
char32_t lowerCodePoint(char32_t c) {
    // Created once, on first call, and kept for the process's life; newlocale gives a null locale
    // when C.UTF-8 is missing.
    static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    if (!unicode)
        return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
    return static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), unicode));
}

// Lower-cased UTF-8; bytes that do not form a valid sequence are kept as they are.
std::string unicodeLower(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    char32_t c = 0;
    while (i < s.size()) {
        if (NextUtf8CodePoint(s, i, c))
            AppendUtf8(out, lowerCodePoint(c));
        else
            out += s[i++];
    }
    return out;
}

// Feeds the lines of a catalogue (split at CR LF, LF or CR; a leading UTF-8
// byte-order mark dropped) to the header reader for as long as it asks for
// more: a catalogue's size does not matter. False when it cannot be opened.
bool feedCatalogueLines(const std::string& path, TPoHeaderReader& header) {
    // Read in binary mode so CR and LF reach the loop unchanged. A last line with no line break is
    // still fed, and an empty file feeds nothing.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::streambuf& bytes = *in.rdbuf();
    constexpr auto eof = std::char_traits<char>::eof();
    std::string line;
    for (bool first = true;; first = false) {
        line.clear();
        int c = bytes.sbumpc();
        if (c == eof)
            break;
        for (; c != eof && c != '\n'; c = bytes.sbumpc()) {
            // CR followed by LF is taken as one break, and a lone CR ends the line too.
            if (c == '\r') {
                if (bytes.sgetc() == '\n')
                    bytes.sbumpc();
                break;
            }
            // A header line is short; a longer one is kept only as far as any catalogue goes.
            if (line.size() < MaxCatalogueBytes)
                line.push_back(static_cast<char>(c));
        }
        // Only the very first line can carry the mark.
        if (first && line.starts_with("\xEF\xBB\xBF"))
            line.erase(0, 3);
        // The reader returns false once it needs no more lines, which ends the read early.
        if (!header.Feed(line))
            break;
    }
    return true;
}

constexpr const char* kRightToLeft[] = {"ar", "he", "yi", "dv", "ps", "az", "fa",
                                        "ks", "ku", "pa", "sd", "tk", "ug", "ur"};

} // namespace

// "/x/app.de_DE.po" gives "de_DE". "de.po" gives an empty code, because no dot is left before the
// extension. The ".po" extension is compared without case.
std::string LanguageCodeFromFileName(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || !SameTextIgnoringAsciiCase(std::string_view(name).substr(dot), ".po"))
        return {};
    const std::string rest = name.substr(0, dot);
    const size_t dot2 = rest.rfind('.');
    if (dot2 == std::string::npos)
        return {};
    return rest.substr(dot2 + 1);
}

// On failure, lines is left empty.
bool ReadPoHeader(const std::string& path, std::vector<std::string>& lines) {
    lines.clear();
    TPoHeaderReader header;
    if (!feedCatalogueLines(path, header) || !header.Found())
        return false;
    lines = header.Lines();
    return true;
}

// info is reset first, and FileName is set even when false is returned. Each header line is
// matched against the keys by prefix without case; the first key that fits is used. "Language:"
// has no field, so such a line is recognised and ignored. A key seen again overwrites the earlier
// value.
bool ReadLanguageInfo(const std::string& path, TLanguageInfo& info) {
    info = TLanguageInfo{};
    info.FileName = path;
    info.Code = LanguageCodeFromFileName(path);
    if (info.Code.empty())
        return false;
    std::vector<std::string> lines;
    if (!ReadPoHeader(path, lines))
        return false;
    const struct {
        std::string_view key;
        std::string* field;
    } keys[] = {
        {"Language:", nullptr},
        {"X-Language-Name:", &info.LanguageName},
        {"X-Language-Name-Native:", &info.LanguageNameNative},
        {"X-Country:", &info.Country},
        {"X-Country-Name:", &info.CountryName},
        {"X-Translators:", &info.Translators},
    };
    for (const std::string& piece : lines) {
        for (const auto& k : keys) {
            if (!startsWithAsciiNoCase(piece, k.key))
                continue;
            if (k.field)
                *k.field = std::string(TrimControls(std::string_view(piece).substr(k.key.size())));
            break;
        }
    }
    return true;
}

// Only the primary subtag counts, cut at '-' or else '_' and lower-cased: "FA-ir" gives "fa" and
// "ar_SA" gives "ar". Matching is exact, so "ara" is not found.
bool IsRightToLeftLanguage(const std::string& code) {
    std::string primary = AsciiLower(code);
    size_t cut = primary.find('-');
    if (cut == std::string::npos)
        cut = primary.find('_');
    if (cut != std::string::npos)
        primary.resize(cut);
    return std::find(std::begin(kRightToLeft), std::end(kRightToLeft), primary) != std::end(kRightToLeft);
}

// The first match in file-system order wins. The code is put into the mask as it is, so '*' or '?'
// in it act as wildcards.
std::string FindTranslationFile(const std::string& folder, const std::string& code) {
    // No check of the code: an empty one looks for a name ending in "..po".
    const std::vector<std::string> found = listFiles(folder, "*." + code + ".po", true);
    return found.empty() ? std::string() : found.front();
}

void TLanguages::ApplyLanguage(const std::string& languagesFolder, const std::string& languageCode,
                               const std::string& biDiCode, const std::vector<std::string>& args) {
    // An empty language code means "AUTOMATIC" and an empty direction code means "AUTO". "DEFAULT"
    // loads nothing and keeps left-to-right. If detection fails, the built-in texts stay.
    CurrentCode = languageCode.empty() ? "AUTOMATIC" : languageCode;
    CurrentBiDiCode = biDiCode.empty() ? "AUTO" : biDiCode;
    TTextDirection direction = TTextDirection::LeftToRight;

    if (SameTextIgnoringAsciiCase(CurrentCode, "DEFAULT")) {
        // built-in English texts
    } else if (SameTextIgnoringAsciiCase(CurrentCode, "AUTOMATIC")) {
        std::string code, fallbackCode;
        if (DetectLanguageCodes(args, code, fallbackCode)) {
            LoadTranslation(languagesFolder, code, fallbackCode);
            if (IsRightToLeftLanguage(code))
                direction = TTextDirection::RightToLeft;
        }
    } else {
        LoadTranslation(languagesFolder, CurrentCode, std::string());
        // The direction follows the code even when no file was found.
        if (IsRightToLeftLanguage(CurrentCode))
            direction = TTextDirection::RightToLeft;
    }

    if (!OnSetTextDirection)
        return;
    // A direction code other than AUTO, LTR or RTL makes no call.
    if (SameTextIgnoringAsciiCase(CurrentBiDiCode, "AUTO"))
        OnSetTextDirection(direction);
    else if (SameTextIgnoringAsciiCase(CurrentBiDiCode, "LTR"))
        OnSetTextDirection(TTextDirection::LeftToRight);
    else if (SameTextIgnoringAsciiCase(CurrentBiDiCode, "RTL"))
        OnSetTextDirection(TTextDirection::RightToLeft);
}

// Tries the catalogue for code, then the one for fallbackCode. The toolkit catalogue is looked up
// the same way on its own, so the two may come from different codes. Only the application
// catalogue decides the result.
bool TLanguages::LoadTranslation(const std::string& languagesFolder, const std::string& code,
                                 const std::string& fallbackCode) {
    std::string file = FindTranslationFile(languagesFolder, code);
    if (file.empty())
        file = FindTranslationFile(languagesFolder, fallbackCode);
    if (!file.empty())
        UseTranslation(file);

    // The toolkit file name is built directly from the code, with no mask.
    const std::string toolkitFolder = withTrailingDelimiter(languagesFolder) + "LCLStrConsts/lclstrconsts.";
    std::string toolkit = toolkitFolder + code + ".po";
    if (!fileExists(toolkit)) {
        toolkit = toolkitFolder + fallbackCode + ".po";
        if (!fileExists(toolkit))
            toolkit.clear();
    }
    if (!toolkit.empty()) {
        TranslateModuleStrings("LCLStrConsts", toolkit);
        if (OnToolkitCatalogue)
            OnToolkitCatalogue(toolkit);
    }
    return !file.empty();
}

// Items is replaced. A flag file name is set only when a country is given, from the lower-cased
// country plus ".png". With fewer than two items, the file-system order stays.
void TLanguages::Scan(const std::string& languagesFolder, const std::string& flagsFolder) {
    Items.clear();
    for (const std::string& file : listFiles(languagesFolder, "*.po", false)) {
        TLanguageInfo info;
        if (!ReadLanguageInfo(file, info))
            continue;
        if (!info.Country.empty())
            info.FlagFileName = withTrailingDelimiter(flagsFolder) + AsciiLower(info.Country) + ".png";
        Items.push_back(std::move(info));
    }
    if (Items.size() < 2)
        return;
    // Each sort key is computed once per item, and each TLanguageInfo is moved just once, by its
    // index, after sorting.
    struct Keyed {
        std::string language, country, code;
        size_t index;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(Items.size());
    for (size_t i = 0; i < Items.size(); ++i)
        keyed.push_back({unicodeLower(Items[i].LanguageName), unicodeLower(Items[i].CountryName),
                         unicodeLower(Items[i].Code), i});
    // std::string compares as unsigned bytes (char_traits<char>::lt), so UTF-8
    // texts sort by code point and a prefix comes first.
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.language != b.language)
            return a.language < b.language;
        if (a.country != b.country)
            return a.country < b.country;
        return a.code < b.code;
    });
    std::vector<TLanguageInfo> sorted;
    sorted.reserve(Items.size());
    for (const Keyed& k : keyed)
        sorted.push_back(std::move(Items[k.index]));
    Items = std::move(sorted);
}

// "AUTOMATIC" and "DEFAULT" never match, even if a catalogue has such a code. Codes are compared
// without ASCII case, and the first match wins.
bool TLanguages::FindLanguage(const std::string& code, TLanguageInfo& info) const {
    if (SameTextIgnoringAsciiCase(code, "AUTOMATIC") || SameTextIgnoringAsciiCase(code, "DEFAULT"))
        return false;
    for (const TLanguageInfo& item : Items) {
        if (SameTextIgnoringAsciiCase(item.Code, code)) {
            info = item;
            return true;
        }
    }
    return false;
}

// With no language name, code "de" gives "[de]". Name "German" with native name "Deutsch" gives
// "German - Deutsch".
std::string TLanguages::GetDisplayName(const TLanguageInfo& info) {
    if (info.LanguageName.empty())
        return "[" + info.Code + "]";
    if (info.LanguageNameNative.empty())
        return info.LanguageName;
    return info.LanguageName + " - " + info.LanguageNameNative;
}

// The returned tag is the code's index in MenuCodes, which LanguageItemClick reads back.
int TLanguages::AddMenuCode(const std::string& code) {
    MenuCodes.push_back(code);
    return static_cast<int>(MenuCodes.size()) - 1;
}

// A tag outside MenuCodes is ignored.
void TLanguages::LanguageItemClick(int tag) {
    if (tag < 0 || static_cast<size_t>(tag) >= MenuCodes.size())
        return;
    if (OnLanguageSelected)
        OnLanguageSelected(MenuCodes[static_cast<size_t>(tag)]);
}

TLanguages& Languages() {
    static TLanguages languages;
    return languages;
}

std::string LanguageRestartMessage(const TLanguages& languages, const std::string& langCode) {
    std::string message =
        "You have selected a different language.\r\n\r\nPlease restart the application.\r\n";
    TLanguageInfo info;
    if (languages.FindLanguage(langCode, info)) {
        message += "\r\nLanguage: " + TLanguages::GetDisplayName(info);
        if (!info.Translators.empty())
            message += "\r\nTranslators: " + info.Translators;
    }
    // Leading and trailing spaces, CR and LF are cut off. So the base text's final CR LF is
    // dropped when no language details follow it.
    size_t first = 0;
    size_t last = message.size();
    auto blank = [](char c) { return c == ' ' || c == '\r' || c == '\n'; };
    while (first < last && blank(message[first]))
        ++first;
    while (last > first && blank(message[last - 1]))
        --last;
    return message.substr(first, last - first);
}

} // namespace dorvane
