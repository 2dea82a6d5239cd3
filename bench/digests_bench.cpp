// Speed of each digest through the engine, of the one-pass list, and of the
// competing library implementations fed the same way, so that the engine's
// choice of library can be judged side by side in one run.
//
// Every benchmark feeds the same 256 KiB piece (it stays in cache) once per
// iteration; bytes/s is the figure to read. Run with repetitions and compare
// medians, e.g.
//   digests_bench --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true
//                 --benchmark_report_aggregates_only=true
// and add --benchmark_filter=engine/list for the list on one thread against two.
// Each engine/TYPE figure, turned into seconds per GiB, is the cost the type
// table (core/engine/digests.cpp) balances the two threads by.

#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

// Defined before the Crypto++ headers so that CryptoPP::Weak::MD2, MD4 and MD5, used in the
// library table, are declared at all.
#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1
#include <blake3.h>
#include <cryptopp/blake2.h>
#include <cryptopp/crc.h>
#include <cryptopp/md2.h>
#include <cryptopp/md4.h>
#include <cryptopp/md5.h>
#include <cryptopp/ripemd.h>
#include <cryptopp/sha.h>
#include <cryptopp/sha3.h>
#include <gcrypt.h>
#include <isa-l/crc.h>
#include <nettle/nettle-meta.h>
#include <openssl/evp.h>
#include <openssl/provider.h>
#include <rhash.h>
#include <sodium.h>
#include <xxh_x86dispatch.h>
#include <xxhash.h>
#include <zlib.h>

#include "core/engine/digests.h"

using namespace dorvane;

namespace {

// Every benchmark reports iterations × kPiece bytes. For example, 1,000 iterations give 1,000 ×
// 262,144 = 262,144,000 bytes. Changing this size changes the work per iteration, not the meaning
// of bytes/s.
constexpr size_t kPiece = 256 * 1024;

const std::vector<uint8_t>& piece() {
    // Built on the first call and shared by every benchmark afterwards, so each implementation
    // hashes identical bytes. The fixed seed 1 makes the content the same from run to run.
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> b(kPiece);
        std::mt19937 gen(1);
        for (uint8_t& c : b)
            c = static_cast<uint8_t>(gen());
        return b;
    }();
    return bytes;
}

// One library implementation: start, feed, finish. A null object means the
// implementation is not available on this machine.
struct Feeder {
    // Virtual so that destroying a unique_ptr<Feeder> runs the derived destructor, which releases
    // the library state (gcrypt handle, EVP context, rhash context, xxhash state).
    virtual ~Feeder() = default;
    // Called once before the timed loop; it must leave the implementation ready for a fresh
    // digest.
    virtual void init() = 0;
    // Called once per iteration with the whole piece, so the state keeps accumulating across
    // iterations.
    virtual void update(const uint8_t* p, size_t n) = 0;
    // Called once after the loop, outside the timed region; the digest it yields depends on the
    // iteration count and is only kept alive, never checked.
    virtual void final() = 0;
};

// make runs each time Google Benchmark calls this function, so every run gets a fresh feeder.
// Filtered-out benchmarks never load their library, because the factories run here rather than at
// registration.
void runFeeder(benchmark::State& state, const std::function<std::unique_ptr<Feeder>()>& make) {
    std::unique_ptr<Feeder> f = make();
    // A null feeder marks the library as unavailable; skipping before the loop reports it without
    // timing anything.
    if (!f) {
        state.SkipWithError("not available here");
        return;
    }
    const uint8_t* p = piece().data();
    // Only update sits inside the timed loop, so the costs of init and final are excluded from the
    // figure.
    f->init();
    for (auto _ : state) {
        f->update(p, kPiece);
        // Acts as a compiler barrier so the update's stores cannot be dropped or moved out of the
        // loop.
        benchmark::ClobberMemory();
    }
    f->final();
    // Both factors are cast to int64_t, the type SetBytesProcessed takes, so the product is
    // computed in that type.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kPiece));
}

// --- the engine -------------------------------------------------------------

void engineAlgorithm(benchmark::State& state, THashType type) {
    // One engine algorithm per type, fed exactly like the library feeders, so the engine/TYPE and
    // lib/TYPE/... figures are directly comparable.
    auto algorithm = TDigestAlgorithm::CreateByType(type);
    const uint8_t* p = piece().data();
    algorithm->Init();
    for (auto _ : state) {
        algorithm->Update(p, kPiece);
        benchmark::ClobberMemory();
    }
    algorithm->Final();
    // The hex digest is passed to DoNotOptimize, so the finishing work counts as used.
    benchmark::DoNotOptimize(algorithm->DigestHex());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kPiece));
}

