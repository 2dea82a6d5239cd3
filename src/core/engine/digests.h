#pragma once
// The digest algorithms behind one interface, fed from one pass.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/i18n/messages.h"

namespace dorvane {

/// Hash types; the ordinal is what is stored and exchanged, and the order is
/// the processing order everywhere. 0 means none.
enum THashType : int {
    htNone = 0,
    htCRC32 = 1,
    htMD2 = 2,
    htMD4 = 3,
    htMD5 = 4,
    htSHA1 = 5,
    htSHA256 = 6,
    htSHA512 = 7,
    htRIPEMD128 = 8,
    htRIPEMD160 = 9,
    htED2K = 10,
    // The newer algorithms, computed in the same pass.
    htSHA224 = 11,
    htSHA384 = 12,
    htSHA512_256 = 13,
    htSHA3_224 = 14,
    htSHA3_256 = 15,
    htSHA3_384 = 16,
    htSHA3_512 = 17,
    htBLAKE2B512 = 18,
    htBLAKE2B256 = 19,
    htBLAKE2S256 = 20,
    htBLAKE3 = 21,
    htXXH32 = 22,
    htXXH64 = 23,
    htXXH3 = 24,
    htXXH128 = 25,
    htCRC32C = 26,
};
constexpr int htFirst = 1;
/// The last of the ten classic types, which the main window shows in fixed rows.
constexpr int htClassicLast = 10;
constexpr int htLast = 26;
/// True for the ordinals of every type, 1..26.
constexpr bool IsHashType(int type) {
    return type >= htFirst && type <= htLast;
}
/// True for the ordinals of the ten classic types, 1..10.
constexpr bool IsClassicHashType(int type) {
    return type >= htFirst && type <= htClassicLast;
}

/// A set of hash types: bit n stands for ordinal n. Only ordinals 1..26 are members.
class THashTypes {
public:
    constexpr THashTypes() = default;
    constexpr explicit THashTypes(uint32_t mask) : m_mask(mask & kValid) {}
    constexpr THashTypes(std::initializer_list<THashType> types) {
        for (THashType t : types)
            include(t);
    }
    constexpr bool contains(THashType t) const { return t >= htFirst && t <= htLast && (m_mask >> t) & 1u; }
    constexpr void include(THashType t) {
        if (t >= htFirst && t <= htLast)
            m_mask |= 1u << t;
    }
    constexpr void exclude(THashType t) {
        if (t >= htFirst && t <= htLast)
            m_mask &= ~(1u << t);
    }
    constexpr bool empty() const { return m_mask == 0; }
    constexpr uint32_t mask() const { return m_mask; }
    constexpr bool operator==(const THashTypes&) const = default;

private:
    static constexpr uint32_t kValid = ((1u << (htLast + 1)) - 1) & ~1u; // bits 1..26
    uint32_t m_mask = 0;
};

/// Error raised by the digest classes and the result records.
class EDigestError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

extern const TMessageText sNotSupportedHashType;       // "Not supported hash type: %s"
extern const TMessageText sIncorrectDigestSize;        // "Incorrect digest size for %s"
extern const TMessageText sFailedToReadFileProperties; // "Failed to read file properties"
extern const TMessageText sED2KOverTheBlockSize;       // "ED2K went over the block size"
extern const TMessageText sED2KNoDigestBlocks;         // "ED2K digest blocks are not available"

/// Display name ("CRC32" ... "ED2K", "SHA224" ... "CRC32C"); empty for htNone and anything outside 1..26.
std::string HashTypeToName(int type);
/// Ordinal whose display name equals name exactly (case-sensitive); htNone otherwise.
THashType HashTypeFromName(std::string_view name);
/// Ordinal of a name as people type it for an algorithm, in any letter case: the
/// display names and the usual other spellings ("sha3-256", "sha512-256", "blake2b",
/// "b2", "blake3", "b3", "xxh3", "crc32c", "ripemd160", ...); htNone otherwise.
THashType HashTypeFromUserName(std::string_view name);
/// Tail of the per-type control names: "CRC32", "MD2", ..., "RMD128", "RMD160", "ED2K",
/// then "SHA224", ..., "SHA512_256", "SHA3_256", "BLAKE2B512", ..., "CRC32C".
std::string HashTypeControlSuffix(THashType type);
/// Length of the type's digest text in hexadecimal digits (8 for CRC32 ... 128 for SHA512);
/// 0 for htNone and anything outside 1..26.
int HashTypeHexDigits(int type);
/// What the type costs to compute here: seconds per GiB on one core, as measured
/// with the engine's implementation (bench/digests_bench). 0 outside 1..26.
double HashTypeCost(int type);
int HashTypeCount(THashTypes types);
/// Display names of the members in ascending order joined by ",".
std::string HashTypesToText(THashTypes types);
/// The set named by a comma list; empty and unknown pieces add nothing; pieces are not trimmed.
THashTypes HashTypesFromText(std::string_view text);
/// The ten classic types, the default selection.
THashTypes DefaultHashTypes();
/// Every type, 1..26.
THashTypes AllHashTypes();

/// Upper-case hexadecimal text, high nibble first.
std::string BytesToHex(const uint8_t* bytes, size_t count);
/// A finished digest as its algorithm writes it: hexadecimal in the letter case of the type (upper
/// for CRC32, SHA256, SHA512, RipeMD128 and RipeMD160, lower for the others, the newer ones included).
std::string DigestText(int type, std::span<const uint8_t> bytes);
/// ASCII letters forced to upper (or lower) case; other bytes unchanged.
std::string CaseHashText(std::string_view text, bool upper);
/// The text with every character of code 0 to 32 removed.
std::string NormalizeHashText(std::string_view text);
/// Equal length and equal bytes once ASCII letters are folded.
bool SameHashText(std::string_view a, std::string_view b);

/// Common base of the algorithms: Init, Update..., Final, then DigestHex.
class TDigestAlgorithm {
public:
    virtual ~TDigestAlgorithm() = default;
    THashType HashType = htNone;

