/*
 * Reads gettext-style .po translation catalogues into memory and answers lookups by message
 * identifier or by original text. A TPOFile reads the whole file, up to MaxCatalogueBytes, and
 * strips a UTF-8 byte order mark. TPoHeaderReader then watches the header entry for its charset,
 * and the rest of the text is converted to UTF-8 once if needed. The lines are parsed into entries
 * keyed by their "#: " reference, with ':' turned into '.'. Afterwards CompareFormatArgs checks
 * each entry's printf-style conversions. Translate returns the caller's source text whenever an
 * entry is missing, fuzzy or badformat; size warnings wait in a shared list until
 * TakeCatalogueWarnings collects them.
 */
#include "core/i18n/pofile.h"

#include "core/base/functions.h"
#include "core/base/textutil.h"
#include "core/i18n/charsetconverter.h"
#include "core/i18n/messages.h"

#include <cerrno>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <utility>

namespace dorvane {

// Registered as "upofile.scataloguetoolarge"; its two "%s" are filled with the file name and the
// formatted size limit.
const TMessageText sCatalogueTooLarge("upofile", "scataloguetoolarge",
                                      "Translation file \"%s\" is larger than %s and was not used");

namespace {

bool startsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

// Text of a quoted line from `from` up to, not including, the line's last character.
std::string_view quotedText(std::string_view line, size_t from) {
    // Example: for the line msgid "abc" and from 7, this gives abc, dropping the closing quote; a
    // line no longer than `from` gives an empty text.
    if (line.size() < from + 1)
        return {};
    return line.substr(from, line.size() - 1 - from);
}

// Shared by every catalogue read in the process; the list keeps growing until
// TakeCatalogueWarnings empties it.
std::vector<std::string>& catalogueWarnings() {
    static std::vector<std::string> warnings;
    return warnings;
}

// The file's bytes, at most MaxCatalogueBytes of them: a larger file gives
// nothing and a warning, never a reading of hundreds of megabytes.
std::string readWholeFile(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
        return {};
    std::string text;
    char chunk[65536];
    // A failed read still counts the bytes it got, so the `gcount() > 0` test keeps the last,
    // partly filled chunk.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        // The limit is checked before appending, so the text never holds more than
        // MaxCatalogueBytes; a refused file gives the same empty text as a missing one.
        if (text.size() + static_cast<size_t>(in.gcount()) > MaxCatalogueBytes) {
            catalogueWarnings().push_back(
                FormatMessage(sCatalogueTooLarge.text(), {fileName, FormatSize(MaxCatalogueBytes)}));
            return {};
        }
        text.append(chunk, static_cast<size_t>(in.gcount()));
    }
    return text;
}

// Flags are kept as written ("fuzzy, c-format"); these treat them as a comma list.
bool hasFlag(std::string_view flags, std::string_view flag) {
    // Example: in "fuzzy,  C-Format" the parts are trimmed and lower-cased, so the flag "c-format"
    // is found; `flag` itself must already be lower case.
    size_t start = 0;
    while (start <= flags.size()) {
        size_t end = flags.find(',', start);
        if (end == std::string_view::npos)
            end = flags.size();
        std::string_view part = flags.substr(start, end - start);
        while (!part.empty() && static_cast<unsigned char>(part.front()) <= 32)
            part.remove_prefix(1);
        while (!part.empty() && static_cast<unsigned char>(part.back()) <= 32)
            part.remove_suffix(1);
        if (AsciiLower(part) == flag)
            return true;
        start = end + 1;
    }
    return false;
}

void addFlag(std::string& flags, std::string_view flag) {
    if (hasFlag(flags, flag))
        return;
    if (!flags.empty())
        flags += ", ";
    flags += flag;
}

void removeFlag(std::string& flags, std::string_view flag) {
    if (!hasFlag(flags, flag))
        return;
    // The list is rebuilt rather than edited in place, so the kept flags come back joined by ", "
    // and empty parts are dropped.
    std::string kept;
    size_t start = 0;
    while (start <= flags.size()) {
        size_t end = flags.find(',', start);
        if (end == std::string::npos)
            end = flags.size();
        std::string_view part = std::string_view(flags).substr(start, end - start);
        while (!part.empty() && static_cast<unsigned char>(part.front()) <= 32)
            part.remove_prefix(1);
        while (!part.empty() && static_cast<unsigned char>(part.back()) <= 32)
            part.remove_suffix(1);
        if (!part.empty() && AsciiLower(part) != flag) {
            if (!kept.empty())
                kept += ", ";
            kept += part;
        }
        start = end + 1;
    }
    flags = std::move(kept);
}

bool isUtf8Name(std::string_view charset) {
    const std::string low = AsciiLower(charset);
    return low == "utf-8" || low == "utf8";
}

// Converts text from charset to UTF-8. Bytes the charset cannot decode become "?",
// so that a damaged catalogue still loads as far as it goes. An unknown charset
// leaves the text as it is.
std::string convertToUtf8(std::string_view text, const std::string& charset) {
    // Target first, source second; the converter is rebuilt on every call.
    TCharsetConverter converter("UTF-8", charset.c_str());
    if (!converter.Valid())
        return std::string(text);
    return converter.Convert(text, "?");
}

// The charset named by a header line such as
// "Content-Type: text/plain; charset=ISO-8859-1\n"; empty when none.
std::string charsetOfLine(std::string_view line) {
    constexpr std::string_view key = "\"Content-Type: text/plain; charset=";
    if (!startsWith(line, key))
        return {};
    std::string_view rest = line.substr(key.size());
    size_t end = 0;
    // The name ends at the escaped "\n", the closing quote, a ';' or any blank or control byte.
    while (end < rest.size() && rest[end] != '\\' && rest[end] != '"' && rest[end] != ';' &&
           static_cast<unsigned char>(rest[end]) > 32)
        ++end;
    return std::string(rest.substr(0, end));
}

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Conversion letters treated as valid after upper-casing; any other letter after a "%" makes the
// sequence invalid.
constexpr std::string_view kValidConversions = "DEFGMNPSUX";

// The conversion letters of a text in order; firstInvalid is the index of the first invalid letter
// and lastIsInvalid refers to the final one.
struct FormatSequence {
    std::string conversions;
    bool hasInvalid = false;
    size_t firstInvalid = 0;
    bool lastIsInvalid = false;
};

// Example: "%1:s of %d" gives "SD", all valid; "100% sure" gives a single blank conversion that is
// invalid and last.
FormatSequence formatSequence(std::string_view text) {
    FormatSequence seq;
    // Runs after the letter has been appended, so size() - 1 is that letter's index.
    auto markInvalid = [&seq] {
        if (!seq.hasInvalid)
            seq.firstInvalid = seq.conversions.size() - 1;
        seq.hasInvalid = true;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%')
            continue;
        size_t j = i + 1;
        while (j < text.size() && std::string_view(":-.0123456789").find(text[j]) != std::string_view::npos)
            ++j;
        if (j >= text.size()) {
            // A "%" with nothing after it: an invalid conversion of its own.
            seq.conversions += '\0';
            markInvalid();
            seq.lastIsInvalid = true;
            break;
        }
        const char c = AsciiUpperChar(text[j]);
        i = j;
        // "%%" is an escaped percent sign and adds no conversion.
        if (c == '%')
            continue;
        seq.conversions += c;
        const bool valid = kValidConversions.find(c) != std::string_view::npos;
        if (!valid)
            markInvalid();
        seq.lastIsInvalid = !valid;
    }
    return seq;
}

// Parser state for one entry while reading a catalogue.
struct PendingEntry {
    TPOFileItem item;
    std::string identifier;
    // The string that continuation lines starting with '"' append to; null after a comment line,
    // so such lines are then ignored.
    std::string* field = nullptr;
    // True once any comment or keyword line belongs to the entry; finish() drops entries that
    // never set it.
    bool any = false;
    bool hasMsgid = false;
    bool hasMsgstr = false;
};

} // namespace