// The list on one thread and split across two. Wall-clock time is what the
// split buys, so these report real time rather than the caller's CPU time.
void engineList(benchmark::State& state, THashTypes types, TDigestThreading threading) {
    // The threading mode is set on the list before Init receives the types, in that order.
    TDigestAlgorithmList list;
    list.SetThreading(threading);
    const uint8_t* p = piece().data();
    list.Init(types);
    // Bytes are counted once per piece whatever the number of types in the list, so bytes/s here
    // is input throughput, not the sum over types.
    for (auto _ : state) {
        list.Update(p, kPiece);
        benchmark::ClobberMemory();
    }
    list.Final();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kPiece));
}

// --- libraries --------------------------------------------------------------

struct ZlibCrc final : Feeder {
    // 0 is zlib's starting value for a CRC-32; each update passes the previous result back in to
    // continue the sum.
    uLong crc = 0;
    void init() override { crc = 0; }
    // crc32_z takes a z_size_t length, so the whole piece goes in one call.
    void update(const uint8_t* p, size_t n) override { crc = crc32_z(crc, p, n); }
    void final() override { benchmark::DoNotOptimize(crc); }
};

template <class H> struct CryptoppFeeder final : Feeder {
    H h;
    // Sized by the hash's own DIGESTSIZE, so Final always has room.
    uint8_t out[H::DIGESTSIZE];
    // Restart discards any data already fed and starts a new digest.
    void init() override { h.Restart(); }
    void update(const uint8_t* p, size_t n) override { h.Update(p, n); }
    void final() override { h.Final(out); }
};

struct NettleFeeder final : Feeder {
    // nettle describes an algorithm generically, so its context is an untyped buffer of
    // context_size bytes, owned here and passed to every call.
    explicit NettleFeeder(const nettle_hash* h) : hash(h), ctx(h->context_size) {}
    const nettle_hash* hash;
    std::vector<uint8_t> ctx;
    // 64 bytes covers the largest nettle digest registered below (SHA3-512); digest writes
    // digest_size bytes.
    uint8_t out[64];
    void init() override { hash->init(ctx.data()); }
    // nettle's update takes the length before the data pointer.
    void update(const uint8_t* p, size_t n) override { hash->update(ctx.data(), n, p); }
    void final() override { hash->digest(ctx.data(), hash->digest_size, out); }
};

void initGcrypt() {
    // Runs once per process through the static initializer. libgcrypt requires gcry_check_version
    // before other calls. Secure memory is disabled and initialization is declared finished only
    // when nothing has finished it already.
    static const bool done = [] {
        gcry_check_version(nullptr);
        if (!gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P)) {
            gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
            gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
        }
        return true;
    }();
    (void)done;
}

struct GcryptFeeder final : Feeder {
    // The handle is opened in the constructor; gcrypt() checks it afterwards and discards the
    // feeder when it is still null.
    explicit GcryptFeeder(int a) : algo(a) { gcry_md_open(&hd, algo, 0); }
    ~GcryptFeeder() override { gcry_md_close(hd); }
    int algo;
    gcry_md_hd_t hd = nullptr;
    // Resets the open handle so that it starts a new digest.
    void init() override { gcry_md_reset(hd); }
    void update(const uint8_t* p, size_t n) override { gcry_md_write(hd, p, n); }
    // gcry_md_read finalizes the handle and returns a pointer to its digest, so there is no
    // separate finalize call.
    void final() override { benchmark::DoNotOptimize(gcry_md_read(hd, algo)); }
};
std::unique_ptr<Feeder> gcrypt(int algo) {
    initGcrypt();
    auto f = std::make_unique<GcryptFeeder>(algo);
    // A null handle becomes a null feeder, so runFeeder skips the benchmark instead of using the
    // handle.
    return f->hd ? std::move(f) : nullptr;
}

// MD4 lives in OpenSSL's legacy provider; loading any provider by hand means
// the default one must be loaded by hand as well.
void loadOpenSslProviders() {
    // Runs once per process. If the legacy provider cannot be loaded, fetching MD4 later gives
    // null and only that benchmark is skipped.
    static const bool done = [] {
        OSSL_PROVIDER_load(nullptr, "legacy");
        OSSL_PROVIDER_load(nullptr, "default");
        return true;
    }();
    (void)done;
}