    /// Text of the finished digest (DigestText of DigestBytes).
    virtual std::string DigestHex() const;
    virtual void Init() {}
    virtual void Update(const uint8_t* buffer, size_t count) = 0;
    virtual void Final() {}
    /// Name of the concrete class ("TDigestSHA256"), as used in error texts.
    virtual const char* ClassName() const = 0;

    /// A new instance of the class of that ordinal; EDigestError outside 1..26.
    static std::unique_ptr<TDigestAlgorithm> CreateByType(int type);

protected:
    /// The finished digest's bytes, in the order its text shows them.
    virtual std::span<const uint8_t> DigestBytes() const { return {}; }
};

/// How TDigestAlgorithmList::Update spreads the active algorithms over threads.
enum class TDigestThreading {
    Automatic, ///< a second thread for large pieces, on two or more cores
    Serial,    ///< every algorithm on the caller's thread
    Parallel,  ///< the second thread always, whatever the piece or machine
};

/// One instance of every algorithm; feeds the active ones from a single pass.
/// The list is used from one thread. Update may hand part of the work to a
/// helper thread of its own, which works on a copy of the piece while the
/// caller reads the next one: the caller's buffer is free again as soon as
/// Update returns, and the helper's share of a piece is done by the next
/// Update, Init, Final or ReplaceItem.
class TDigestAlgorithmList {
public:
    /// What reading the data costs the caller's thread, in the units of
    /// HashTypeCost (seconds per GiB from the page cache, measured here), and
    /// what copying each piece for the helper costs it on top: the split
    /// leaves the caller that much less to compute.
    static constexpr double CallerReadCost = 0.27;
    static constexpr double PieceCopyCost = 0.03;

    TDigestAlgorithmList();
    ~TDigestAlgorithmList();
    TDigestAlgorithmList(const TDigestAlgorithmList&) = delete;
    TDigestAlgorithmList& operator=(const TDigestAlgorithmList&) = delete;

    THashTypes Active() const { return m_active; }
    TDigestAlgorithm& Item(THashType type) { return *m_items[type]; }
    /// Puts algorithm in the slot of its HashType (tests and benchmarks use it to
    /// watch or fail the feeding); EDigestError for no algorithm or a type outside 1..26.
    /// The new instance is fed from then on; Init it (through the list's Init) first.
    void ReplaceItem(std::unique_ptr<TDigestAlgorithm> algorithm);

    TDigestThreading Threading() const { return m_threading; }
    void SetThreading(TDigestThreading threading) { m_threading = threading; }

    void Init(THashTypes types);
    /// Feeds the piece to every active algorithm. An exception of an algorithm
    /// is rethrown here or, for one on the helper thread, at the next Update or
    /// Final at the latest, always after every algorithm has finished with the
    /// piece; when several fail at once, the one of the lowest ordinal is rethrown.
    void Update(const uint8_t* buffer, size_t count);
    void UpdateString(std::string_view bytes);
    /// Waits for the helper's share, then finishes every active algorithm.
    void Final();
    /// Stores each active type's digest text in the list (other values untouched).
    void GetResults(class THashList& list) const;

private:
    class THelper;
    struct TShare {
        TDigestAlgorithm* Items[htLast] = {};
        size_t Count = 0;
    };
    bool useHelper(size_t count) const;
    void partition();
    void updateSplit(const uint8_t* buffer, size_t count);
    /// Waits until the helper is done with its piece; its exception, if any.
    std::exception_ptr drainHelper(THashType& failed);

    THashTypes m_active;
    std::unique_ptr<TDigestAlgorithm> m_items[htLast + 1];
    TDigestThreading m_threading = TDigestThreading::Automatic;
    TShare m_callerShare;              // fed on the caller's thread
    TShare m_helperShare;              // fed on the helper thread; empty when there is no helper's share
    bool m_helperFailed = false;       // the helper thread could not be started: stay serial
    bool m_fed = false;                // the item has had a piece since Init
    std::unique_ptr<uint8_t[]> m_copy; // the helper's copy of the piece
    size_t m_copySize = 0;             // bytes m_copy holds room for
    std::unique_ptr<THelper> m_helper; // last: its thread ends before the copy and the algorithms go
};

} // namespace dorvane