std::string UnescapePoText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i >= text.size())
            break; // a lone backslash at the end is dropped
        switch (text[i]) {
        case 'n':
            // An escaped newline becomes CR LF, not a bare LF.
            out += "\r\n";
            break;
        case 't':
            out += '\t';
            break;
        default: // \" \\ and any other escaped character: the character itself
            out += text[i];
            break;
        }
    }
    return out;
}

bool TPoHeaderReader::Feed(std::string_view line) {
    // The states advance SeekingId, SeekingTranslation, InHeader, Ended; Feed returns true while
    // it still wants lines, so a file without a header keeps it reading to the end.
    switch (m_state) {
    case TState::SeekingId:
        if (startsWith(line, "msgid \"\""))
            m_state = TState::SeekingTranslation;
        return true;
    case TState::SeekingTranslation:
        if (startsWith(line, "msgstr \"")) {
            m_found = true;
            m_texts.emplace_back(quotedText(line, 8));
            m_state = TState::InHeader;
        }
        return true;
    case TState::InHeader:
        if (!line.empty() && line.front() == '"') {
            m_texts.emplace_back(quotedText(line, 1));
            if (m_charset.empty())
                m_charset = charsetOfLine(line);
            return true;
        }
        // The first line not starting with a quote ends the header, and every later call returns
        // false.
        m_state = TState::Ended;
        return false;
    case TState::Ended:
        break;
    }
    return false;
}

