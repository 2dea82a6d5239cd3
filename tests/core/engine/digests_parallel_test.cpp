// The one-pass list with its work split across two threads: the same digests
// as one thread, a second thread only where it pays, the caller's buffer free
// once Update returns, and failures on either thread brought back to the caller.

#include "core/engine/digests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <new>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/engine/hashrecords.h"

using namespace dorvane;

namespace {

std::vector<uint8_t> randomBytes(size_t size, uint32_t seed) {
    std::mt19937 gen(seed);
    std::vector<uint8_t> bytes(size);
    for (uint8_t& b : bytes)
        b = static_cast<uint8_t>(gen());
    return bytes;
}

// Hashes data as the worker does: every piece is copied into one buffer,
// which is scribbled over as soon as Update returns. Piece sizes repeat in
// turn; a zero gives an empty update.
THashList hashItem(TDigestAlgorithmList& list, THashTypes types, const std::vector<uint8_t>& data,
                   const std::vector<size_t>& pieces) {
    list.Init(types);
    std::vector<uint8_t> buffer(std::max(*std::max_element(pieces.begin(), pieces.end()), size_t{1}));
    size_t done = 0;
    for (size_t i = 0; done < data.size(); ++i) {
        const size_t n = std::min(pieces[i % pieces.size()], data.size() - done);
        std::memcpy(buffer.data(), data.data() + done, n);
        list.Update(buffer.data(), n);
        std::fill(buffer.begin(), buffer.end(), uint8_t{0xA5});
        done += n;
    }
    list.Final();
    THashList results;
    list.GetResults(results);
    return results;
}

// Stands in for an algorithm to see which thread feeds it, whether the piece
// is still intact at the end of its update (the sum of each piece's bytes),
// and to fail on request.
class TProbe final : public TDigestAlgorithm {
public:
    explicit TProbe(THashType type) { HashType = type; }
    std::string DigestHex() const override { return "probe"; }
    void Update(const uint8_t* buffer, size_t count) override {
        // Being slow widens the window in which a list that returned early
        // would let the caller overwrite the piece under us.
        if (Slow)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        Threads.push_back(std::this_thread::get_id());
        uint64_t sum = 0;
        for (size_t i = 0; i < count; ++i)
            sum += buffer[i];
        Sums.push_back(sum);
        if (Fail)
            Fail(*this);
        ++Completed;
    }
    const char* ClassName() const override { return "TProbe"; }

    bool Slow = false;
    void (*Fail)(const TProbe&) = nullptr;
    std::vector<std::thread::id> Threads;
    std::vector<uint64_t> Sums;
    std::atomic<int> Completed = 0; // read by the test while the helper may feed the probe
};

// Fills the list's slots of types with probes and returns them (the list owns them).
std::vector<TProbe*> probe(TDigestAlgorithmList& list, THashTypes types) {
    std::vector<TProbe*> probes;
    for (int t = htFirst; t <= htLast; ++t) {
        if (!types.contains(static_cast<THashType>(t)))
            continue;
        auto p = std::make_unique<TProbe>(static_cast<THashType>(t));
        probes.push_back(p.get());
        list.ReplaceItem(std::move(p));
    }
    return probes;
}

// The threads that fed the probes, besides the caller's.
std::set<std::thread::id> otherThreads(const std::vector<TProbe*>& probes) {
    std::set<std::thread::id> ids;
    for (const TProbe* p : probes)
        for (std::thread::id id : p->Threads)
            if (id != std::this_thread::get_id())
                ids.insert(id);
    return ids;
}

THashTypes firstTypes(int count, int offset) {
    THashTypes types;
    for (int i = 0; i < count; ++i)
        types.include(static_cast<THashType>(htFirst + (offset + i) % htLast));
    return types;
}

} // namespace

// Every selection size, with pieces below and above the size at which the
// second thread comes in, through one list kept across items and selections.
TEST(ParallelDigests, EverySelectionSizeMatchesTheSerialPass) {
    const std::vector<uint8_t> data = randomBytes(300007, 5);
    std::vector<THashTypes> selections;
    for (int count = 1; count <= htLast; ++count)
        selections.push_back(firstTypes(count, count * 3));
    selections.push_back({htCRC32, htMD4, htMD5, htSHA1, htSHA256, htSHA512, htRIPEMD160, htED2K});
    selections.push_back({htMD2, htSHA1});
    const std::vector<std::vector<size_t>> plans = {
        {262144},                 // the worker's buffer, then the rest
        {65536, 0, 1, 65535, 99}, // just at and just under the second thread's threshold
        {data.size()},            // one piece, as text hashing does
    };

    TDigestAlgorithmList serial;
    serial.SetThreading(TDigestThreading::Serial);
    TDigestAlgorithmList parallel;
    parallel.SetThreading(TDigestThreading::Parallel);
    TDigestAlgorithmList automatic;
    for (THashTypes types : selections) {
        const THashList expected = hashItem(serial, types, data, {data.size()});
        ASSERT_EQ(expected.Types(), types);
        for (size_t plan = 0; plan < plans.size(); ++plan) {
            SCOPED_TRACE(HashTypesToText(types) + ", plan " + std::to_string(plan));
            for (TDigestAlgorithmList* list : {&parallel, &automatic}) {
                const THashList results = hashItem(*list, types, data, plans[plan]);
                EXPECT_EQ(results.Types(), types);
                for (int t = htFirst; t <= htLast; ++t)
                    EXPECT_EQ(results.GetValue(t), expected.GetValue(t)) << HashTypeToName(t);
            }
        }
    }
}

