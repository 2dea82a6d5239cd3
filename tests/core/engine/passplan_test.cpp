/*
 * Tests how PlanPasses splits a set of hash types into passes and how PickPass chooses the next
 * pass to start. DigestTimes is a small simulator. It replays a plan on a given number of cores,
 * asking PickPass which pass the earliest-free core should take, and turns the resulting start
 * times into the moment each type's digest is ready. The tests check that every requested type
 * lands in exactly one pass, that MD2 gets a pass of its own with the quick passes running beside
 * it, and that PickPass follows its order rules case by case.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/engine/passplan.h"

using namespace dorvane;

namespace {

// The ten types named in the text, parsed from their comma-separated names; each call parses
// afresh.
THashTypes Ten() {
    return HashTypesFromText("CRC32,MD2,MD4,MD5,SHA1,SHA256,SHA512,RipeMD128,RipeMD160,ED2K");
}

// When each type's digest is ready, in seconds per GiB, with the passes of
// plan taken by cores free cores as PickPass picks them: each pass runs on
// its core from when it is taken for its whole cost.
std::map<THashType, double> DigestTimes(const std::vector<TPlannedPass>& plan, int cores,
                                        std::vector<double>* starts = nullptr) {
    // -1 marks a pass not yet started; once taken it holds its start time, so start[i] < 0 is also
    // what tells PickPass the pass still waits.
    std::vector<double> start(plan.size(), -1);
    // The time at which each core is next free; every core starts idle at zero.
    std::vector<double> coreFree(static_cast<size_t>(cores), 0);
    for (;;) {
        // The core that frees up first takes the next pass, so passes are handed out in time
        // order.
        const auto core = std::min_element(coreFree.begin(), coreFree.end());
        const double now = *core;
        std::vector<TPassStanding> standing;
        for (size_t i = 0; i < plan.size(); ++i) {
            // Work left at time now is the whole cost for a waiting pass, else what remains of its
            // run, floored at zero: a pass of cost 4 started at 1 has 2 left at now 3 and 0 at now
            // 6.
            const double left = start[i] < 0 ? plan[i].Cost : std::max(0.0, start[i] + plan[i].Cost - now);
            standing.push_back(TPassStanding{left, plan[i].Early, start[i] < 0});
        }
        // A negative result means no pass waits any more, which ends the simulation.
        const int picked = PickPass(standing, cores);
        if (picked < 0)
            break;
        // The chosen core is busy from now for the pass's full cost.
        start[static_cast<size_t>(picked)] = now;
        *core = now + plan[static_cast<size_t>(picked)].Cost;
    }
    std::map<THashType, double> ready;
    // A type's digest is ready when the pass holding it ends; a type in two passes would take the
    // later pass in plan order, which the first test rules out.
    for (size_t i = 0; i < plan.size(); ++i)
        for (int t = htFirst; t <= htLast; ++t)
            if (plan[i].Types.contains(static_cast<THashType>(t)))
                ready[static_cast<THashType>(t)] = start[i] + plan[i].Cost;
    if (starts)
        *starts = start;
    return ready;
}

// The type must belong to some pass of plan; the first pass holding it is returned.
const TPlannedPass& PassOf(const std::vector<TPlannedPass>& plan, THashType type) {
    return *std::find_if(plan.begin(), plan.end(),
                         [&](const TPlannedPass& pass) { return pass.Types.contains(type); });
}

} // namespace

TEST(PassPlan, EveryTypeIsInExactlyOnePass) {
    for (const THashTypes types : {Ten(), THashTypes{htSHA256}, AllHashTypes(),
                                   HashTypesFromText("CRC32,MD4,MD5,SHA1,SHA256,SHA512,RipeMD160,ED2K")}) {
        for (const int cores : {1, 2}) {
            SCOPED_TRACE(HashTypesToText(types) + " on " + std::to_string(cores));
            // Union of the masks seen so far; any overlap with the next pass means a type sits in
            // two passes.
            uint64_t seen = 0;
            for (const TPlannedPass& pass : PlanPasses(types, cores, true)) {
                EXPECT_EQ(seen & pass.Types.mask(), 0u);
                seen |= pass.Types.mask();
                EXPECT_GT(pass.Cost, 0);
            }
            // The union must equal the request: no type dropped and none added.
            EXPECT_EQ(seen, types.mask());
        }
    }
    // Nothing to compute: one pass that reads the file.
    const std::vector<TPlannedPass> none = PlanPasses(THashTypes{}, 2, true);
    // Even an empty request yields one pass, with an empty mask.
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0].Types.mask(), 0u);
}

TEST(PassPlan, WithEveryClassicTypeTheSlowestStartsAtOnceAndTheQuickOnesBesideIt) {
    const std::vector<TPlannedPass> plan = PlanPasses(Ten(), 2, true);
    const TPlannedPass& md2 = PassOf(plan, htMD2);
    // MD2 alone in its pass lets it start at once without carrying other types.
    EXPECT_EQ(md2.Types.mask(), THashTypes{htMD2}.mask()) << "MD2 shares its pass";
    EXPECT_TRUE(PassOf(plan, htSHA256).Early);
    EXPECT_TRUE(PassOf(plan, htCRC32).Early);

    std::vector<double> starts;
    const std::map<THashType, double> ready = DigestTimes(plan, 2, &starts);
    // MD2 decides when the file is done: it never waits for the quick ones.
    EXPECT_DOUBLE_EQ(ready.at(htMD2), md2.Cost);
    // SHA256 is there after its own pass, which starts at once on the other core.
    EXPECT_DOUBLE_EQ(ready.at(htSHA256), PassOf(plan, htSHA256).Cost);
    // No classic type may be ready later than MD2, so the slow pass alone bounds the file's time.
    for (int t = htFirst; t <= htClassicLast; ++t)
        EXPECT_LE(ready.at(static_cast<THashType>(t)), md2.Cost) << HashTypeToName(t);
}

TEST(PassPlan, PickPassOrder) {
    struct TCase {
        const char* name;
        std::vector<TPassStanding> passes;
        int cores;
        int expected;
    };
    const std::vector<TCase> cases = {
        {"a pass with more than a core's share goes before the quick ones",
         {{1, true, true}, {2, true, true}, {100, false, true}, {5, false, true}},
         2,
         2},
        {"without one, the cheapest quick one",
         {{5, false, true}, {2, true, true}, {1, true, true}, {4, false, true}},
         2,
         2},
        {"the big one already running: the quick ones",
         {{1, true, true}, {100, false, false}, {5, false, true}},
         2,
         0},
        {"no quick one waiting: the cheapest",
         {{3, false, true}, {1, true, false}, {2, false, true}, {4, false, true}},
         2,
         2},
        {"on one core the quick ones first", {{3, false, true}, {1, true, true}}, 1, 1},
        {"on one core the last one left", {{3, false, true}, {0, true, false}}, 1, 0},
        {"nothing waiting", {{1, true, false}, {0, false, false}}, 2, -1},
        {"no passes", {}, 2, -1},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(PickPass(c.passes, c.cores), c.expected) << c.name;
}
