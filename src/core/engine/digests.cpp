// The hash types: their table (names, digest lengths, letter case) and the
// helpers for digest texts.

#include "core/engine/digests.h"

#include "core/base/textutil.h"

namespace dorvane {

// Holds one row per hash type, indexed by ordinal, with its display name, control-name tail,
// digest length in hex digits, letter case and relative cost, and the lookups built on that table.
// Names resolve to types either exactly, by display name, or loosely, through a key that folds
// case and drops "-" and "_", with a list of extra spellings tried after the display names. Sets
// of types convert to and from comma lists in ascending ordinal order. Digest bytes become
// upper-case hex first and are lowered unless the type's row says upper.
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
// Cost: seconds per GiB on one core of the engine's implementation, measured on
// the project's machines with bench/digests_bench (256 KiB pieces in cache). The
// list balances its two threads by it; only the proportions matter.
struct TTypeInfo {
    const char* Name;
    const char* ControlSuffix;
    int HexDigits;
    bool Upper;
    double Cost;
};

// Row 0 is blank so the table is indexed straight by ordinal. Every lookup either checks
// IsHashType first or loops from htFirst, so row 0 is never read.
constexpr TTypeInfo kTypeInfo[htLast + 1] = {
    {"", "", 0, false, 0},
    {"CRC32", "CRC32", 8, true, 0.20},
    {"MD2", "MD2", 32, false, 96.7},
    {"MD4", "MD4", 32, false, 0.85},
    {"MD5", "MD5", 32, false, 1.45},
    {"SHA1", "SHA1", 40, false, 0.55},
    {"SHA256", "SHA256", 64, true, 0.62},
    {"SHA512", "SHA512", 128, true, 1.43},
    {"RipeMD128", "RMD128", 32, true, 2.18},
    {"RipeMD160", "RMD160", 40, true, 2.01},
    {"ED2K", "ED2K", 32, false, 0.84},
    {"SHA224", "SHA224", 56, false, 0.64},
    {"SHA384", "SHA384", 96, false, 1.47},
    {"SHA512/256", "SHA512_256", 64, false, 1.47},
    {"SHA3-224", "SHA3_224", 56, false, 1.86},
    {"SHA3-256", "SHA3_256", 64, false, 1.93},
    {"SHA3-384", "SHA3_384", 96, false, 2.57},
    {"SHA3-512", "SHA3_512", 128, false, 3.62},
    {"BLAKE2b-512", "BLAKE2B512", 128, false, 1.11},
    {"BLAKE2b-256", "BLAKE2B256", 64, false, 1.1},
    {"BLAKE2s-256", "BLAKE2S256", 64, false, 1.66},
    {"BLAKE3", "BLAKE3", 64, false, 0.15},
    {"XXH32", "XXH32", 8, false, 0.156},
    {"XXH64", "XXH64", 16, false, 0.08},
    {"XXH3", "XXH3", 16, false, 0.029},
    {"XXH128", "XXH128", 32, false, 0.03},
    {"CRC32C", "CRC32C", 8, false, 0.016},
};

// Spellings people type for an algorithm besides its display name, written
// in lower case without "-" and "_", which are dropped from the typed name too
// ("SHA3-256", "sha3_256" and "sha3256" are one spelling).
struct TSpelling {
    const char* Text;
    THashType Type;
};

// Tried only after every display name has failed, so an entry whose key equals a display name's
// key would never be reached. Only "-" and "_" are dropped, so the slash stays: "SHA2-512/256"
// becomes "sha2512/256" and matches here.
constexpr TSpelling kSpellings[] = {
    {"sha2256", htSHA256},
    {"sha2512", htSHA512},
    {"rmd128", htRIPEMD128},
    {"rmd160", htRIPEMD160},
    {"sha2224", htSHA224},
    {"sha2384", htSHA384},
    {"sha512256", htSHA512_256},
    {"sha2512/256", htSHA512_256},
    {"sha2512256", htSHA512_256},
    {"sha3224", htSHA3_224},
    {"sha3256", htSHA3_256},
    {"sha3384", htSHA3_384},
    {"sha3512", htSHA3_512},
    {"blake2b", htBLAKE2B512},
    {"b2", htBLAKE2B512},
    {"blake2s", htBLAKE2S256},
    {"b3", htBLAKE3},
    {"xxh364", htXXH3},
    {"xxh3128", htXXH128},
};

// Folds case through AsciiLowerChar and drops "-" and "_": "SHA3-256", "sha3_256" and "sha3256"
// all give "sha3256", and "SHA512/256" gives "sha512/256".
std::string spellingKey(std::string_view name) {
    std::string key;
    key.reserve(name.size());
    for (char c : name)
        if (c != '-' && c != '_')
            key += AsciiLowerChar(c);
    return key;
}

} // namespace

