/*
 * Implements the digest algorithms over zlib, nettle, OpenSSL, Crypto++ and libgcrypt behind
 * TDigestAlgorithm, the name and text helpers for hash types, and TDigestAlgorithmList, which
 * feeds each piece of data to every active algorithm. CreateByType builds an algorithm from a
 * factory table indexed by type. The list owns one instance per type. Init chooses the active
 * types and splits them into two shares of balanced cost. Update feeds one share on the calling
 * thread and, when it pays, hands the other to a helper thread. Final and GetResults then collect
 * the digests as hex, so the calls go Init, Update any number of times, Final, GetResults.
 */
#include "core/digests.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <cryptopp/ripemd.h>
#include <gcrypt.h>
#include <nettle/md2.h>
#include <nettle/md4.h>
#include <openssl/evp.h>
#include <zlib.h>

#include "core/hashrecords.h"

namespace dorvane {

const TMessageText sNotSupportedHashType("udigests", "snotsupportedhashtype", "Not supported hash type: %s");
const TMessageText sIncorrectDigestSize("udigests", "sincorrectdigestsize", "Incorrect digest size for %s");
const TMessageText sFailedToReadFileProperties("udigests", "sfailedtoreadfileproperties",
                                               "Failed to read file properties");
const TMessageText sED2KOverTheBlockSize("udigests", "sed2kovertheblocksize", "ED2K went over the block size");
const TMessageText sED2KNoDigestBlocks("udigests", "sed2knodigestblocks", "ED2K digest blocks are not available");

namespace {

// Name is what HashTypeToName gives and HashTypeFromName matches; ControlSuffix is what
// HashTypeControlSuffix gives; HexDigits is the digest's length in hex digits, as
// HashTypeHexDigits gives it.
struct TTypeInfo {
    const char* Name;
    const char* ControlSuffix;
    int HexDigits;
};

// Indexed by type value, with entry 0 for htNone holding empty texts and no digits. The rows must
// keep the order of kFactories and kCost.
constexpr TTypeInfo kTypeInfo[htLast + 1] = {
    {"", "", 0},
    {"CRC32", "CRC32", 8},
    {"MD2", "MD2", 32},
    {"MD4", "MD4", 32},
    {"MD5", "MD5", 32},
    {"SHA1", "SHA1", 40},
    {"SHA256", "SHA256", 64},
    {"SHA512", "SHA512", 128},
    {"RipeMD128", "RMD128", 32},
    {"RipeMD160", "RMD160", 40},
    {"ED2K", "ED2K", 32},
};

bool validType(int type) { return type >= htFirst && type <= htLast; }

// BytesToHex writes uppercase, so the digests that pass through here come out lowercase; those
// formatted with BytesToHex alone stay uppercase.
std::string lowerHex(const uint8_t* bytes, size_t count) { return CaseHashText(BytesToHex(bytes, count), false); }

// ---------------------------------------------------------------------------
// Library set-up. Each is done once per process, on first use, from whichever
// thread gets there first.

// The OpenSSL digests are fetched once: a fetch walks the provider tables and
// takes locks, which is not something to repeat for every file.
const EVP_MD* fetchEvp(const char* name) {
    // A null library context and property string fetch from OpenSSL's default context. When the
    // algorithm is not available there, fetching throws EDigestError with its name.
    EVP_MD* md = EVP_MD_fetch(nullptr, name, nullptr);
    if (!md)
        throw EDigestError(FormatMessage(sNotSupportedHashType.text(), {name}));
    return md;
}

const EVP_MD* evpMD5() {
    // The static is set up once, safely against other threads. If fetchEvp throws, the static
    // stays unset and the next call tries the fetch again.
    static const EVP_MD* md = fetchEvp("MD5");
    return md;
}
const EVP_MD* evpSHA1() {
    static const EVP_MD* md = fetchEvp("SHA1");
    return md;
}
const EVP_MD* evpSHA256() {
    static const EVP_MD* md = fetchEvp("SHA256");
    return md;
}
const EVP_MD* evpSHA512() {
    static const EVP_MD* md = fetchEvp("SHA512");
    return md;
}

// libgcrypt must see gcry_check_version before any other call. We are its
// only user in this process, so we also finish its initialisation; secure
// memory is of no use for public checksums.
void initGcrypt() {
    static std::once_flag once;
    std::call_once(once, [] {
        // With a null argument gcry_check_version asks for no minimum version; it is only called
        // here for the initialisation it performs.
        gcry_check_version(nullptr);
        // When initialisation was already finished, secure memory and the finish call are left
        // alone.
        if (!gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P)) {
            gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
            gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
        }
    });
}

[[noreturn]] void raiseIncorrectDigestSize(const char* className) {
    throw EDigestError(FormatMessage(sIncorrectDigestSize.text(), {className}));
}

// ---------------------------------------------------------------------------

class TDigestCRC32 final : public TDigestAlgorithm {
public:
    std::string DigestHex() const override {
        // Most significant byte first: a checksum of 0x1234ABCD gives "1234ABCD".
        const uint8_t bytes[4] = {static_cast<uint8_t>(Checksum >> 24), static_cast<uint8_t>(Checksum >> 16),
                                  static_cast<uint8_t>(Checksum >> 8), static_cast<uint8_t>(Checksum)};
        return BytesToHex(bytes, sizeof bytes);
    }
    // There is no Final here: DigestHex formats the running checksum, starting from zlib's initial
    // value of 0.
    void Init() override { Checksum = 0; }
    void Update(const uint8_t* buffer, size_t count) override {
        if (count == 0)
            return;
        // crc32_z takes a size_t length, so a large buffer needs no splitting.
        Checksum = static_cast<uint32_t>(crc32_z(Checksum, buffer, count));
    }
    const char* ClassName() const override { return "TDigestCRC32"; }

private:
    uint32_t Checksum = 0;
};

class TDigestMD2 final : public TDigestAlgorithm {
public:
    // Initialised in the constructor as well, so data fed before the first Init still starts from
    // a fresh state.
    TDigestMD2() { md2_init(&Context); }
    std::string DigestHex() const override { return lowerHex(Digest, sizeof Digest); }
    void Init() override { md2_init(&Context); }
    void Update(const uint8_t* buffer, size_t count) override { md2_update(&Context, count, buffer); }
    // nettle's digest call resets the context after writing the digest.
    void Final() override { md2_digest(&Context, sizeof Digest, Digest); }
    const char* ClassName() const override { return "TDigestMD2"; }

private:
    md2_ctx Context;
    uint8_t Digest[MD2_DIGEST_SIZE] = {};
};

class TDigestMD4 final : public TDigestAlgorithm {
public:
    TDigestMD4() { md4_init(&Context); }
    std::string DigestHex() const override { return lowerHex(Digest, sizeof Digest); }
    void Init() override { md4_init(&Context); }
    void Update(const uint8_t* buffer, size_t count) override { md4_update(&Context, count, buffer); }
    void Final() override { md4_digest(&Context, sizeof Digest, Digest); }
    const char* ClassName() const override { return "TDigestMD4"; }

private:
    md4_ctx Context;
    uint8_t Digest[MD4_DIGEST_SIZE] = {};
};

// An OpenSSL digest context, made once per algorithm object and reused.
class TEvpContext {
public:
    // The context is made and initialised here; a failed allocation throws std::bad_alloc before
    // init is reached.
    explicit TEvpContext(const EVP_MD* md) : m_md(md), m_ctx(EVP_MD_CTX_new()) {
        if (!m_ctx)
            throw std::bad_alloc();
        init();
    }
    ~TEvpContext() { EVP_MD_CTX_free(m_ctx); }
    TEvpContext(const TEvpContext&) = delete;
    TEvpContext& operator=(const TEvpContext&) = delete;