std::vector<std::string> TPoHeaderReader::Lines() const {
    std::vector<std::string> lines;
    lines.reserve(m_texts.size());
    // Each raw line is converted to UTF-8 before unescaping, so escape sequences are read in the
    // converted text.
    const bool convert = !m_charset.empty() && !isUtf8Name(m_charset);
    for (const std::string& text : m_texts)
        lines.push_back(UnescapePoText(convert ? convertToUtf8(text, m_charset) : text));
    return lines;
}

std::vector<std::string> TakeCatalogueWarnings() {
    // Returns the warnings gathered so far and leaves the shared list empty.
    return std::exchange(catalogueWarnings(), {});
}

bool CompareFormatArgs(std::string_view original, std::string_view translation) {
    if (original == translation)
        return true;
    const FormatSequence a0 = formatSequence(original);
    FormatSequence b = formatSequence(translation);
    std::string a = a0.conversions;
    // Example: original "%d at 100%" gives "D" plus a trailing invalid conversion, so a is "D". A
    // translation "%d zu 100 %" gives the same pair, and truncating it to one letter leaves "D",
    // so the texts match.
    if (a0.hasInvalid) {
        // Text such as "100% sure" in the original: a stray "%" at the end is no
        // conversion, and the translation only has to agree as far as the original goes.
        if (a0.lastIsInvalid)
            a.pop_back();
        if (b.conversions.size() > a.size())
            b.conversions.resize(a.size());
    } else if (b.hasInvalid && b.firstInvalid == a.size()) {
        b.conversions.resize(b.firstInvalid);
    }
    return a == b.conversions;
}

TPOFile::TPOFile(const std::string& fileName) {
    const std::string text = readWholeFile(fileName);
    ReadFromText(text);
}

