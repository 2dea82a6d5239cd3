// The hash types: their table (names, digest lengths, letter case) and the
// helpers for digest texts.

#include "core/engine/digests.h"

#include "core/base/textutil.h"

namespace dorvane {

const TMessageText sNotSupportedHashType("udigests", "snotsupportedhashtype", "Not supported hash type: %s");
const TMessageText sIncorrectDigestSize("udigests", "sincorrectdigestsize", "Incorrect digest size for %s");
const TMessageText sFailedToReadFileProperties("udigests", "sfailedtoreadfileproperties",
                                               "Failed to read file properties");
const TMessageText sED2KOverTheBlockSize("udigests", "sed2kovertheblocksize",
                                         "ED2K went over the block size");
const TMessageText sED2KNoDigestBlocks("udigests", "sed2knodigestblocks",
                                       "ED2K digest blocks are not available");

namespace {

// Upper: the letter case its algorithm writes the digest in, which is how the
// digest is stored; it is cased anew wherever it is shown, copied or written.
struct TTypeInfo {
    const char* Name;
    const char* ControlSuffix;
    int HexDigits;
    bool Upper;
};

constexpr TTypeInfo kTypeInfo[htLast + 1] = {
    {"", "", 0, false},
    {"CRC32", "CRC32", 8, true},
    {"MD2", "MD2", 32, false},
    {"MD4", "MD4", 32, false},
    {"MD5", "MD5", 32, false},
    {"SHA1", "SHA1", 40, false},
    {"SHA256", "SHA256", 64, true},
    {"SHA512", "SHA512", 128, true},
    {"RipeMD128", "RMD128", 32, true},
    {"RipeMD160", "RMD160", 40, true},
    {"ED2K", "ED2K", 32, false},
};

} // namespace

std::string HashTypeToName(int type) {
    return IsHashType(type) ? kTypeInfo[type].Name : std::string();
}

THashType HashTypeFromName(std::string_view name) {
    if (name.empty())
        return htNone;
    for (int t = htFirst; t <= htLast; ++t)
        if (name == kTypeInfo[t].Name)
            return static_cast<THashType>(t);
    return htNone;
}

std::string HashTypeControlSuffix(THashType type) {
    return IsHashType(type) ? kTypeInfo[type].ControlSuffix : std::string();
}

int HashTypeHexDigits(int type) {
    return IsHashType(type) ? kTypeInfo[type].HexDigits : 0;
}

int HashTypeCount(THashTypes types) {
    int n = 0;
    for (int t = htFirst; t <= htLast; ++t)
        n += types.contains(static_cast<THashType>(t)) ? 1 : 0;
    return n;
}

std::string HashTypesToText(THashTypes types) {
    std::string text;
    for (int t = htFirst; t <= htLast; ++t) {
        if (!types.contains(static_cast<THashType>(t)))
            continue;
        if (!text.empty())
            text += ',';
        text += kTypeInfo[t].Name;
    }
    return text;
}

THashTypes HashTypesFromText(std::string_view text) {
    THashTypes types;
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string_view::npos)
            comma = text.size();
        const std::string_view piece = text.substr(start, comma - start);
        if (!piece.empty())
            types.include(HashTypeFromName(piece));
        start = comma + 1;
    }
    return types;
}

THashTypes DefaultHashTypes() {
    THashTypes types;
    for (int t = htFirst; t <= htLast; ++t)
        types.include(static_cast<THashType>(t));
    return types;
}

std::string BytesToHex(const uint8_t* bytes, size_t count) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text(count * 2, '0');
    for (size_t i = 0; i < count; ++i) {
        text[2 * i] = kDigits[bytes[i] >> 4];
        text[2 * i + 1] = kDigits[bytes[i] & 0x0F];
    }
    return text;
}

std::string DigestText(int type, std::span<const uint8_t> bytes) {
    const std::string text = BytesToHex(bytes.data(), bytes.size());
    return IsHashType(type) && kTypeInfo[type].Upper ? text : AsciiLower(text);
}

std::string CaseHashText(std::string_view text, bool upper) {
    return upper ? AsciiUpper(text) : AsciiLower(text);
}

std::string NormalizeHashText(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (char c : text)
        if (static_cast<unsigned char>(c) > 32)
            result += c;
    return result;
}

bool SameHashText(std::string_view a, std::string_view b) {
    return SameTextIgnoringAsciiCase(a, b);
}

} // namespace dorvane