    // EVP_MD_get_size gives bytes; this gives bits, 256 for SHA-256.
    int bits() const { return EVP_MD_get_size(m_md) * 8; }
    void init() { check(EVP_DigestInit_ex(m_ctx, m_md, nullptr)); }
    void update(const uint8_t* buffer, size_t count) { check(EVP_DigestUpdate(m_ctx, buffer, count)); }
    void final(uint8_t* digest) {
        unsigned int size = 0;
        check(EVP_DigestFinal_ex(m_ctx, digest, &size));
    }

private:
    // These calls fail only when the context was never set up or memory ran
    // out; a digest computed past such a failure would be wrong, so stop.
    void check(int ok) const {
        // OpenSSL returns 1 on success. Any other value throws, naming the algorithm by OpenSSL's
        // own name.
        if (ok != 1)
            throw EDigestError(FormatMessage(sNotSupportedHashType.text(), {EVP_MD_get0_name(m_md)}));
    }
    const EVP_MD* m_md;
    EVP_MD_CTX* m_ctx;
};

class TDigestMD5 final : public TDigestAlgorithm {
public:
    std::string DigestHex() const override { return lowerHex(Digest, sizeof Digest); }
    void Init() override { Context.init(); }
    void Update(const uint8_t* buffer, size_t count) override { Context.update(buffer, count); }
    void Final() override { Context.final(Digest); }
    const char* ClassName() const override { return "TDigestMD5"; }

private:
    // Building the member fetches MD5 on the first construction, so a missing MD5 makes the
    // constructor throw.
    TEvpContext Context{evpMD5()};
    uint8_t Digest[16] = {};
};

class TDigestSHA1 final : public TDigestAlgorithm {
public:
    std::string DigestHex() const override { return lowerHex(Digest, sizeof Digest); }
    void Init() override { Context.init(); }
    void Update(const uint8_t* buffer, size_t count) override { Context.update(buffer, count); }
    void Final() override { Context.final(Digest); }
    const char* ClassName() const override { return "TDigestSHA1"; }

private:
    TEvpContext Context{evpSHA1()};
    uint8_t Digest[20] = {};
};

// SHA-256 and SHA-512: the primitive is asked for its length before the digest
// is taken, so that a mismatch can never write past Digest.
template <size_t Bytes>
class TEvpWrapper : public TDigestAlgorithm {
public:
    explicit TEvpWrapper(const EVP_MD* md) : Primitive(md) {}
    // Uppercase, unlike MD5 and SHA1, which go through lowerHex.
    std::string DigestHex() const override { return BytesToHex(Digest, sizeof Digest); }
    void Init() override { Primitive.init(); }
    void Update(const uint8_t* buffer, size_t count) override { Primitive.update(buffer, count); }
    void Final() override {
        // SHA-256 expects 32 bytes, that is 256 bits. A mismatch throws before any byte is written
        // to Digest.
        if (Primitive.bits() != static_cast<int>(Bytes * 8))
            raiseIncorrectDigestSize(ClassName());
        Primitive.final(Digest);
    }

private:
    TEvpContext Primitive;
    uint8_t Digest[Bytes] = {};
};

class TDigestSHA256 final : public TEvpWrapper<32> {
public:
    TDigestSHA256() : TEvpWrapper(evpSHA256()) {}
    const char* ClassName() const override { return "TDigestSHA256"; }
};

class TDigestSHA512 final : public TEvpWrapper<64> {
public:
    TDigestSHA512() : TEvpWrapper(evpSHA512()) {}
    const char* ClassName() const override { return "TDigestSHA512"; }
};

class TDigestRIPEMD128 final : public TDigestAlgorithm {
public:
    std::string DigestHex() const override { return BytesToHex(Digest, sizeof Digest); }
    // Restart discards whatever was fed and begins a new digest.
    void Init() override { Primitive.Restart(); }
    void Update(const uint8_t* buffer, size_t count) override { Primitive.Update(buffer, count); }
    void Final() override {
        // Crypto++ gives DigestSize in bytes; RIPEMD-128 needs 16.
        if (Primitive.DigestSize() * 8 != 128)
            raiseIncorrectDigestSize(ClassName());
        // Crypto++'s Final writes the digest and restarts the hash, so the object is ready for the
        // next file.
        Primitive.Final(Digest);
    }
    const char* ClassName() const override { return "TDigestRIPEMD128"; }

private:
    CryptoPP::RIPEMD128 Primitive;
    uint8_t Digest[16] = {};
};

class TDigestRIPEMD160 final : public TDigestAlgorithm {
public:
    TDigestRIPEMD160() {
        // libgcrypt must be initialised before gcry_md_open.
        initGcrypt();
        // Both a non-zero error code and a null handle throw. The destructor does not run for a
        // constructor that throws.
        if (gcry_md_open(&Primitive, GCRY_MD_RMD160, 0) != 0 || !Primitive)
            throw EDigestError(FormatMessage(sNotSupportedHashType.text(), {"RIPEMD-160"}));
    }
    ~TDigestRIPEMD160() override { gcry_md_close(Primitive); }
    TDigestRIPEMD160(const TDigestRIPEMD160&) = delete;
    TDigestRIPEMD160& operator=(const TDigestRIPEMD160&) = delete;

