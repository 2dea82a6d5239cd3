/*
 * Parses INI text into ordered sections of key-value entries and writes it back. LoadFromText
 * rebuilds the content line by line. Lookups and WriteString match section and key names without
 * regard to ASCII case, searching every section of one name in file order. ToText emits everything
 * in stored order.
 */
#include "core/settings/inifile.h"
#include "core/base/textutil.h"

namespace dorvane {

namespace {

// Blanks are every byte from 0 to 32: spaces, tabs and stray control characters
// around a name or value are never meant to be part of it.

std::string_view firstLine(std::string_view s) {
    // npos makes substr keep the whole string.
    return s.substr(0, s.find_first_of("\r\n"));
}

} // namespace

void TIniFile::LoadFromText(std::string_view text) {
    m_sections.clear();
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    if (text.substr(0, bom.size()) == bom)
        text.remove_prefix(bom.size());

    TSection* current = nullptr;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = TrimControls(text.substr(pos, end - pos));
        pos = end;
        // The line end is consumed before the tests below, so every continue moves on; "a\r\n\rb"
        // gives "a", an empty line and "b".
        if (pos < text.size()) {
            // "\r\n" is one line end; a lone "\r" or "\n" is one too.
            if (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n')
                ++pos;
            ++pos;
        }

        if (line.empty() || line.front() == ';')
            continue;
        // The bracketed name is trimmed, so "[ General ]" names General; a repeated header starts
        // a second section.
        if (line.front() == '[' && line.back() == ']' && line.size() >= 2) {
            m_sections.push_back(TSection{std::string(TrimControls(line.substr(1, line.size() - 2))), {}});
            current = &m_sections.back();
            continue;
        }
        const size_t eq = line.find('=');
        // Entries before the first header have no section and are dropped.
        if (eq == std::string_view::npos || current == nullptr)
            continue;
        // Only the first "=" splits: "a=b=c" gives key a and value "b=c".
        const std::string_view key = TrimControls(line.substr(0, eq));
        if (key.empty())
            continue;
        current->Entries.push_back(TEntry{std::string(key), std::string(TrimControls(line.substr(eq + 1)))});
    }
}

const TIniFile::TEntry* TIniFile::find(std::string_view section, std::string_view key) const {
    // A section may occur more than once; its keys are searched in file order.
    for (const TSection& s : m_sections) {
        if (!SameTextIgnoringAsciiCase(s.Name, section))
            continue;
        for (const TEntry& e : s.Entries)
            if (SameTextIgnoringAsciiCase(e.Key, key))
                return &e;
    }
    return nullptr;
}

bool TIniFile::ValueExists(std::string_view section, std::string_view key) const {
    return find(section, key) != nullptr;
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 std::string_view fallback) const {
    const TEntry* e = find(section, key);
    return std::string(e ? std::string_view(e->Value) : fallback);
}

// An existing key is updated in whichever same-named section holds it first, and it keeps its
// position.
void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    for (TSection& s : m_sections) {
        if (!SameTextIgnoringAsciiCase(s.Name, section))
            continue;
        for (TEntry& e : s.Entries)
            if (SameTextIgnoringAsciiCase(e.Key, key)) {
                e.Value = std::string(value);
                return;
            }
    }
    // A new key goes to the first section of that name, or to a new section at the end, spelled as
    // given here.
    TSection* target = nullptr;
    for (TSection& s : m_sections)
        if (SameTextIgnoringAsciiCase(s.Name, section)) {
            target = &s;
            break;
        }
    if (!target) {
        m_sections.push_back(TSection{std::string(section), {}});
        target = &m_sections.back();
    }
    target->Entries.push_back(TEntry{std::string(key), std::string(value)});
}

std::string TIniFile::ToText() const {
    std::string out;
    for (size_t i = 0; i < m_sections.size(); ++i) {
        // The separator precedes each section but the first, so no empty line opens or closes the
        // text.
        if (i > 0)
            out += "\r\n";
        const TSection& s = m_sections[i];
        out += '[';
        // Names and keys are cut like values, so a line break in them cannot forge a new line.
        out += firstLine(s.Name);
        out += "]\r\n";
        for (const TEntry& e : s.Entries) {
            out += firstLine(e.Key);
            out += '=';
            out += firstLine(e.Value);
            out += "\r\n";
        }
    }
    return out;
}

} // namespace dorvane
