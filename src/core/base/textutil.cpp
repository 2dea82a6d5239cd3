/*
 * Folds ASCII letters, decodes and encodes UTF-8, makes line breaks visible and trims text. The
 * trim functions return views into the text they are given, so that text must outlive the result.
 * NextUtf8CodePoint and AppendUtf8 read and write the same byte layout.
 */
#include "core/base/textutil.h"

namespace dorvane {

std::string AsciiLower(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        c = AsciiLowerChar(c);
    return r;
}

std::string AsciiUpper(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        c = AsciiUpperChar(c);
    return r;
}

bool SameTextIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiLowerChar(a[i]) != AsciiLowerChar(b[i]))
            return false;
    return true;
}

bool NextUtf8CodePoint(std::string_view s, size_t& i, char32_t& codePoint) {
    if (i >= s.size())
        return false;
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        codePoint = b0;
        ++i;
        return true;
    }
    size_t len = 0;
    char32_t cp = 0, min = 0;
    // The lead byte sets the length, its payload bits and the smallest value allowed at that
    // length. C0, C1 and F5 to FF leave len at 0 and are refused.
    if (b0 >= 0xC2 && b0 <= 0xDF)
        len = 2, cp = b0 & 0x1F, min = 0x80;
    else if (b0 >= 0xE0 && b0 <= 0xEF)
        len = 3, cp = b0 & 0x0F, min = 0x800;
    else if (b0 >= 0xF0 && b0 <= 0xF4)
        len = 4, cp = b0 & 0x07, min = 0x10000;
    if (len == 0 || i + len > s.size())
        return false;
    // Example: E2 82 AC starts from 0x2, becomes 0x82 after the second byte and 0x20AC after the
    // third. i does not move until the whole sequence has passed every check.
    for (size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80)
            return false;
        cp = (cp << 6) | (b & 0x3F);
    }
    // min refuses overlong forms: E0 80 80 decodes to 0, which is below 0x800.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return false;
    codePoint = cp;
    i += len;
    return true;
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        // Four bytes carry 21 payload bits: 3 in the lead byte and 6 in each continuation byte.
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool ReplaceLineBreaks(std::string& text) {
    if (text.find_first_of("\r\n") == std::string::npos)
        return false;
    std::string out;
    // Each break grows from one byte to three, so the reserve is only a starting size.
    out.reserve(text.size() + 8);
    for (char c : text) {
        if (c == '\n')
            out += "\u240A"; // SYMBOL FOR LINE FEED
        else if (c == '\r')
            out += "\u240D"; // SYMBOL FOR CARRIAGE RETURN
        else
            out += c;
    }
    text = std::move(out);
    return true;
}

// The comparison is on unsigned bytes, so UTF-8 bytes (0x80 and above) at either end are kept.
std::string_view TrimControls(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= 32)
        s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= 32)
        s.remove_suffix(1);
    return s;
}

std::string_view TrimBlanksLeft(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    return s;
}

std::string_view TrimRightOf(std::string_view s, std::string_view set) {
    while (!s.empty() && set.find(s.back()) != std::string_view::npos)
        s.remove_suffix(1);
    return s;
}

std::string_view TrimBlanks(std::string_view s) {
    return TrimRightOf(TrimBlanksLeft(s), " \t");
}

} // namespace dorvane