    std::string DigestHex() const override { return BytesToHex(Digest, sizeof Digest); }
    // gcry_md_reset clears the handle for the next file and keeps the algorithm.
    void Init() override { gcry_md_reset(Primitive); }
    void Update(const uint8_t* buffer, size_t count) override { gcry_md_write(Primitive, buffer, count); }
    void Final() override {
        if (gcry_md_get_algo_dlen(GCRY_MD_RMD160) * 8 != 160)
            raiseIncorrectDigestSize(ClassName());
        // gcry_md_read finishes the digest and returns memory that belongs to the handle, so the
        // bytes are copied out before the next reset can change them.
        const unsigned char* result = gcry_md_read(Primitive, GCRY_MD_RMD160);
        if (!result)
            throw EDigestError(FormatMessage(sNotSupportedHashType.text(), {"RIPEMD-160"}));
        std::memcpy(Digest, result, sizeof Digest);
    }
    const char* ClassName() const override { return "TDigestRIPEMD160"; }

private:
    gcry_md_hd_t Primitive = nullptr;
    uint8_t Digest[20] = {};
};

constexpr uint32_t ED2KBlockSize = 9728000; // 9500 KiB

// MD4 per block of ED2KBlockSize bytes; one block gives its MD4, more give the
// MD4 of the block digests. An exact multiple of the block size gets no digest
// of an empty block appended.
class TDigestED2K final : public TDigestAlgorithm {
public:
    using TBlockDigest = std::array<uint8_t, MD4_DIGEST_SIZE>;