struct EvpFeeder final : Feeder {
    // Takes over the fetched EVP_MD; the destructor frees it together with the context.
    EvpFeeder(EVP_MD* m) : md(m), ctx(EVP_MD_CTX_new()) {}
    ~EvpFeeder() override {
        EVP_MD_CTX_free(ctx);
        EVP_MD_free(md);
    }
    EVP_MD* md;
    EVP_MD_CTX* ctx;
    uint8_t out[EVP_MAX_MD_SIZE];
    // A null engine selects the implementation bound to the fetched md.
    void init() override { EVP_DigestInit_ex(ctx, md, nullptr); }
    void update(const uint8_t* p, size_t n) override { EVP_DigestUpdate(ctx, p, n); }
    // The digest length is not needed, so nullptr is passed for it.
    void final() override { EVP_DigestFinal_ex(ctx, out, nullptr); }
};
std::unique_ptr<Feeder> openssl(const char* name) {
    loadOpenSslProviders();
    // With the default library context and no property query, the fetch returns null when no
    // loaded provider offers the name. The feeder is then null and skipped.
    EVP_MD* md = EVP_MD_fetch(nullptr, name, nullptr);
    return md ? std::make_unique<EvpFeeder>(md) : nullptr;
}

// librhash and libdeflate are loaded at run time: only this benchmark uses
// them, as yardsticks.
struct RhashApi {
    // Each member has the exact type of the rhash.h function, taken by decltype. The dlsym results
    // are cast to matching signatures, although the program does not link the library.
    decltype(&rhash_library_init) libraryInit = nullptr;
    decltype(&rhash_init) init = nullptr;
    decltype(&rhash_update) update = nullptr;
    decltype(&rhash_final) final = nullptr;
    decltype(&rhash_reset) reset = nullptr;
    decltype(&rhash_free) free = nullptr;
};
const RhashApi* rhashApi() {
    // Resolved once: api then holds either &a or nullptr for the whole run. A failed load is not
    // retried, and every librhash benchmark skips.
    static const RhashApi* api = []() -> const RhashApi* {
        void* lib = dlopen("librhash.so.0", RTLD_NOW);
        if (!lib)
            return nullptr;
        // Static so that the pointer returned from the lambda stays valid after the lambda
        // returns.
        static RhashApi a;
        a.libraryInit = reinterpret_cast<decltype(a.libraryInit)>(dlsym(lib, "rhash_library_init"));
        a.init = reinterpret_cast<decltype(a.init)>(dlsym(lib, "rhash_init"));
        a.update = reinterpret_cast<decltype(a.update)>(dlsym(lib, "rhash_update"));
        a.final = reinterpret_cast<decltype(a.final)>(dlsym(lib, "rhash_final"));
        a.reset = reinterpret_cast<decltype(a.reset)>(dlsym(lib, "rhash_reset"));
        a.free = reinterpret_cast<decltype(a.free)>(dlsym(lib, "rhash_free"));
        // One missing symbol is enough to treat the whole library as unavailable.
        if (!a.libraryInit || !a.init || !a.update || !a.final || !a.reset || !a.free)
            return nullptr;
        // rhash_library_init is called once, before any context is created by rhash_init.
        a.libraryInit();
        return &a;
    }();
    return api;
}

struct RhashFeeder final : Feeder {
    // The context is created for the RHASH_* algorithm id taken from the table; the destructor
    // frees it through the same api.
    RhashFeeder(const RhashApi* a, unsigned id) : api(a), ctx(a->init(id)) {}
    ~RhashFeeder() override { api->free(ctx); }
    const RhashApi* api;
    rhash ctx;
    // 64 bytes holds the largest digest among the rhash ids registered below.
    unsigned char out[64];
    // Resets the context created in the constructor, so no new allocation happens per run.
    void init() override { api->reset(ctx); }
    void update(const uint8_t* p, size_t n) override { api->update(ctx, p, n); }
    void final() override { api->final(ctx, out); }
};
std::unique_ptr<Feeder> rhashLib(unsigned id) {
    const RhashApi* api = rhashApi();
    return api ? std::make_unique<RhashFeeder>(api, id) : nullptr;
}

