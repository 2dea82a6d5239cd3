#pragma once
// A small INI document: "[section]" lines followed by "key=value" lines.
//
// Reading is forgiving: section and key names match without regard to ASCII
// letter case, lines and values are trimmed, ";" lines are comments, lines
// that are neither sections nor keys are skipped, a UTF-8 byte-order mark is
// ignored and "\r\n", "\n" and a lone "\r" all end a line. There is no line
// continuation and no inline comment, so any value written comes back
// unchanged (a trailing backslash included). When a key occurs twice in the
// same section, the first occurrence wins.

#include <string>
#include <string_view>
#include <vector>

namespace dorvane {

class TIniFile {
public:
    /// Replaces the content by the sections and keys found in text.
    void LoadFromText(std::string_view text);
    void Clear() { m_sections.clear(); }

    bool ValueExists(std::string_view section, std::string_view key) const;
    /// The value of the first matching key, or fallback when there is none.
    std::string ReadString(std::string_view section, std::string_view key, std::string_view fallback) const;
    /// Replaces the first matching key's value, or appends the key (and the section) in order.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);

    /// Sections in order, one empty line between them, every line ended by CR LF.
    /// A line break inside a value would start a new line, so a value is cut at its first one.
    std::string ToText() const;

private:
    struct TEntry {
        std::string Key;
        std::string Value;
    };
    struct TSection {
        std::string Name;
        std::vector<TEntry> Entries;
    };

    const TEntry* find(std::string_view section, std::string_view key) const;

    std::vector<TSection> m_sections;
};

} // namespace dorvane
