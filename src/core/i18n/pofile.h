#pragma once
// Reader for gettext-style .po catalogues (the subset the program uses),
// translation of the registered message texts, and language detection.

#include <istream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dorvane {

/// A whole catalogue file as UTF-8 text: a leading UTF-8 byte-order mark dropped, and the
/// text converted from the charset its header declares (Content-Type: text/plain; charset=...).
std::string CatalogueTextToUtf8(std::string_view fileText);

/// Backslash escapes of a quoted .po text: \" \\ \n (CR LF) \t; other escaped characters kept.
std::string UnescapePoText(std::string_view text);

struct TPOFileItem {
    std::string IdentifierLow; // reference line, ":" turned into ".", lower case
    std::string Original;      // msgid
    std::string Translation;   // msgstr
    std::string Flags;
    std::string Context;
    std::string Comments;
    std::string PreviousID;
};

/// One loaded catalogue.
class TPOFile {
public:
    TPOFile() = default;
    /// Loads a file; a file that cannot be opened gives an empty catalogue.
    explicit TPOFile(const std::string& fileName);
    void ReadFromText(std::string_view text);

    /// Translation by identifier (any case), else by exact message id; SourceValue when
    /// none is found or the entry is fuzzy or has a bad format.
    std::string Translate(std::string_view identifier, std::string_view sourceValue) const;

    const std::vector<TPOFileItem>& Items() const { return m_items; }
    /// The header entry's translation (empty when there is none).
    const std::string& Header() const { return m_header; }
    const TPOFileItem* FindByIdentifier(std::string_view identifier) const;

private:
    std::vector<TPOFileItem> m_items;
    std::map<std::string, size_t> m_byIdentifier;
    std::map<std::string, size_t> m_byOriginal;
    std::string m_header;
};

/// Whether two texts carry the same sequence of format conversions.
bool CompareFormatArgs(std::string_view original, std::string_view translation);

/// Translates every registered message text from the catalogue file.
void TranslateAllMessages(const std::string& fileName);
/// Translates the message texts of one module; false when nothing was done.
bool TranslateModuleStrings(const std::string& moduleName, const std::string& fileName);

/// The catalogue used for window texts after UseTranslation; nullptr when none.
const TPOFile* WindowTextCatalogue();
/// Translates the message texts and keeps the catalogue for window texts.
void UseTranslation(const std::string& fileName);

/// Key of a window text: FORMCLASS.COMPONENT.PROPERTY, or with a collection
/// "FORM.COMP.COLUMNS[0].CAPTION"; upper-cased. An empty component gives the form's own property.
std::string PropertyKey(std::string_view formClass, std::string_view component, std::string_view property,
                        std::string_view collection = {}, int collectionIndex = -1);

/// Language code from "--lang"/"--LANG" in args, else LANG, else the locale; true when any was found.
bool DetectLanguageCodes(const std::vector<std::string>& args, std::string& code, std::string& fallbackCode);
/// The command-line arguments of the process (set once at start-up; used by DetectLanguageCodes).
void SetCommandLine(std::vector<std::string> args);
const std::vector<std::string>& CommandLine();
/// The arguments that name paths: everything but the program name, the "--lang" option with its value,
/// and "--verify" with the check files after it.
std::vector<std::string> PathArguments(const std::vector<std::string>& args);
/// The check files to verify: the arguments after "--verify" (but "--lang" and its value).
std::vector<std::string> CheckFileArguments(const std::vector<std::string>& args);

} // namespace dorvane