using DeflateCrc32 = uint32_t (*)(uint32_t, const void*, size_t);
struct DeflateFeeder final : Feeder {
    // fn is libdeflate_crc32 resolved by name; its signature is assumed to be DeflateCrc32.
    explicit DeflateFeeder(DeflateCrc32 f) : fn(f) {}
    DeflateCrc32 fn;
    // Starts at 0 and is chained through each call, as with zlib's crc32_z.
    uint32_t crc = 0;
    void init() override { crc = 0; }
    void update(const uint8_t* p, size_t n) override { crc = fn(crc, p, n); }
    void final() override { benchmark::DoNotOptimize(crc); }
};
std::unique_ptr<Feeder> libdeflate() {
    void* lib = dlopen("libdeflate.so.0", RTLD_NOW);
    // dlsym is tried only when the library opened. A null function pointer gives a null feeder, so
    // the benchmark is skipped.
    auto fn = lib ? reinterpret_cast<DeflateCrc32>(dlsym(lib, "libdeflate_crc32")) : nullptr;
    return fn ? std::make_unique<DeflateFeeder>(fn) : nullptr;
}

template <class H> std::unique_ptr<Feeder> cryptopp() {
    // Crypto++ is linked in, so these factories never return null.
    return std::make_unique<CryptoppFeeder<H>>();
}

// Crypto++'s BLAKE2 take their digest length at construction.
template <class H> struct CryptoppBlake2Feeder final : Feeder {
    // false leaves tree mode off; bytes (64 or 32 in the table) sets the digest length.
    explicit CryptoppBlake2Feeder(unsigned int bytes) : h(false, bytes) {}
    H h;
    uint8_t out[64];
    void init() override { h.Restart(); }
    void update(const uint8_t* p, size_t n) override { h.Update(p, n); }
    void final() override { h.Final(out); }
};

struct SodiumBlake2bFeeder final : Feeder {
    explicit SodiumBlake2bFeeder(size_t b) : bytes(b) {}
    size_t bytes;
    crypto_generichash_state state;
    uint8_t out[64];
    // A null key of length 0 gives plain unkeyed BLAKE2b with a digest of bytes bytes.
    void init() override { crypto_generichash_init(&state, nullptr, 0, bytes); }
    void update(const uint8_t* p, size_t n) override { crypto_generichash_update(&state, p, n); }
    // The length passed to final must equal the one given to init, so both use bytes.
    void final() override { crypto_generichash_final(&state, out, bytes); }
};
std::unique_ptr<Feeder> sodium(size_t bytes) {
    // sodium_init returns 1 when already initialized and a negative value only on failure, so it
    // can be called on every run.
    if (sodium_init() < 0)
        return nullptr;
    return std::make_unique<SodiumBlake2bFeeder>(bytes);
}

struct Blake3Feeder final : Feeder {
    blake3_hasher hasher;
    uint8_t out[BLAKE3_OUT_LEN];
    void init() override { blake3_hasher_init(&hasher); }
    void update(const uint8_t* p, size_t n) override { blake3_hasher_update(&hasher, p, n); }
    // sizeof out equals BLAKE3_OUT_LEN, the default 32-byte output.
    void final() override { blake3_hasher_finalize(&hasher, out, sizeof out); }
};

// libxxhash: XXH3 through the plain update (SSE2 in Debian's build) and
// through the dispatching one (AVX2 or AVX-512 where the processor has them).
struct Xxh32Feeder final : Feeder {
    // The state is allocated by the default member initializer and freed in the destructor; reset
    // uses seed 0.
    XXH32_state_t* state = XXH32_createState();
    ~Xxh32Feeder() override { XXH32_freeState(state); }
    void init() override { XXH32_reset(state, 0); }
    void update(const uint8_t* p, size_t n) override { XXH32_update(state, p, n); }
    void final() override { benchmark::DoNotOptimize(XXH32_digest(state)); }
};
struct Xxh64Feeder final : Feeder {
    XXH64_state_t* state = XXH64_createState();
    ~Xxh64Feeder() override { XXH64_freeState(state); }
    void init() override { XXH64_reset(state, 0); }
    void update(const uint8_t* p, size_t n) override { XXH64_update(state, p, n); }
    void final() override { benchmark::DoNotOptimize(XXH64_digest(state)); }
};
// Dispatch picks the runtime-dispatched update from xxh_x86dispatch.h; Wide picks the 128-bit
// digest over the 64-bit one. Reset and digest are the same calls either way; only update differs.
template <bool Dispatch, bool Wide> struct Xxh3Feeder final : Feeder {
    XXH3_state_t* state = XXH3_createState();
    ~Xxh3Feeder() override { XXH3_freeState(state); }
    void init() override { Wide ? XXH3_128bits_reset(state) : XXH3_64bits_reset(state); }
    void update(const uint8_t* p, size_t n) override {
        // if constexpr compiles only the width in use; Dispatch is a compile-time constant, so the
        // ternary picks one call per instantiation.
        if constexpr (Wide)
            Dispatch ? XXH3_128bits_update_dispatch(state, p, n) : XXH3_128bits_update(state, p, n);
        else
            Dispatch ? XXH3_64bits_update_dispatch(state, p, n) : XXH3_64bits_update(state, p, n);
    }
    void final() override {
        if constexpr (Wide)
            benchmark::DoNotOptimize(XXH3_128bits_digest(state));
        else
            benchmark::DoNotOptimize(XXH3_64bits_digest(state));
    }
};

