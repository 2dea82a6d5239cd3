#pragma once
// Reader for gettext-style .po catalogues (the subset the program uses).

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

} // namespace dorvane
