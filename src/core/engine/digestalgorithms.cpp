// The algorithms behind TDigestAlgorithm and the table that makes them by type.

#include "core/engine/digests.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include <blake3.h>
#include <gcrypt.h>
#include <isa-l/crc.h>
#include <nettle/md2.h>
#include <nettle/md4.h>
#include <openssl/evp.h>
#include <xxhash.h>
#include <zlib.h>

#include "core/engine/ripemd128.h"
#if defined(__x86_64__) || defined(__i386__)
// The XXH3 functions that pick the widest vector unit of the processor at run
// time; the plain ones stop at the SSE2 that every x86-64 has.
#include <xxh_x86dispatch.h>
#define DORVANE_XXH3_DISPATCH 1
#endif

namespace dorvane {

namespace {

// ---------------------------------------------------------------------------
// Library set-up. Each is done once per process, on first use, from whichever
// thread gets there first.

// libgcrypt must see gcry_check_version before any other call. We are its
// only user in this process, so we also finish its initialisation; secure
// memory is of no use for public checksums.
void initGcrypt() {
    static std::once_flag once;
    std::call_once(once, [] {
        gcry_check_version(nullptr);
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
    void Init() override { Checksum = 0; }
    void Update(const uint8_t* buffer, size_t count) override {
        if (count == 0)
            return;
        Checksum = static_cast<uint32_t>(crc32_z(Checksum, buffer, count));
    }
    // The value, most significant byte first.
    void Final() override {
        for (size_t i = 0; i < sizeof Digest; ++i)
            Digest[i] = static_cast<uint8_t>(Checksum >> (8 * (sizeof Digest - 1 - i)));
    }
    const char* ClassName() const override { return "TDigestCRC32"; }

protected:
    std::span<const uint8_t> DigestBytes() const override { return Digest; }

private:
    uint32_t Checksum = 0;
    uint8_t Digest[4] = {};
};

// MD2 and MD4 from nettle, whose interfaces differ only in their names.
template <class TContext, void (*InitFn)(TContext*), void (*UpdateFn)(TContext*, size_t, const uint8_t*),
          void (*DigestFn)(TContext*, size_t, uint8_t*), size_t Bytes>
class TNettleDigest : public TDigestAlgorithm {
public:
    TNettleDigest() { InitFn(&Context); }
    void Init() override { InitFn(&Context); }
    void Update(const uint8_t* buffer, size_t count) override { UpdateFn(&Context, count, buffer); }
    void Final() override { DigestFn(&Context, sizeof Digest, Digest); }

protected:
    std::span<const uint8_t> DigestBytes() const override { return Digest; }

private:
    TContext Context;
    uint8_t Digest[Bytes] = {};
};

class TDigestMD2 final : public TNettleDigest<md2_ctx, md2_init, md2_update, md2_digest, MD2_DIGEST_SIZE> {
public:
    const char* ClassName() const override { return "TDigestMD2"; }
};

class TDigestMD4 final : public TNettleDigest<md4_ctx, md4_init, md4_update, md4_digest, MD4_DIGEST_SIZE> {
public:
    const char* ClassName() const override { return "TDigestMD4"; }
};

// An OpenSSL digest context, made once per algorithm object and reused.
class TEvpContext {
public:
    explicit TEvpContext(const EVP_MD* md) : m_md(md), m_ctx(EVP_MD_CTX_new()) {
        if (!m_ctx)
            throw std::bad_alloc();
        init();
    }
    ~TEvpContext() { EVP_MD_CTX_free(m_ctx); }
    TEvpContext(const TEvpContext&) = delete;
    TEvpContext& operator=(const TEvpContext&) = delete;

    size_t bytes() const { return static_cast<size_t>(EVP_MD_get_size(m_md)); }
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
        if (ok != 1)
            throw EDigestError(FormatMessage(sNotSupportedHashType.text(), {EVP_MD_get0_name(m_md)}));
    }
    const EVP_MD* m_md;
    EVP_MD_CTX* m_ctx;
};

// MD5, SHA-1 and the SHA-2 family from OpenSSL. The primitive is asked for its
// length before the digest is taken, so that a mismatch can never write past
// Digest. TTraits names the OpenSSL digest (EvpName), the class (Name) and the
// digest's length in bytes (Bytes).
template <class TTraits> class TEvpDigest final : public TDigestAlgorithm {
public:
    TEvpDigest() : Primitive(evp()) {}
    void Init() override { Primitive.init(); }
    void Update(const uint8_t* buffer, size_t count) override { Primitive.update(buffer, count); }
    void Final() override {
        if (Primitive.bytes() != sizeof Digest)
            raiseIncorrectDigestSize(ClassName());
        Primitive.final(Digest);
    }
    const char* ClassName() const override { return TTraits::Name; }

protected:
    std::span<const uint8_t> DigestBytes() const override { return Digest; }

private:
    // Fetched once: a fetch walks the provider tables and takes locks, which is
    // not something to repeat for every file.
    static const EVP_MD* evp() {
        static const EVP_MD* md = [] {
            const EVP_MD* fetched = EVP_MD_fetch(nullptr, TTraits::EvpName, nullptr);
            if (!fetched)
                throw EDigestError(FormatMessage(sNotSupportedHashType.text(), {TTraits::EvpName}));
            return fetched;
        }();
        return md;
    }

    TEvpContext Primitive;
    uint8_t Digest[TTraits::Bytes] = {};
};

struct TMD5Traits {
    static constexpr const char* EvpName = "MD5";
    static constexpr const char* Name = "TDigestMD5";
    static constexpr size_t Bytes = 16;
};
struct TSHA1Traits {
    static constexpr const char* EvpName = "SHA1";
    static constexpr const char* Name = "TDigestSHA1";
    static constexpr size_t Bytes = 20;
};
struct TSHA256Traits {
    static constexpr const char* EvpName = "SHA256";
    static constexpr const char* Name = "TDigestSHA256";
    static constexpr size_t Bytes = 32;
};
struct TSHA512Traits {
    static constexpr const char* EvpName = "SHA512";
    static constexpr const char* Name = "TDigestSHA512";
    static constexpr size_t Bytes = 64;
};

// SHA-224, SHA-384 and SHA-512/256, where OpenSSL is the fastest here.
#define DORVANE_EVP_TRAITS(Traits, evpName, className, bytes)                                                \
    struct Traits {                                                                                          \
        static constexpr const char* EvpName = evpName;                                                      \
        static constexpr const char* Name = className;                                                       \
        static constexpr size_t Bytes = bytes;                                                               \
    }
DORVANE_EVP_TRAITS(TSHA224Traits, "SHA224", "TDigestSHA224", 28);
DORVANE_EVP_TRAITS(TSHA384Traits, "SHA384", "TDigestSHA384", 48);
DORVANE_EVP_TRAITS(TSHA512_256Traits, "SHA512-256", "TDigestSHA512_256", 32);
#undef DORVANE_EVP_TRAITS

using TDigestMD5 = TEvpDigest<TMD5Traits>;
using TDigestSHA1 = TEvpDigest<TSHA1Traits>;
using TDigestSHA256 = TEvpDigest<TSHA256Traits>;
using TDigestSHA512 = TEvpDigest<TSHA512Traits>;
using TDigestSHA224 = TEvpDigest<TSHA224Traits>;
using TDigestSHA384 = TEvpDigest<TSHA384Traits>;
using TDigestSHA512_256 = TEvpDigest<TSHA512_256Traits>;

class TDigestRIPEMD128 final : public TDigestAlgorithm {
public:
    void Init() override { Primitive.Restart(); }
    void Update(const uint8_t* buffer, size_t count) override { Primitive.Update(buffer, count); }
    void Final() override { Primitive.Final(Digest); }
    const char* ClassName() const override { return "TDigestRIPEMD128"; }

protected:
    std::span<const uint8_t> DigestBytes() const override { return Digest; }

private:
    TRipemd128 Primitive;
    uint8_t Digest[TRipemd128::DigestSize] = {};
};

// RIPEMD-160, SHA-3 and BLAKE2 from libgcrypt, the fastest here for each of
// them (it has AVX2 and AVX-512 code for BLAKE2 and SHA-3). TTraits names the
// libgcrypt algorithm (Algo, with its text for errors in AlgoName), the class
// (Name) and the digest's length in bytes (Bytes).
template <class TTraits> class TGcryptDigest final : public TDigestAlgorithm {
public:
    TGcryptDigest() {
        initGcrypt();
        if (gcry_md_open(&Primitive, TTraits::Algo, 0) != 0 || !Primitive)
            throw EDigestError(FormatMessage(sNotSupportedHashType.text(), {TTraits::AlgoName}));
    }
    ~TGcryptDigest() override { gcry_md_close(Primitive); }
    TGcryptDigest(const TGcryptDigest&) = delete;
    TGcryptDigest& operator=(const TGcryptDigest&) = delete;

    void Init() override { gcry_md_reset(Primitive); }
    void Update(const uint8_t* buffer, size_t count) override { gcry_md_write(Primitive, buffer, count); }
    void Final() override {
        if (gcry_md_get_algo_dlen(TTraits::Algo) != sizeof Digest)
            raiseIncorrectDigestSize(ClassName());
        const unsigned char* result = gcry_md_read(Primitive, TTraits::Algo);
        if (!result)
            throw EDigestError(FormatMessage(sNotSupportedHashType.text(), {TTraits::AlgoName}));
        std::memcpy(Digest, result, sizeof Digest);
    }
    const char* ClassName() const override { return TTraits::Name; }

protected:
    std::span<const uint8_t> DigestBytes() const override { return Digest; }

private:
    gcry_md_hd_t Primitive = nullptr;
    uint8_t Digest[TTraits::Bytes] = {};
};

#define DORVANE_GCRYPT_TRAITS(Traits, algo, algoName, className, bytes)                                      \
    struct Traits {                                                                                          \
        static constexpr int Algo = algo;                                                                    \
        static constexpr const char* AlgoName = algoName;                                                    \
        static constexpr const char* Name = className;                                                       \
        static constexpr size_t Bytes = bytes;                                                               \
    }
DORVANE_GCRYPT_TRAITS(TRIPEMD160Traits, GCRY_MD_RMD160, "RIPEMD-160", "TDigestRIPEMD160", 20);
DORVANE_GCRYPT_TRAITS(TSHA3_224Traits, GCRY_MD_SHA3_224, "SHA3-224", "TDigestSHA3_224", 28);
DORVANE_GCRYPT_TRAITS(TSHA3_256Traits, GCRY_MD_SHA3_256, "SHA3-256", "TDigestSHA3_256", 32);
DORVANE_GCRYPT_TRAITS(TSHA3_384Traits, GCRY_MD_SHA3_384, "SHA3-384", "TDigestSHA3_384", 48);
DORVANE_GCRYPT_TRAITS(TSHA3_512Traits, GCRY_MD_SHA3_512, "SHA3-512", "TDigestSHA3_512", 64);
DORVANE_GCRYPT_TRAITS(TBLAKE2B512Traits, GCRY_MD_BLAKE2B_512, "BLAKE2b-512", "TDigestBLAKE2B512", 64);
// BLAKE2b cut to 32 bytes is its own function (the length enters the
// parameter block), not the first half of BLAKE2b-512.
DORVANE_GCRYPT_TRAITS(TBLAKE2B256Traits, GCRY_MD_BLAKE2B_256, "BLAKE2b-256", "TDigestBLAKE2B256", 32);
DORVANE_GCRYPT_TRAITS(TBLAKE2S256Traits, GCRY_MD_BLAKE2S_256, "BLAKE2s-256", "TDigestBLAKE2S256", 32);
#undef DORVANE_GCRYPT_TRAITS

using TDigestRIPEMD160 = TGcryptDigest<TRIPEMD160Traits>;
using TDigestSHA3_224 = TGcryptDigest<TSHA3_224Traits>;
using TDigestSHA3_256 = TGcryptDigest<TSHA3_256Traits>;
using TDigestSHA3_384 = TGcryptDigest<TSHA3_384Traits>;
using TDigestSHA3_512 = TGcryptDigest<TSHA3_512Traits>;
using TDigestBLAKE2B512 = TGcryptDigest<TBLAKE2B512Traits>;
using TDigestBLAKE2B256 = TGcryptDigest<TBLAKE2B256Traits>;
using TDigestBLAKE2S256 = TGcryptDigest<TBLAKE2S256Traits>;

// BLAKE3 with its default 32-byte output, from the reference C implementation,
// which picks SSE2 ... AVX-512 at run time.
class TDigestBLAKE3 final : public TDigestAlgorithm {
public:
    TDigestBLAKE3() { blake3_hasher_init(&Context); }
    void Init() override { blake3_hasher_init(&Context); }
    void Update(const uint8_t* buffer, size_t count) override {
        blake3_hasher_update(&Context, buffer, count);
    }
    void Final() override { blake3_hasher_finalize(&Context, Digest, sizeof Digest); }
    const char* ClassName() const override { return "TDigestBLAKE3"; }

protected:
    std::span<const uint8_t> DigestBytes() const override { return Digest; }

private:
    blake3_hasher Context;
    uint8_t Digest[BLAKE3_OUT_LEN] = {};
};

// The xxHash family: XXH32 and XXH64 from their own states, XXH3 (64-bit)
// and XXH128 from the XXH3 state, whose update is the one that reaches AVX2
// and AVX-512 where the processor has them. Each state is made once by the
// library (XXH3's needs an alignment of 64) and reused. The digests are
// written in the canonical form, most significant byte first, as the xxHash
// tools print them. TTraits wraps the library's functions for one of them.
template <class TTraits> class TXXHashDigest final : public TDigestAlgorithm {
public:
    TXXHashDigest() : State(TTraits::create()) {
        if (!State)
            throw EDigestError(FormatMessage(sNotSupportedHashType.text(), {TTraits::AlgoName}));
        Init();
    }
    ~TXXHashDigest() override { TTraits::free(State); }
    TXXHashDigest(const TXXHashDigest&) = delete;
    TXXHashDigest& operator=(const TXXHashDigest&) = delete;

    void Init() override { TTraits::reset(State); }
    void Update(const uint8_t* buffer, size_t count) override { TTraits::update(State, buffer, count); }
    void Final() override { TTraits::final(State, Digest); }
    const char* ClassName() const override { return TTraits::Name; }

protected:
    std::span<const uint8_t> DigestBytes() const override { return Digest; }

private:
    typename TTraits::TState* State;
    uint8_t Digest[TTraits::Bytes] = {};
};

struct TXXH32Traits {
    using TState = XXH32_state_t;
    static constexpr const char* AlgoName = "XXH32";
    static constexpr const char* Name = "TDigestXXH32";
    static constexpr size_t Bytes = sizeof(XXH32_canonical_t);
    static TState* create() { return XXH32_createState(); }
    static void free(TState* state) { XXH32_freeState(state); }
    static void reset(TState* state) { XXH32_reset(state, 0); }
    static void update(TState* state, const uint8_t* buffer, size_t count) {
        XXH32_update(state, buffer, count);
    }
    static void final(TState* state, uint8_t* digest) {
        XXH32_canonical_t canonical;
        XXH32_canonicalFromHash(&canonical, XXH32_digest(state));
        std::memcpy(digest, canonical.digest, sizeof canonical.digest);
    }
};

struct TXXH64Traits {
    using TState = XXH64_state_t;
    static constexpr const char* AlgoName = "XXH64";
    static constexpr const char* Name = "TDigestXXH64";
    static constexpr size_t Bytes = sizeof(XXH64_canonical_t);
    static TState* create() { return XXH64_createState(); }
    static void free(TState* state) { XXH64_freeState(state); }
    static void reset(TState* state) { XXH64_reset(state, 0); }
    static void update(TState* state, const uint8_t* buffer, size_t count) {
        XXH64_update(state, buffer, count);
    }
    static void final(TState* state, uint8_t* digest) {
        XXH64_canonical_t canonical;
        XXH64_canonicalFromHash(&canonical, XXH64_digest(state));
        std::memcpy(digest, canonical.digest, sizeof canonical.digest);
    }
};

struct TXXH3Traits {
    using TState = XXH3_state_t;
    static constexpr const char* AlgoName = "XXH3";
    static constexpr const char* Name = "TDigestXXH3";
    static constexpr size_t Bytes = sizeof(XXH64_canonical_t);
    static TState* create() { return XXH3_createState(); }
    static void free(TState* state) { XXH3_freeState(state); }
    static void reset(TState* state) { XXH3_64bits_reset(state); }
    static void update(TState* state, const uint8_t* buffer, size_t count) {
#ifdef DORVANE_XXH3_DISPATCH
        XXH3_64bits_update_dispatch(state, buffer, count);
#else
        XXH3_64bits_update(state, buffer, count);
#endif
    }
    static void final(TState* state, uint8_t* digest) {
        XXH64_canonical_t canonical;
        XXH64_canonicalFromHash(&canonical, XXH3_64bits_digest(state));
        std::memcpy(digest, canonical.digest, sizeof canonical.digest);
    }
};

struct TXXH128Traits {
    using TState = XXH3_state_t;
    static constexpr const char* AlgoName = "XXH128";
    static constexpr const char* Name = "TDigestXXH128";
    static constexpr size_t Bytes = sizeof(XXH128_canonical_t);
    static TState* create() { return XXH3_createState(); }
    static void free(TState* state) { XXH3_freeState(state); }
    static void reset(TState* state) { XXH3_128bits_reset(state); }
    static void update(TState* state, const uint8_t* buffer, size_t count) {
#ifdef DORVANE_XXH3_DISPATCH
        XXH3_128bits_update_dispatch(state, buffer, count);
#else
        XXH3_128bits_update(state, buffer, count);
#endif
    }
    static void final(TState* state, uint8_t* digest) {
        XXH128_canonical_t canonical;
        XXH128_canonicalFromHash(&canonical, XXH3_128bits_digest(state));
        std::memcpy(digest, canonical.digest, sizeof canonical.digest);
    }
};

using TDigestXXH32 = TXXHashDigest<TXXH32Traits>;
using TDigestXXH64 = TXXHashDigest<TXXH64Traits>;
using TDigestXXH3 = TXXHashDigest<TXXH3Traits>;
using TDigestXXH128 = TXXHashDigest<TXXH128Traits>;

// CRC-32C (Castagnoli) from ISA-L, which uses the processor's CRC32 instruction
// and carry-less multiplication. Its function neither inverts the value before
// nor after, and takes at most INT_MAX bytes at a time.
class TDigestCRC32C final : public TDigestAlgorithm {
public:
    void Init() override { Register = 0xFFFFFFFFu; }
    void Update(const uint8_t* buffer, size_t count) override {
        constexpr size_t kMostAtOnce = size_t{1} << 30;
        while (count > 0) {
            const size_t n = std::min(count, kMostAtOnce);
            // ISA-L's interface is not const-correct; it only reads the buffer.
            Register = crc32_iscsi(const_cast<uint8_t*>(buffer), static_cast<int>(n), Register);
            buffer += n;
            count -= n;
        }
    }
    // The value, most significant byte first.
    void Final() override {
        const uint32_t value = ~Register;
        for (size_t i = 0; i < sizeof Digest; ++i)
            Digest[i] = static_cast<uint8_t>(value >> (8 * (sizeof Digest - 1 - i)));
    }
    const char* ClassName() const override { return "TDigestCRC32C"; }

protected:
    std::span<const uint8_t> DigestBytes() const override { return Digest; }

private:
    uint32_t Register = 0xFFFFFFFFu;
    uint8_t Digest[4] = {};
};

constexpr uint32_t ED2KBlockSize = 9728000; // 9500 KiB

// MD4 per block of ED2KBlockSize bytes; one block gives its MD4, more give the
// MD4 of the block digests. An exact multiple of the block size gets no digest
// of an empty block appended.
class TDigestED2K final : public TDigestAlgorithm {
public:
    using TBlockDigest = std::array<uint8_t, MD4_DIGEST_SIZE>;

    TDigestED2K() { Init(); }
    void Init() override {
        md4_init(&Context);
        BlockDigests.clear();
        BlockFill = 0;
    }
    void Update(const uint8_t* buffer, size_t count) override {
        size_t done = 0;
        while (done < count) {
            const size_t room = ED2KBlockSize - BlockFill;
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
        if (BlockFill > 0 || BlockDigests.empty())
            closeBlock();
        if (BlockDigests.empty())
            throw EDigestError(sED2KNoDigestBlocks.text());
        if (BlockDigests.size() == 1) {
            std::memcpy(Digest, BlockDigests.front().data(), sizeof Digest);
            return;
        }
        md4_ctx outer;
        md4_init(&outer);
        for (const TBlockDigest& d : BlockDigests)
            md4_update(&outer, d.size(), d.data());
        md4_digest(&outer, sizeof Digest, Digest);
    }
    const char* ClassName() const override { return "TDigestED2K"; }

protected:
    std::span<const uint8_t> DigestBytes() const override { return Digest; }

private:
    // md4_digest leaves the context initialised for the next block.
    void closeBlock() {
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

template <class T> std::unique_ptr<TDigestAlgorithm> make() {
    return std::make_unique<T>();
}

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
    make<TDigestSHA224>,
    make<TDigestSHA384>,
    make<TDigestSHA512_256>,
    make<TDigestSHA3_224>,
    make<TDigestSHA3_256>,
    make<TDigestSHA3_384>,
    make<TDigestSHA3_512>,
    make<TDigestBLAKE2B512>,
    make<TDigestBLAKE2B256>,
    make<TDigestBLAKE2S256>,
    make<TDigestBLAKE3>,
    make<TDigestXXH32>,
    make<TDigestXXH64>,
    make<TDigestXXH3>,
    make<TDigestXXH128>,
    make<TDigestCRC32C>,
};

} // namespace

std::string TDigestAlgorithm::DigestHex() const {
    return DigestText(HashType, DigestBytes());
}

std::unique_ptr<TDigestAlgorithm> TDigestAlgorithm::CreateByType(int type) {
    if (!IsHashType(type))
        throw EDigestError(FormatMessage(sNotSupportedHashType.text(), {std::to_string(type)}));
    std::unique_ptr<TDigestAlgorithm> algorithm = kFactories[type]();
    algorithm->HashType = static_cast<THashType>(type);
    return algorithm;
}

} // namespace dorvane