TEST(ParallelDigests, SecondThreadOnlyWhereItPays) {
    const bool manyCores = std::thread::hardware_concurrency() >= 2;
    const THashTypes two{htCRC32, htSHA1};
    const struct {
        TDigestThreading threading;
        THashTypes types;
        size_t piece;
        bool split;
    } cases[] = {
        {TDigestThreading::Automatic, two, 262144, manyCores},
        {TDigestThreading::Automatic, two, 65536, manyCores},
        {TDigestThreading::Automatic, two, 65535, false},
        {TDigestThreading::Automatic, two, 100, false},
        // One algorithm alone computes on the second thread while the caller reads.
        {TDigestThreading::Automatic, THashTypes{htSHA1}, 262144, manyCores},
        {TDigestThreading::Automatic, THashTypes{htSHA1}, 100, false},
        {TDigestThreading::Serial, two, 262144, false},
        {TDigestThreading::Serial, DefaultHashTypes(), 262144, false},
        {TDigestThreading::Parallel, two, 1, true},
        {TDigestThreading::Parallel, DefaultHashTypes(), 262144, true},
        {TDigestThreading::Parallel, THashTypes{htSHA1}, 262144, true},
    };
    const std::vector<uint8_t> data = randomBytes(262144, 9);
    for (const auto& c : cases) {
        SCOPED_TRACE(HashTypesToText(c.types) + ", piece " + std::to_string(c.piece) + ", mode " +
                     std::to_string(static_cast<int>(c.threading)));
        TDigestAlgorithmList list;
        list.SetThreading(c.threading);
        const std::vector<TProbe*> probes = probe(list, c.types);
        list.Init(c.types);
        for (int i = 0; i < 3; ++i)
            list.Update(data.data(), c.piece);
        list.Final();
        EXPECT_EQ(otherThreads(probes).size(), c.split ? 1u : 0u);
        // An algorithm alone starts on the caller's thread: a file of one
        // piece is done soonest there. Otherwise the split is fixed for the
        // item: an algorithm stays on its thread.
        const bool aloneFirst = c.threading == TDigestThreading::Automatic && HashTypeCount(c.types) == 1;
        for (const TProbe* p : probes) {
            ASSERT_EQ(p->Threads.size(), 3u) << HashTypeToName(p->HashType);
            const auto fixedFrom = p->Threads.begin() + (aloneFirst ? 1 : 0);
            EXPECT_EQ(std::count(fixedFrom, p->Threads.end(), p->Threads.back()),
                      p->Threads.end() - fixedFrom);
            if (aloneFirst) {
                EXPECT_EQ(p->Threads.front(), std::this_thread::get_id());
            }
        }
        if (c.split && HashTypeCount(c.types) >= 2) {
            EXPECT_TRUE(std::any_of(probes.begin(), probes.end(), [](const TProbe* p) {
                return p->Threads.front() == std::this_thread::get_id();
            })) << "the caller's thread takes a share too";
        }
    }
}

