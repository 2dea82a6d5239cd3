#pragma once
// Reader for gettext-style .po catalogues (the subset the program uses).

#include <istream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dorvane {

/// The largest catalogue read whole (16 MiB, many times the program's own); a larger one is not used.
constexpr size_t MaxCatalogueBytes = size_t{16} << 20;

/// Takes the warnings about catalogues that were too large to be used since the last call
/// (file name and limit in the user's words), for the window to show.
std::vector<std::string> TakeCatalogueWarnings();

/// Reads the header entry of a catalogue (the translation of its empty message id) line by line,
/// and no further than the end of that entry: the Language menu reads only that much of each
/// catalogue, and TPOFile learns from it the charset of what follows.
///
/// Lines before a line beginning with msgid "" are skipped; then lines up to one beginning with
/// msgstr " (the header is found); that line's quoted text and that of each following line
/// beginning with a double quote are the header's; the first other line ends it.
class TPoHeaderReader {
public:
    /// Takes the next line of the catalogue, without its line end; false once the header entry
    /// has ended and no further line is needed.
    bool Feed(std::string_view line);
    /// Whether the header's msgstr line was found.
    bool Found() const { return m_found; }
    /// The charset the header declares (Content-Type: text/plain; charset=...); empty when none.
    const std::string& Charset() const { return m_charset; }
    /// The header's pieces, one per quoted line, converted to UTF-8 from the charset and decoded
    /// (UnescapePoText).
    std::vector<std::string> Lines() const;

private:
    enum class TState { SeekingId, SeekingTranslation, InHeader, Ended };
    TState m_state = TState::SeekingId;
    bool m_found = false;
    std::string m_charset;
    std::vector<std::string> m_texts; // between the quotes, as in the file
};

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
    /// Loads a file; a file that cannot be opened, or is larger than MaxCatalogueBytes, gives an
    /// empty catalogue (the latter with a warning for TakeCatalogueWarnings).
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