std::string HashTypeToName(int type) {
    return IsHashType(type) ? kTypeInfo[type].Name : std::string();
}

// Case-sensitive, so "md5" is not found here; HashTypeFromUserName accepts it.
THashType HashTypeFromName(std::string_view name) {
    if (name.empty())
        return htNone;
    for (int t = htFirst; t <= htLast; ++t)
        if (name == kTypeInfo[t].Name)
            return static_cast<THashType>(t);
    return htNone;
}

// A name made only of "-" and "_" folds to an empty key and gives htNone. The table's names go
// through the same key, so "sha-256" gives "sha256" and matches SHA256 in the first loop.
THashType HashTypeFromUserName(std::string_view name) {
    const std::string key = spellingKey(name);
    if (key.empty())
        return htNone;
    for (int t = htFirst; t <= htLast; ++t)
        if (key == spellingKey(kTypeInfo[t].Name))
            return static_cast<THashType>(t);
    for (const TSpelling& s : kSpellings)
        if (key == s.Text)
            return s.Type;
    return htNone;
}

std::string HashTypeControlSuffix(THashType type) {
    return IsHashType(type) ? kTypeInfo[type].ControlSuffix : std::string();
}

int HashTypeHexDigits(int type) {
    return IsHashType(type) ? kTypeInfo[type].HexDigits : 0;
}

double HashTypeCost(int type) {
    return IsHashType(type) ? kTypeInfo[type].Cost : 0;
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

// The loop runs while start <= size so that the piece after the last comma is read. For
// "CRC32,,MD5," the pieces are "CRC32", "", "MD5" and "", which gives {1, 4}. An unknown name maps
// to htNone, which include ignores.
THashTypes HashTypesFromText(std::string_view text) {
    THashTypes types;
    size_t start = 0;
    // After the final piece, comma equals size and start becomes size + 1, which ends the loop.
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

// Ordinals 1..10 (CRC32 through ED2K).
THashTypes DefaultHashTypes() {
    THashTypes types;
    for (int t = htFirst; t <= htClassicLast; ++t)
        types.include(static_cast<THashType>(t));
    return types;
}

THashTypes AllHashTypes() {
    THashTypes types;
    for (int t = htFirst; t <= htLast; ++t)
        types.include(static_cast<THashType>(t));
    return types;
}

// Always upper case, two characters per byte: 0xAB gives "AB" and 0x0F gives "0F". DigestText
// lowers the result where the type asks for it.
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
    // A type outside 1..26 has no row to consult and gets lower case.
    return IsHashType(type) && kTypeInfo[type].Upper ? text : AsciiLower(text);
}

std::string CaseHashText(std::string_view text, bool upper) {
    return upper ? AsciiUpper(text) : AsciiLower(text);
}

// Drops spaces, tabs, line breaks and every other byte from 0 to 32. The unsigned char cast keeps
// bytes above 127, which would be negative as plain char.
std::string NormalizeHashText(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (char c : text)
        if (static_cast<unsigned char>(c) > 32)
            result += c;
    return result;
}

// Comparison is by length and bytes with ASCII letters folded, so an upper-case stored digest
// matches a lower-case typed one.
bool SameHashText(std::string_view a, std::string_view b) {
    return SameTextIgnoringAsciiCase(a, b);
}

} // namespace dorvane