    TDigestED2K() { Init(); }
    std::string DigestHex() const override { return lowerHex(Digest, sizeof Digest); }
    void Init() override {
        md4_init(&Context);
        BlockDigests.clear();
        BlockFill = 0;
    }
    // The buffer is split at block boundaries. 10,000,000 bytes fed with BlockFill at 0 put
    // 9,728,000 into one block, which closes it, and the remaining 272,000 into the next.
    void Update(const uint8_t* buffer, size_t count) override {
        size_t done = 0;
        while (done < count) {
            const size_t room = ED2KBlockSize - BlockFill;
            // n never exceeds room, so a block is closed exactly when it fills.
            const size_t n = std::min(count - done, room);
            md4_update(&Context, n, buffer + done);
            BlockFill += static_cast<uint32_t>(n);
            done += n;
            if (BlockFill == ED2KBlockSize) {
                closeBlock();
            } else if (BlockFill > ED2KBlockSize) {
                throw EDigestError(sED2KOverTheBlockSize.text());
            }
        }
    }
    void Final() override {
        // An empty input closes one block, the MD4 of no data. A file of exactly 9,728,000 bytes
        // closed its only block in Update and gets no extra one here.
        if (BlockFill > 0 || BlockDigests.empty())
            closeBlock();
        if (BlockDigests.empty())
            throw EDigestError(sED2KNoDigestBlocks.text());
        // One block: the ED2K digest is that block's MD4.
        if (BlockDigests.size() == 1) {
            std::memcpy(Digest, BlockDigests.front().data(), sizeof Digest);
            return;
        }
        // Two or more blocks: 19,456,000 bytes give two 16-byte digests, and the result is the MD4
        // of those 32 bytes.
        md4_ctx outer;
        md4_init(&outer);
        for (const TBlockDigest& d : BlockDigests)
            md4_update(&outer, d.size(), d.data());
        md4_digest(&outer, sizeof Digest, Digest);
    }
    const char* ClassName() const override { return "TDigestED2K"; }

private:
    // md4_digest leaves the context initialised for the next block.
    void closeBlock() {
        // The block's digest goes to a scratch array before it is stored, and Context starts the
        // next block at once.
        md4_digest(&Context, BlockDigest.size(), BlockDigest.data());
        BlockDigests.push_back(BlockDigest);
        BlockFill = 0;
    }