// The split follows each algorithm's cost, not their number. The caller also
// reads the pieces (CallerReadCost) and, when the helper has a share, copies
// them (PieceCopyCost): the longer of the two sides is no longer than in the
// best split there is, found here by trying them all, the one with no share
// for the helper among them.
TEST(ParallelDigests, SharesAreBalancedByCost) {
    const THashTypes eight{htCRC32, htMD4, htMD5, htSHA1, htSHA256, htSHA512, htRIPEMD160, htED2K};
    const THashTypes newer(AllHashTypes().mask() & ~DefaultHashTypes().mask());
    const double read = TDigestAlgorithmList::CallerReadCost;
    const double copy = TDigestAlgorithmList::PieceCopyCost;
    const auto longerSide = [&](double helper, double total) {
        return helper > 0 ? std::max(helper, total - helper + read + copy) : total + read;
    };
    const std::vector<uint8_t> data = randomBytes(1024, 2);
    const struct {
        THashTypes types;
        bool split;
    } cases[] = {
        {DefaultHashTypes(), true},
        {eight, true},
        {newer, true},
        {AllHashTypes(), true},
        {THashTypes{htMD2, htXXH3}, true},
        {THashTypes{htSHA3_512, htBLAKE3, htXXH128, htCRC32C}, true},
        {THashTypes{htBLAKE3}, true}, // computes while the caller reads
        {THashTypes{htXXH3, htCRC32C}, true},
        {THashTypes{htCRC32C}, false}, // costs less than its copy
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(HashTypesToText(c.types));
        TDigestAlgorithmList list;
        list.SetThreading(TDigestThreading::Parallel);
        const std::vector<TProbe*> probes = probe(list, c.types);
        list.Init(c.types);
        list.Update(data.data(), data.size());
        list.Final();

        double total = 0;
        double onHelper = 0;
        std::vector<double> costs;
        for (const TProbe* p : probes) {
            costs.push_back(HashTypeCost(p->HashType));
            total += costs.back();
            if (p->Threads.front() != std::this_thread::get_id())
                onHelper += costs.back();
        }
        // The best split: by brute force over every share for the helper; with
        // MD2, which outweighs all the others and the reading together, MD2 alone.
        double best = total + read;
        if (c.types.contains(htMD2)) {
            best = HashTypeCost(htMD2);
        } else {
            ASSERT_LE(costs.size(), 16u);
            for (uint32_t mask = 0; mask < (1u << costs.size()); ++mask) {
                double helper = 0;
                for (size_t i = 0; i < costs.size(); ++i)
                    if (mask & (1u << i))
                        helper += costs[i];
                best = std::min(best, longerSide(helper, total));
            }
        }
        // Costs are rounded to a 4096th of the whole before the split is chosen.
        EXPECT_LE(longerSide(onHelper, total),
                  best + (total + read + copy) * static_cast<double>(costs.size() + 2) / 4096.0);
        EXPECT_EQ(otherThreads(probes).size(), c.split ? 1u : 0u);
    }
}

// The caller reuses the buffer as soon as Update returns: the helper's share
// reads a copy, and is through with a piece by the next Update, whichever
// share each algorithm is in. Slow probes widen the window in which a list
// that left the helper on the caller's buffer would be caught.
TEST(ParallelDigests, TheCallersBufferIsFreeWhenUpdateReturns) {
    const THashTypes types{htMD4, htSHA1, htSHA256, htED2K};
    TDigestAlgorithmList list;
    list.SetThreading(TDigestThreading::Parallel);
    const std::vector<TProbe*> probes = probe(list, types);
    for (TProbe* p : probes)
        p->Slow = true;
    list.Init(types);

    const size_t pieces = 4;
    const std::vector<uint8_t> data = randomBytes(pieces * 4096, 4);
    std::vector<uint8_t> buffer(4096);
    std::vector<uint64_t> sums;
    for (size_t piece = 0; piece < pieces; ++piece) {
        std::memcpy(buffer.data(), data.data() + piece * buffer.size(), buffer.size());
        uint64_t sum = 0;
        for (uint8_t b : buffer)
            sum += b;
        sums.push_back(sum);
        list.Update(buffer.data(), buffer.size());
        std::fill(buffer.begin(), buffer.end(), uint8_t{0});
        for (const TProbe* p : probes) {
            EXPECT_GE(p->Completed, static_cast<int>(piece)) << HashTypeToName(p->HashType);
            EXPECT_LE(p->Completed, static_cast<int>(piece + 1)) << HashTypeToName(p->HashType);
        }
    }
    list.Final();
    for (const TProbe* p : probes) {
        EXPECT_EQ(p->Completed, static_cast<int>(pieces)) << HashTypeToName(p->HashType);
        EXPECT_EQ(p->Sums, sums) << HashTypeToName(p->HashType);
    }
    EXPECT_EQ(otherThreads(probes).size(), 1u);
}

