// The ten algorithms behind TDigestAlgorithm and the table that makes them by type.

#include "core/engine/digests.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include <cryptopp/ripemd.h>
#include <gcrypt.h>
#include <nettle/md2.h>
#include <nettle/md4.h>
#include <openssl/evp.h>
#include <zlib.h>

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

// MD5, SHA-1, SHA-256 and SHA-512 from OpenSSL. The primitive is asked for its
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

using TDigestMD5 = TEvpDigest<TMD5Traits>;
using TDigestSHA1 = TEvpDigest<TSHA1Traits>;
using TDigestSHA256 = TEvpDigest<TSHA256Traits>;
using TDigestSHA512 = TEvpDigest<TSHA512Traits>;

class TDigestRIPEMD128 final : public TDigestAlgorithm {
public:
    void Init() override { Primitive.Restart(); }
    void Update(const uint8_t* buffer, size_t count) override { Primitive.Update(buffer, count); }
    void Final() override {
        if (Primitive.DigestSize() != sizeof Digest)
            raiseIncorrectDigestSize(ClassName());
        Primitive.Final(Digest);
    }
    const char* ClassName() const override { return "TDigestRIPEMD128"; }

protected:
    std::span<const uint8_t> DigestBytes() const override { return Digest; }

private:
    CryptoPP::RIPEMD128 Primitive;
    uint8_t Digest[16] = {};
};

class TDigestRIPEMD160 final : public TDigestAlgorithm {
public:
    TDigestRIPEMD160() {
        initGcrypt();
        if (gcry_md_open(&Primitive, GCRY_MD_RMD160, 0) != 0 || !Primitive)
            throw EDigestError(FormatMessage(sNotSupportedHashType.text(), {"RIPEMD-160"}));
    }
    ~TDigestRIPEMD160() override { gcry_md_close(Primitive); }
    TDigestRIPEMD160(const TDigestRIPEMD160&) = delete;
    TDigestRIPEMD160& operator=(const TDigestRIPEMD160&) = delete;

    void Init() override { gcry_md_reset(Primitive); }
    void Update(const uint8_t* buffer, size_t count) override { gcry_md_write(Primitive, buffer, count); }
    void Final() override {
        if (gcry_md_get_algo_dlen(GCRY_MD_RMD160) != sizeof Digest)
            raiseIncorrectDigestSize(ClassName());
        const unsigned char* result = gcry_md_read(Primitive, GCRY_MD_RMD160);
        if (!result)
            throw EDigestError(FormatMessage(sNotSupportedHashType.text(), {"RIPEMD-160"}));
        std::memcpy(Digest, result, sizeof Digest);
    }
    const char* ClassName() const override { return "TDigestRIPEMD160"; }

protected:
    std::span<const uint8_t> DigestBytes() const override { return Digest; }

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