    md4_ctx Context;
    uint32_t BlockFill = 0;
    TBlockDigest BlockDigest{};
    std::vector<TBlockDigest> BlockDigests;
    uint8_t Digest[MD4_DIGEST_SIZE] = {};
};

using TFactory = std::unique_ptr<TDigestAlgorithm> (*)();

template <class T>
std::unique_ptr<TDigestAlgorithm> make() {
    return std::make_unique<T>();
}

// Must follow kTypeInfo's order. The null entry for htNone is never called, because CreateByType
// checks the type first.
constexpr TFactory kFactories[htLast + 1] = {
    nullptr,
    make<TDigestCRC32>,
    make<TDigestMD2>,
    make<TDigestMD4>,
    make<TDigestMD5>,
    make<TDigestSHA1>,
    make<TDigestSHA256>,
    make<TDigestSHA512>,
    make<TDigestRIPEMD128>,
    make<TDigestRIPEMD160>,
    make<TDigestED2K>,
};

} // namespace

// ---------------------------------------------------------------------------
// Names and texts

std::string HashTypeToName(int type) { return validType(type) ? kTypeInfo[type].Name : std::string(); }

// The match is exact and case-sensitive against Name only, so "md5" or the suffix "RMD160" give
// htNone.
THashType HashTypeFromName(std::string_view name) {
    if (name.empty())
        return htNone;
    for (int t = htFirst; t <= htLast; ++t)
        if (name == kTypeInfo[t].Name)
            return static_cast<THashType>(t);
    return htNone;
}

std::string HashTypeControlSuffix(THashType type) {
    return validType(type) ? kTypeInfo[type].ControlSuffix : std::string();
}

int HashTypeHexDigits(int type) { return validType(type) ? kTypeInfo[type].HexDigits : 0; }

// Counts only valid types, whatever else the set might hold.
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

// "MD5,,SHA1" gives MD5 and SHA1; empty pieces are passed over. Allowing start to equal the size
// lets a piece after the last comma be read; start then passes the size and the loop ends. An
// empty text adds nothing.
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
    // Two digits per byte, high nibble first: 0x0F becomes "0F".
    std::string text(count * 2, '0');
    for (size_t i = 0; i < count; ++i) {
        text[2 * i] = kDigits[bytes[i] >> 4];
        text[2 * i + 1] = kDigits[bytes[i] & 0x0F];
    }
    return text;
}

// Only ASCII letters are changed; digits and any other bytes stay.
std::string CaseHashText(std::string_view text, bool upper) {
    std::string result(text);
    for (char& c : result) {
        if (upper && c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        else if (!upper && c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return result;
}

// Drops spaces and control bytes, those of value 32 or less; bytes of 128 and above are kept,
// since they compare as unsigned. "ab cd\n" becomes "abcd".
std::string NormalizeHashText(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (char c : text)
        if (static_cast<unsigned char>(c) > 32)
            result += c;
    return result;
}

// Lengths must be equal; letters are folded to uppercase, so "abc" matches "ABC".
bool SameHashText(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    auto fold = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; };
    for (size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i]))
            return false;
    return true;
}

// ---------------------------------------------------------------------------
// Algorithms

std::unique_ptr<TDigestAlgorithm> TDigestAlgorithm::CreateByType(int type) {
    // htNone and any value out of range throw, with the number in the message.
    if (!validType(type))
        throw EDigestError(FormatMessage(sNotSupportedHashType.text(), {std::to_string(type)}));
    std::unique_ptr<TDigestAlgorithm> algorithm = kFactories[type]();
    // The instance learns its own type, which the list uses to pick its slot and to say which
    // algorithm failed.
    algorithm->HashType = static_cast<THashType>(type);
    return algorithm;
}

// ---------------------------------------------------------------------------
// The one-pass list and its helper thread

namespace {

// Cost of each algorithm as this engine implements it, in hundredths of a
// second per GiB on one core; only the proportions matter, for balancing.
constexpr int kCost[htLast + 1] = {0, 20, 9670, 85, 145, 55, 62, 143, 218, 201, 84};

// Below this a piece is over before a second thread would have woken up, and
// typed text never needs one.
constexpr size_t kParallelMinimum = 64 * 1024;

// hardware_concurrency may give 0 when the count is unknown, which counts as fewer than two.
bool twoCores() {
    static const bool many = std::thread::hardware_concurrency() >= 2;
    return many;
}

// Feeds one share in ascending order and stops at the first failure, as the
// serial pass would; reports the failing type beside its exception.
std::exception_ptr feedShare(TDigestAlgorithm* const* items, size_t n, const uint8_t* buffer, size_t count,
                             THashType& failed) noexcept {
    for (size_t i = 0; i < n; ++i) {
        try {
            items[i]->Update(buffer, count);
        } catch (...) {
            // The failing type goes back beside the exception, so that Update can pick the lowest
            // failing type between the two shares.
            failed = items[i]->HashType;
            return std::current_exception();
        }
    }
    return nullptr;
}

} // namespace

