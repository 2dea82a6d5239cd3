#pragma once
// ASCII case folding and UTF-8 encoding shared by the readers and formatters.

#include <string>
#include <string_view>

namespace dorvane {

constexpr char AsciiLowerChar(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
constexpr char AsciiUpperChar(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
/// Copy with only the ASCII letters folded; other bytes (UTF-8 included) unchanged.
/// Value of a hexadecimal digit in either case; -1 for any other character.
constexpr int HexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string AsciiLower(std::string_view s);
std::string AsciiUpper(std::string_view s);
/// Equal length and equal bytes once ASCII letters are folded.
bool SameTextIgnoringAsciiCase(std::string_view a, std::string_view b);
/// Decodes the well-formed UTF-8 sequence at s[i] into codePoint and moves i past it.
/// Returns false, leaving i unchanged, when the bytes there are not one (stray or
/// truncated bytes, overlong forms, surrogates, values above U+10FFFF).
bool NextUtf8CodePoint(std::string_view s, size_t& i, char32_t& codePoint);
/// Appends one code point as UTF-8.
void AppendUtf8(std::string& out, char32_t codePoint);

/// The text without its leading and trailing characters of code 0 to 32 (blanks, line breaks
/// and other controls).
std::string_view TrimControls(std::string_view s);
/// The text without its leading and trailing spaces and tabs.
std::string_view TrimBlanks(std::string_view s);
std::string_view TrimBlanksLeft(std::string_view s);
/// The text without the characters of set at its end.
std::string_view TrimRightOf(std::string_view s, std::string_view set);

/// For formats that have no escape for a line break inside a field: replaces every line feed by the
/// visible symbol U+240A and every carriage return by U+240D. Returns whether anything was replaced.
bool ReplaceLineBreaks(std::string& text);

} // namespace dorvane