void TPOFile::ReadFromText(std::string_view input) {
    m_items.clear();
    m_byIdentifier.clear();
    m_byOriginal.clear();
    m_header.clear();

    // The text is read from `text`; a non-UTF-8 header replaces the rest of
    // it once by its UTF-8 conversion, so nothing is converted twice.
    std::string converted;
    // `text` first views the input and may later view `converted`; `line` views into the old text
    // stay valid because `input` outlives the loop.
    std::string_view text = input;
    if (text.starts_with(kUtf8Bom))
        text.remove_prefix(kUtf8Bom.size());
    TPoHeaderReader header;
    bool readingHeader = true;
    bool headerFound = false;

    PendingEntry entry;

    auto finish = [&] {
        if (!entry.any) {
            entry = PendingEntry{};
            return;
        }
        TPOFileItem& item = entry.item;
        // Only entries with a "#: " reference are kept. The first entry without one that has a
        // non-empty msgstr is taken as the header, and any other such entry is dropped.
        if (entry.identifier.empty()) {
            if (!headerFound && !item.Translation.empty()) {
                m_header = item.Translation;
                headerFound = true;
            }
            entry = PendingEntry{};
            return;
        }
        item.IdentifierLow = AsciiLower(entry.identifier);
        // An empty msgstr is filled from the first earlier entry with the same msgid and marked
        // fuzzy, so Translate never returns it. Without such an entry it is dropped, so every
        // stored item has a non-empty translation.
        if (item.Translation.empty()) {
            auto earlier = item.Original.empty() ? m_byOriginal.end() : m_byOriginal.find(item.Original);
            if (earlier == m_byOriginal.end()) {
                entry = PendingEntry{};
                return;
            }
            const TPOFileItem& source = m_items[earlier->second];
            item.Translation = source.Translation;
            if (item.Flags.empty())
                item.Flags = source.Flags;
            addFlag(item.Flags, "fuzzy");
        }
        const size_t index = m_items.size();
        // The first entry for an identifier or message id keeps the index; a later
        // duplicate is most likely a copy left behind while editing.
        m_byIdentifier.emplace(item.IdentifierLow, index);
        if (!item.Original.empty())
            m_byOriginal.emplace(item.Original, index);
        m_items.push_back(std::move(item));
        entry = PendingEntry{};
    };

    size_t pos = 0;
    while (pos < text.size()) {
        // Lines end at CR, LF or NUL; runs of them give no empty lines.
        while (pos < text.size() && (text[pos] == '\r' || text[pos] == '\n' || text[pos] == '\0'))
            ++pos;
        if (pos >= text.size())
            break;
        size_t end = pos;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n' && text[end] != '\0')
            ++end;
        const std::string_view line = text.substr(pos, end - pos);
        pos = end;

        // The header's charset applies from the line after the one that declares it.
        if (readingHeader) {
            // Reading the header stops once Feed returns false or a charset appears; only one
            // conversion can therefore happen.
            readingHeader = header.Feed(line);
            if (const std::string& charset = header.Charset(); !charset.empty()) {
                readingHeader = false;
                if (!isUtf8Name(charset)) {
                    // Only the text after the charset line is converted; pos starts again at 0 in
                    // the converted copy.
                    converted = convertToUtf8(text.substr(pos), charset);
                    text = converted;
                    pos = 0;
                }
            }
        }

        // line is never empty here, because runs of line breaks were skipped above.
        if (line[0] == '#') {
            // A comment after a msgstr starts the next entry.
            if (entry.hasMsgstr)
                finish();
            entry.any = true;
            entry.field = nullptr;
            if (startsWith(line, "#: ")) {
                // Example: "#: tform1:caption" becomes the identifier "tform1.caption"; a later
                // "#: " line in the same entry replaces it.
                std::string id(line.substr(3));
                for (char& c : id)
                    if (c == ':')
                        c = '.';
                entry.identifier = std::move(id);
            } else if (startsWith(line, "#, ")) {
                // A later "#, " line replaces the flags rather than adding to them.
                entry.item.Flags = UnescapePoText(line.substr(3));
            } else if (startsWith(line, "#| msgid \"")) {
                entry.item.PreviousID = UnescapePoText(quotedText(line, 10));
            } else if (startsWith(line, "#| \"")) {
                entry.item.PreviousID += UnescapePoText(quotedText(line, 4));
            } else if (!startsWith(line, "#| ")) {
                if (!entry.item.Comments.empty())
                    entry.item.Comments += '\n';
                entry.item.Comments.append(line.substr(1));
            }
            continue;
        }

        std::string* field = nullptr;
        size_t textStart = 0;
        bool isMsgstr = false;
        if (startsWith(line, "msgctxt \"")) {
            field = &entry.item.Context;
            textStart = 9;
        } else if (startsWith(line, "msgid \"")) {
            field = &entry.item.Original;
            textStart = 7;
        } else if (startsWith(line, "msgstr \"")) {
            field = &entry.item.Translation;
            textStart = 8;
            isMsgstr = true;
        }
        if (field) {
            // A new message starting right after a translation begins a new entry,
            // also where the blank line that usually separates them is missing.
            if (entry.hasMsgstr && !isMsgstr) {
                finish();
                // textStart 9 means a msgctxt line; the field is chosen again for the entry that
                // finish() has just reset.
                field = textStart == 9 ? &entry.item.Context : &entry.item.Original;
            }
            entry.any = true;
            entry.field = field;
            // A second msgid or msgstr line in the same entry appends to the text already read.
            if (field == &entry.item.Original)
                entry.hasMsgid = true;
            if (isMsgstr)
                entry.hasMsgstr = true;
            field->append(UnescapePoText(quotedText(line, textStart)));
            continue;
        }

        if (line[0] == '"') {
            if (!entry.field)
                continue;
            entry.field->append(UnescapePoText(quotedText(line, 1)));
            continue;
        }

        // Any other line (msgid_plural, msgstr[n], stray text) ends the entry.
        finish();
    }
    // Stores the last entry, which has no following line to end it.
    finish();

    // Runs after parsing so that borrowed translations are checked as well.
    for (TPOFileItem& item : m_items) {
        const bool hasPercent =
            item.Original.find('%') != std::string::npos || item.Translation.find('%') != std::string::npos;
        if (!hasPercent) {
            // Text without any "%" cannot have a format mismatch, so a "badformat" flag written in
            // the file is removed.
            removeFlag(item.Flags, "badformat");
        } else if (!CompareFormatArgs(item.Original, item.Translation)) {
            // A mismatch is marked, but matching conversions leave any existing fuzzy or badformat
            // flag in place.
            addFlag(item.Flags, "fuzzy");
            addFlag(item.Flags, "badformat");
        }
    }
}

const TPOFileItem* TPOFile::FindByIdentifier(std::string_view identifier) const {
    auto it = m_byIdentifier.find(AsciiLower(identifier));
    return it == m_byIdentifier.end() ? nullptr : &m_items[it->second];
}

std::string TPOFile::Translate(std::string_view identifier, std::string_view sourceValue) const {
    const TPOFileItem* item = FindByIdentifier(identifier);
    // Lookup by msgid is only a fallback: an entry found by identifier wins even if its msgid
    // differs from sourceValue.
    if (!item && !sourceValue.empty()) {
        auto it = m_byOriginal.find(std::string(sourceValue));
        if (it != m_byOriginal.end())
            item = &m_items[it->second];
    }
    if (!item)
        return std::string(sourceValue);
    // The flags are searched as lower-case substrings, so "Fuzzy" in any form also makes Translate
    // return the source text.
    const std::string flags = AsciiLower(item->Flags);
    if (flags.find("fuzzy") != std::string::npos || flags.find("badformat") != std::string::npos)
        return std::string(sourceValue);
    return item->Translation;
}

} // namespace dorvane