// An item given up half way (a skipped file: no Final) leaves nothing behind
// for the next one: neither a piece still on the helper nor its failure.
TEST(ParallelDigests, AnItemGivenUpHalfWayLeavesNothingBehind) {
    const THashTypes types{htMD5, htSHA512, htBLAKE3};
    const std::vector<uint8_t> data = randomBytes(300000, 8);
    TDigestAlgorithmList serial;
    serial.SetThreading(TDigestThreading::Serial);
    const THashList expected = hashItem(serial, types, data, {data.size()});

    TDigestAlgorithmList list;
    list.SetThreading(TDigestThreading::Parallel);
    list.Init(types);
    list.Update(data.data(), 200000); // given up: no Final
    THashList results = hashItem(list, types, data, {65536});
    for (THashType t : {htMD5, htSHA512, htBLAKE3})
        EXPECT_EQ(results.GetValue(t), expected.GetValue(t)) << HashTypeToName(t);

    // A failure on the helper's side of an item given up is that item's: the
    // next item starts clean.
    static std::thread::id caller;
    caller = std::this_thread::get_id();
    const std::vector<TProbe*> probes = probe(list, types);
    for (TProbe* p : probes)
        p->Fail = [](const TProbe&) {
            if (std::this_thread::get_id() != caller)
                throw EDigestError("failed on the helper");
        };
    list.Init(types);
    EXPECT_NO_THROW(list.Update(data.data(), data.size()));
    for (TProbe* p : probes)
        p->Fail = nullptr;
    EXPECT_NO_THROW(results = hashItem(list, types, data, {65536}));
    EXPECT_EQ(results.Types(), types);
    EXPECT_EQ(otherThreads(probes).size(), 1u);
}

TEST(ParallelDigests, FailuresOnEitherThreadReachTheCaller) {
    struct Failure : std::runtime_error {
        using std::runtime_error::runtime_error;
    };
    const auto failWithDigestError = [](const TProbe& p) {
        throw EDigestError("failed " + HashTypeToName(p.HashType));
    };
    const auto failWithOtherError = [](const TProbe& p) {
        throw Failure("other " + HashTypeToName(p.HashType));
    };
    using TFail = void (*)(const TProbe&);

    // Two algorithms: one is fed on each thread, so failing each in turn
    // covers both sides.
    const THashTypes types{htMD5, htSHA512};
    const struct {
        TFail md5;
        TFail sha512;
        std::string expected; // what() of the exception the caller sees
    } cases[] = {
        {failWithDigestError, nullptr, "failed MD5"},
        {nullptr, failWithDigestError, "failed SHA512"},
        {failWithOtherError, nullptr, "other MD5"},
        {nullptr, failWithOtherError, "other SHA512"},
        // Both fail: the lower ordinal wins, as in a pass on one thread.
        {failWithDigestError, failWithOtherError, "failed MD5"},
        {failWithOtherError, failWithDigestError, "other MD5"},
    };
    const std::vector<uint8_t> data = randomBytes(70000, 6);

    TDigestAlgorithmList list;
    list.SetThreading(TDigestThreading::Parallel);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        const std::vector<TProbe*> probes = probe(list, types);
        ASSERT_EQ(probes.size(), 2u);
        probes[0]->Fail = c.md5;
        probes[1]->Fail = c.sha512;
        list.Init(types);

        // The failure comes back from Update, or for the helper's share from
        // Final at the latest.
        std::string caught;
        bool sameClass = false;
        try {
            list.Update(data.data(), data.size());
            list.Final();
        } catch (const EDigestError& e) {
            caught = e.what();
            sameClass = caught.rfind("failed", 0) == 0;
        } catch (const Failure& e) {
            caught = e.what();
            sameClass = caught.rfind("other", 0) == 0;
        }
        EXPECT_EQ(caught, c.expected);
        EXPECT_TRUE(sameClass) << "the exception keeps its class";
        EXPECT_EQ(otherThreads(probes).size(), 1u);
        // Both were fed the piece to their end before the failure came back.
        for (const TProbe* p : probes)
            EXPECT_EQ(p->Threads.size(), 1u) << HashTypeToName(p->HashType);
    }

    // The helper thread keeps serving the list after failures.
    list.ReplaceItem(TDigestAlgorithm::CreateByType(htMD5));
    list.ReplaceItem(TDigestAlgorithm::CreateByType(htSHA512));
    TDigestAlgorithmList serial;
    serial.SetThreading(TDigestThreading::Serial);
    const THashList expected = hashItem(serial, types, data, {data.size()});
    const THashList results = hashItem(list, types, data, {65536});
    EXPECT_EQ(results.GetValue(htMD5), expected.GetValue(htMD5));
    EXPECT_EQ(results.GetValue(htSHA512), expected.GetValue(htSHA512));
}

TEST(ParallelDigests, ReplaceItemRejectsWhatFitsNoSlot) {
    TDigestAlgorithmList list;
    EXPECT_THROW(list.ReplaceItem(nullptr), EDigestError);
    for (THashType type : {htNone, static_cast<THashType>(htLast + 1)})
        EXPECT_THROW(list.ReplaceItem(std::make_unique<TProbe>(type)), EDigestError) << type;
    EXPECT_STREQ(list.Item(htMD5).ClassName(), "TDigestMD5");
}