// A thread that waits for one share of a piece at a time. It sleeps on a
// condition variable between pieces, so an idle list costs nothing.
class TDigestAlgorithmList::THelper {
public:
    // The thread starts in the member initialiser; m_thread is declared last, so every field run
    // reads already exists.
    THelper() : m_thread([this] { run(); }) {}
    // Stop is set under the lock and then signalled; the join waits for run to return. A share
    // still pending is finished before run sees stop.
    ~THelper() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }
    THelper(const THelper&) = delete;
    THelper& operator=(const THelper&) = delete;

    // The share and the piece must stay untouched until wait() returns.
    void start(const TShare& share, const uint8_t* buffer, size_t count) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_share = &share;
            m_buffer = buffer;
            m_count = count;
            m_error = nullptr;
            m_failed = htNone;
            // Pending is set last, under the lock, so run never sees half a share.
            m_pending = true;
        }
        m_wake.notify_one();
    }

    // Blocks until the share handed to start() is done with the piece.
    std::exception_ptr wait(THashType& failed) {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Waits on m_done until run clears pending.
        m_done.wait(lock, [this] { return !m_pending; });
        failed = m_failed;
        // Moving out leaves m_error empty for the next piece.
        return std::move(m_error);
    }

private:
    void run() {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_pending || m_stop; });
            // Only a stop with nothing pending ends the loop.
            if (!m_pending)
                return;
            const TShare& share = *m_share;
            const uint8_t* buffer = m_buffer;
            const size_t count = m_count;
            // The lock is released while hashing, so that wait and the destructor can take it
            // meanwhile.
            lock.unlock();
            THashType failed = htNone;
            std::exception_ptr error = feedShare(share.Items, share.Count, buffer, count, failed);
            lock.lock();
            m_error = std::move(error);
            m_failed = failed;
            m_pending = false;
            m_done.notify_one();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    bool m_pending = false;
    bool m_stop = false;
    const TShare* m_share = nullptr;
    const uint8_t* m_buffer = nullptr;
    size_t m_count = 0;
    std::exception_ptr m_error;
    THashType m_failed = htNone;
    std::thread m_thread; // last: starts once everything it reads exists
};

// Every type is built up front, so a library set-up that fails for any algorithm makes this
// constructor throw.
TDigestAlgorithmList::TDigestAlgorithmList() {
    for (int t = htFirst; t <= htLast; ++t)
        m_items[t] = TDigestAlgorithm::CreateByType(t);
}

TDigestAlgorithmList::~TDigestAlgorithmList() = default;

void TDigestAlgorithmList::ReplaceItem(std::unique_ptr<TDigestAlgorithm> algorithm) {
    // A null algorithm is reported with htNone's number.
    if (!algorithm || !validType(algorithm->HashType))
        throw EDigestError(FormatMessage(sNotSupportedHashType.text(),
                                         {std::to_string(algorithm ? algorithm->HashType : htNone)}));
    std::unique_ptr<TDigestAlgorithm>& slot = m_items[algorithm->HashType];
    slot = std::move(algorithm);
    partition(); // the shares must not keep the instance just freed
}

void TDigestAlgorithmList::Init(THashTypes types) {
    // Init must come before Update: it rebuilds the shares from the new active set and then resets
    // each active algorithm.
    m_active = types;
    partition();
    for (int t = htFirst; t <= htLast; ++t)
        if (m_active.contains(static_cast<THashType>(t)))
            m_items[t]->Init();
}

