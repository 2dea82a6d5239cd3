#include "core/view/typedpath.h"

#include "core/base/textutil.h"

namespace dorvane {

namespace {

// %XX escapes decoded; a "%" without two hex digits after it stays as it is.
std::string percentDecoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Two characters must follow the "%", so a trailing "%4" is copied unchanged; "a%20b"
        // becomes "a b".
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = HexDigitValue(text[i + 1]);
            const int low = HexDigitValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// Only the text is folded to lower case, so the prefix must be passed in lower case.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

} // namespace

bool TypedPathIsEmpty(std::string_view text) {
    return TrimControls(text).empty();
}

std::string ResolveTypedPath(std::string_view text, std::string_view home) {
    text = TrimControls(text);
    // Only a matching pair is removed, and what lay inside is trimmed again.
    if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front())
        text = TrimControls(text.substr(1, text.size() - 2));

    if (startsWithNoCase(text, "file://")) {
        std::string_view rest = text.substr(7);
        // file:///path, or file://localhost/path; another host is no local file.
        if (startsWithNoCase(rest, "localhost/"))
            rest.remove_prefix(9);
        if (!rest.empty() && rest.front() == '/')
            return percentDecoded(rest);
        // Another host, or nothing after the scheme, leaves the address exactly as typed, escapes
        // included.
        return std::string(text);
    }
    if (!home.empty() && (text == "~" || text.starts_with("~/"))) {
        std::string path(home);
        // A trailing slash is dropped except on "/" itself, so "~/x" becomes "/home/u/x" with home
        // "/home/u/", and "/x" with home "/".
        if (path.size() > 1 && path.ends_with('/'))
            path.pop_back();
        if (text.size() > 1)
            path += path == "/" ? text.substr(2) : text.substr(1);
        return path;
    }
    return std::string(text);
}

} // namespace dorvane