struct IsalCrc32cFeeder final : Feeder {
    uint32_t crc = 0;
    // Starts from all ones, and final inverts the running value, giving standard CRC-32C
    // conditioning around crc32_iscsi.
    void init() override { crc = 0xFFFFFFFFu; }
    void update(const uint8_t* p, size_t n) override {
        // crc32_iscsi takes a non-const pointer, an int length (262,144 fits) and the running
        // value last, hence the casts.
        crc = crc32_iscsi(const_cast<uint8_t*>(p), static_cast<int>(n), crc);
    }
    void final() override { benchmark::DoNotOptimize(~crc); }
};
std::unique_ptr<Feeder> nettle(const nettle_hash* h) {
    // Never null: the nettle descriptors are linked in.
    return std::make_unique<NettleFeeder>(h);
}

void registerAll() {
    // One engine/NAME benchmark per type from htFirst to htLast inclusive; the loop runs over int
    // so it can step through the enum's values.
    for (int t = htFirst; t <= htLast; ++t) {
        const auto type = static_cast<THashType>(t);
        // RegisterBenchmark keeps its own copy of the name, so the temporary string may be
        // destroyed right after the call.
        benchmark::RegisterBenchmark(("engine/" + HashTypeToName(t)).c_str(), engineAlgorithm, type);
    }
    const THashTypes eight{htCRC32, htMD4, htMD5, htSHA1, htSHA256, htSHA512, htRIPEMD160, htED2K};
    // Every type outside the default set, formed by clearing the default mask's bits from the
    // all-types mask.
    const THashTypes sixteen(AllHashTypes().mask() & ~DefaultHashTypes().mask());
    // Two threading modes × four type sets give eight engine/list benchmarks, each timed by the
    // wall clock.
    for (const auto& [name, threading] : {std::pair{"1 thread", TDigestThreading::Serial},
                                          std::pair{"2 threads", TDigestThreading::Parallel}}) {
        for (const auto& [set, types] :
             {std::pair{"all ten", DefaultHashTypes()}, std::pair{"eight", eight},
              std::pair{"sixteen newer", sixteen}, std::pair{"all 26", AllHashTypes()}})
            benchmark::RegisterBenchmark((std::string("engine/list/") + set + "/" + name).c_str(), engineList,
                                         types, threading)
                ->UseRealTime();
    }

    // Each entry pairs a benchmark name with a factory that runs only inside runFeeder. Adding a
    // library means adding one line here.
    const struct {
        const char* name;
        std::function<std::unique_ptr<Feeder>()> make;
    } libraries[] = {
        {"lib/CRC32/zlib", [] { return std::make_unique<ZlibCrc>(); }},
        {"lib/CRC32/libdeflate", [] { return libdeflate(); }},
        {"lib/CRC32/libgcrypt", [] { return gcrypt(GCRY_MD_CRC32); }},
        {"lib/CRC32/librhash", [] { return rhashLib(RHASH_CRC32); }},
        {"lib/MD2/nettle", [] { return nettle(&nettle_md2); }},
        {"lib/MD2/Crypto++", [] { return cryptopp<CryptoPP::Weak::MD2>(); }},
        {"lib/MD4/nettle", [] { return nettle(&nettle_md4); }},
        {"lib/MD4/OpenSSL", [] { return openssl("MD4"); }},
        {"lib/MD4/libgcrypt", [] { return gcrypt(GCRY_MD_MD4); }},
        {"lib/MD4/Crypto++", [] { return cryptopp<CryptoPP::Weak::MD4>(); }},
        {"lib/MD4/librhash", [] { return rhashLib(RHASH_MD4); }},
        {"lib/MD5/OpenSSL", [] { return openssl("MD5"); }},
        {"lib/MD5/librhash", [] { return rhashLib(RHASH_MD5); }},
        {"lib/MD5/Crypto++", [] { return cryptopp<CryptoPP::Weak::MD5>(); }},
        {"lib/MD5/nettle", [] { return nettle(&nettle_md5); }},
        {"lib/MD5/libgcrypt", [] { return gcrypt(GCRY_MD_MD5); }},
        {"lib/SHA1/OpenSSL", [] { return openssl("SHA1"); }},
        {"lib/SHA1/Crypto++", [] { return cryptopp<CryptoPP::SHA1>(); }},
        {"lib/SHA1/libgcrypt", [] { return gcrypt(GCRY_MD_SHA1); }},
        {"lib/SHA256/OpenSSL", [] { return openssl("SHA256"); }},
        {"lib/SHA256/Crypto++", [] { return cryptopp<CryptoPP::SHA256>(); }},
        {"lib/SHA256/libgcrypt", [] { return gcrypt(GCRY_MD_SHA256); }},
        {"lib/SHA512/OpenSSL", [] { return openssl("SHA512"); }},
        {"lib/SHA512/libgcrypt", [] { return gcrypt(GCRY_MD_SHA512); }},
        {"lib/SHA512/Crypto++", [] { return cryptopp<CryptoPP::SHA512>(); }},
        {"lib/RipeMD128/Crypto++", [] { return cryptopp<CryptoPP::RIPEMD128>(); }},
        {"lib/RipeMD160/libgcrypt", [] { return gcrypt(GCRY_MD_RMD160); }},
        {"lib/RipeMD160/librhash", [] { return rhashLib(RHASH_RIPEMD160); }},
        {"lib/RipeMD160/OpenSSL", [] { return openssl("RIPEMD160"); }},
        {"lib/ED2K/librhash", [] { return rhashLib(RHASH_ED2K); }},

        {"lib/SHA224/OpenSSL", [] { return openssl("SHA224"); }},
        {"lib/SHA224/nettle", [] { return nettle(&nettle_sha224); }},
        {"lib/SHA224/libgcrypt", [] { return gcrypt(GCRY_MD_SHA224); }},
        {"lib/SHA224/Crypto++", [] { return cryptopp<CryptoPP::SHA224>(); }},
        {"lib/SHA224/librhash", [] { return rhashLib(RHASH_SHA224); }},
        {"lib/SHA384/OpenSSL", [] { return openssl("SHA384"); }},
        {"lib/SHA384/nettle", [] { return nettle(&nettle_sha384); }},
        {"lib/SHA384/libgcrypt", [] { return gcrypt(GCRY_MD_SHA384); }},
        {"lib/SHA384/Crypto++", [] { return cryptopp<CryptoPP::SHA384>(); }},
        {"lib/SHA384/librhash", [] { return rhashLib(RHASH_SHA384); }},
        {"lib/SHA512/256/OpenSSL", [] { return openssl("SHA512-256"); }},
        {"lib/SHA512/256/nettle", [] { return nettle(&nettle_sha512_256); }},
        {"lib/SHA512/256/libgcrypt", [] { return gcrypt(GCRY_MD_SHA512_256); }},
        {"lib/SHA3-224/OpenSSL", [] { return openssl("SHA3-224"); }},
        {"lib/SHA3-224/nettle", [] { return nettle(&nettle_sha3_224); }},
        {"lib/SHA3-224/libgcrypt", [] { return gcrypt(GCRY_MD_SHA3_224); }},
        {"lib/SHA3-224/Crypto++", [] { return cryptopp<CryptoPP::SHA3_224>(); }},
        {"lib/SHA3-224/librhash", [] { return rhashLib(RHASH_SHA3_224); }},
        {"lib/SHA3-256/OpenSSL", [] { return openssl("SHA3-256"); }},
        {"lib/SHA3-256/nettle", [] { return nettle(&nettle_sha3_256); }},
        {"lib/SHA3-256/libgcrypt", [] { return gcrypt(GCRY_MD_SHA3_256); }},
        {"lib/SHA3-256/Crypto++", [] { return cryptopp<CryptoPP::SHA3_256>(); }},
        {"lib/SHA3-256/librhash", [] { return rhashLib(RHASH_SHA3_256); }},
        {"lib/SHA3-384/OpenSSL", [] { return openssl("SHA3-384"); }},
        {"lib/SHA3-384/nettle", [] { return nettle(&nettle_sha3_384); }},
        {"lib/SHA3-384/libgcrypt", [] { return gcrypt(GCRY_MD_SHA3_384); }},
        {"lib/SHA3-384/Crypto++", [] { return cryptopp<CryptoPP::SHA3_384>(); }},
        {"lib/SHA3-384/librhash", [] { return rhashLib(RHASH_SHA3_384); }},
        {"lib/SHA3-512/OpenSSL", [] { return openssl("SHA3-512"); }},
        {"lib/SHA3-512/nettle", [] { return nettle(&nettle_sha3_512); }},
        {"lib/SHA3-512/libgcrypt", [] { return gcrypt(GCRY_MD_SHA3_512); }},
        {"lib/SHA3-512/Crypto++", [] { return cryptopp<CryptoPP::SHA3_512>(); }},
        {"lib/SHA3-512/librhash", [] { return rhashLib(RHASH_SHA3_512); }},
        {"lib/BLAKE2b-512/OpenSSL", [] { return openssl("BLAKE2B-512"); }},
        {"lib/BLAKE2b-512/libgcrypt", [] { return gcrypt(GCRY_MD_BLAKE2B_512); }},
        {"lib/BLAKE2b-512/libsodium", [] { return sodium(64); }},
        {"lib/BLAKE2b-512/Crypto++",
         [] { return std::make_unique<CryptoppBlake2Feeder<CryptoPP::BLAKE2b>>(64); }},
        {"lib/BLAKE2b-512/librhash", [] { return rhashLib(RHASH_BLAKE2B); }},
        {"lib/BLAKE2b-256/libgcrypt", [] { return gcrypt(GCRY_MD_BLAKE2B_256); }},
        {"lib/BLAKE2b-256/libsodium", [] { return sodium(32); }},
        {"lib/BLAKE2b-256/Crypto++",
         [] { return std::make_unique<CryptoppBlake2Feeder<CryptoPP::BLAKE2b>>(32); }},
        {"lib/BLAKE2s-256/OpenSSL", [] { return openssl("BLAKE2S-256"); }},
        {"lib/BLAKE2s-256/libgcrypt", [] { return gcrypt(GCRY_MD_BLAKE2S_256); }},
        {"lib/BLAKE2s-256/Crypto++",
         [] { return std::make_unique<CryptoppBlake2Feeder<CryptoPP::BLAKE2s>>(32); }},
        {"lib/BLAKE2s-256/librhash", [] { return rhashLib(RHASH_BLAKE2S); }},
        {"lib/BLAKE3/C-sources-librust-blake3-dev", [] { return std::make_unique<Blake3Feeder>(); }},
        {"lib/XXH32/libxxhash", [] { return std::make_unique<Xxh32Feeder>(); }},
        {"lib/XXH64/libxxhash", [] { return std::make_unique<Xxh64Feeder>(); }},
        {"lib/XXH3/libxxhash-plain", [] { return std::make_unique<Xxh3Feeder<false, false>>(); }},
        {"lib/XXH3/libxxhash-dispatch", [] { return std::make_unique<Xxh3Feeder<true, false>>(); }},
        {"lib/XXH128/libxxhash-plain", [] { return std::make_unique<Xxh3Feeder<false, true>>(); }},
        {"lib/XXH128/libxxhash-dispatch", [] { return std::make_unique<Xxh3Feeder<true, true>>(); }},
        {"lib/CRC32C/ISA-L", [] { return std::make_unique<IsalCrc32cFeeder>(); }},
        {"lib/CRC32C/Crypto++", [] { return cryptopp<CryptoPP::CRC32C>(); }},
        {"lib/CRC32C/librhash", [] { return rhashLib(RHASH_CRC32C); }},
    };
    // The factory is copied into the registered benchmark, so it outlives this local array.
    for (const auto& l : libraries)
        benchmark::RegisterBenchmark(l.name, runFeeder, l.make);
}

// A namespace-scope initializer, so every benchmark is registered during static initialization,
// before the runner parses its filters.
const bool registered = (registerAll(), true);

} // namespace