// Splits the active algorithms into the two shares whose larger cost is the
// smallest. Ten algorithms make at most 1024 ways to try, once per item. The
// helper gets the lighter share, as it starts the piece a wake-up later.
void TDigestAlgorithmList::partition() {
    THashType active[htLast];
    int n = 0;
    int total = 0;
    for (int t = htFirst; t <= htLast; ++t) {
        if (m_active.contains(static_cast<THashType>(t))) {
            active[n++] = static_cast<THashType>(t);
            total += kCost[t];
        }
    }
    // With fewer than two active algorithms the mask stays 0, and the caller feeds everything.
    uint32_t helperMask = 0; // bit i: active[i] goes to the helper
    if (n >= 2) {
        // Starting above the total lets the first split become the best; the strict comparison
        // keeps the first of equally good splits.
        int best = total + 1;
        // Subsets without the last algorithm, with at least one member; the
        // complement of each is the other share, so every split is seen once.
        for (uint32_t mask = 1; mask < (1u << (n - 1)); ++mask) {
            int cost = 0;
            for (int i = 0; i < n; ++i)
                if (mask & (1u << i))
                    cost += kCost[active[i]];
            const int larger = std::max(cost, total - cost);
            if (larger < best) {
                best = larger;
                // With MD5 (145), SHA1 (55) and SHA256 (62) active, the total is 262. The best
                // split puts MD5 alone against 117, so the helper gets the cheaper complement,
                // SHA1 and SHA256, and the caller keeps MD5.
                helperMask = cost <= total - cost ? mask : ~mask & ((1u << n) - 1);
            }
        }
    }
    // The shares are cleared first, so pointers from an earlier split or to a replaced instance do
    // not remain.
    m_callerShare = {};
    m_helperShare = {};
    for (int i = 0; i < n; ++i) {
        TShare& share = (helperMask & (1u << i)) ? m_helperShare : m_callerShare;
        share.Items[share.Count++] = m_items[active[i]].get();
    }
}

bool TDigestAlgorithmList::useHelper(size_t count) const {
    // Once the helper could not be started it is never tried again, and an empty helper share
    // needs no thread.
    if (m_helperShare.Count == 0 || m_helperFailed)
        return false;
    switch (m_threading) {
    case TDigestThreading::Serial:
        return false;
    case TDigestThreading::Parallel:
        return true;
    case TDigestThreading::Automatic:
        break;
    }
    // Automatic keeps a 4 KiB piece serial and sends 64 KiB or more to the helper on a machine
    // with two or more cores.
    return count >= kParallelMinimum && twoCores();
}

void TDigestAlgorithmList::Update(const uint8_t* buffer, size_t count) {
    // The helper is made on first need; std::thread throws std::system_error when it cannot start
    // a thread.
    if (useHelper(count) && !m_helper) {
        // Without a second thread the digests are still right, only slower.
        try {
            m_helper = std::make_unique<THelper>();
        } catch (const std::system_error&) {
            m_helperFailed = true;
        }
    }
    // Asked again, because creating the helper may just have failed.
    if (!useHelper(count)) {
        // On the serial path the first algorithm to throw stops the pass, and the types after it
        // are not fed this piece.
        for (int t = htFirst; t <= htLast; ++t)
            if (m_active.contains(static_cast<THashType>(t)))
                m_items[t]->Update(buffer, count);
        return;
    }

    m_helper->start(m_helperShare, buffer, count);
    THashType callerFailed = htNone;
    std::exception_ptr callerError =
        feedShare(m_callerShare.Items, m_callerShare.Count, buffer, count, callerFailed);
    // Always wait: the caller reuses the buffer as soon as this returns.
    THashType helperFailed = htNone;
    std::exception_ptr helperError = m_helper->wait(helperFailed);
    // Each share runs in ascending type order and stops at its first failure. Rethrowing the lower
    // failing type reports the error the serial pass would have raised first.
    if (callerError && (!helperError || callerFailed < helperFailed))
        std::rethrow_exception(callerError);
    if (helperError)
        std::rethrow_exception(helperError);
}

void TDigestAlgorithmList::UpdateString(std::string_view bytes) {
    // The string's bytes are fed as they are, with no terminator.
    Update(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

void TDigestAlgorithmList::Final() {
    // Only active types are finished; the others keep whatever state they had.
    for (int t = htFirst; t <= htLast; ++t)
        if (m_active.contains(static_cast<THashType>(t)))
            m_items[t]->Final();
}

void TDigestAlgorithmList::GetResults(THashList& list) const {
    // Each active type's hex digest is stored under its type number.
    for (int t = htFirst; t <= htLast; ++t)
        if (m_active.contains(static_cast<THashType>(t)))
            list.SetValue(t, m_items[t]->DigestHex());
}

} // namespace dorvane
