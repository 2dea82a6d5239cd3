// The passes of one file over the cores, and the next pass a free core takes.

#include "core/engine/passplan.h"

#include <algorithm>
#include <array>
#include <limits>
#include <numeric>

namespace dorvane {

namespace {

// The costs are rounded to units of this part of their sum (with the extra on
// the rest's side), which bounds the work of finding the best split and the
// table it needs, whatever the items.
constexpr int kCostUnits = 4096;
constexpr int kMostItems = 32;

// The quick digests that go first may delay the file's slowest by at most
// this part of the busiest core's time.
constexpr double kEarlyShare = 0.01;

struct TLane {
    THashType Type;
    double Cost;
};

double sumOf(const std::vector<TLane>& lanes) {
    double sum = 0;
    for (const TLane& lane : lanes)
        sum += lane.Cost;
    return sum;
}

THashTypes typesOf(const std::vector<TLane>& lanes) {
    THashTypes types;
    for (const TLane& lane : lanes)
        types.include(lane.Type);
    return types;
}

// The lanes split over two cores, the busier first; each side pays one reading.
std::array<std::vector<TLane>, 2> splitLanes(const std::vector<TLane>& lanes) {
    std::array<std::vector<TLane>, 2> sides;
    if (lanes.size() < 2) {
        sides[0] = lanes;
        return sides;
    }
    std::vector<double> costs;
    for (const TLane& lane : lanes)
        costs.push_back(lane.Cost);
    const uint32_t mask = SplitByCost(costs, 0);
    for (size_t i = 0; i < lanes.size(); ++i)
        sides[(mask >> i) & 1u ? 0 : 1].push_back(lanes[i]);
    if (sumOf(sides[0]) < sumOf(sides[1]))
        std::swap(sides[0], sides[1]);
    return sides;
}

// One core's lanes (cheapest first) as passes: while the core has time to
// spare beside the busiest (busiest, a time with its reading), its cheapest
// lanes get passes of their own; the rest share one.
void addCorePasses(const std::vector<TLane>& lanes, double busiest, std::vector<TPlannedPass>& passes) {
    if (lanes.empty())
        return;
    const double own = sumOf(lanes);
    size_t alone = 0;
    // Each lane taken out costs one more reading (the last one left has a pass of its own anyway).
    while (alone + 1 < lanes.size() && own + static_cast<double>(alone + 2) * PassReadCost <= busiest)
        ++alone;
    for (size_t i = 0; i < alone; ++i)
        passes.push_back(TPlannedPass{THashTypes{lanes[i].Type}, lanes[i].Cost + PassReadCost, false});
    if (alone < lanes.size()) {
        const std::vector<TLane> rest(lanes.begin() + static_cast<std::ptrdiff_t>(alone), lanes.end());
        passes.push_back(TPlannedPass{typesOf(rest), sumOf(rest) + PassReadCost, false});
    }
}

} // namespace

uint32_t SplitByCost(std::span<const double> costs, double restExtra) {
    const size_t n = std::min(costs.size(), static_cast<size_t>(kMostItems));
    if (n == 0)
        return 0;
    const double total = std::accumulate(costs.begin(), costs.begin() + static_cast<std::ptrdiff_t>(n), 0.0);
    if (total + restExtra <= 0)
        return 1;
    const double unit = (total + restExtra) / kCostUnits;
    std::array<int, kMostItems> units{};
    int totalUnits = 0;
    for (size_t i = 0; i < n; ++i) {
        units[i] = static_cast<int>(costs[i] / unit + 0.5);
        totalUnits += units[i];
    }
    const int extraUnits = static_cast<int>(restExtra / unit + 0.5);
    // reach[s]: the first subset found whose units add up to s, or kUnreached;
    // the sums reachable are found one item at a time.
    constexpr uint32_t kUnreached = ~0u;
    std::array<uint32_t, kCostUnits + kMostItems + 1> reach;
    reach.fill(kUnreached);
    reach[0] = 0;
    for (size_t i = 0; i < n; ++i)
        for (int sum = totalUnits; sum >= units[i]; --sum)
            if (reach[static_cast<size_t>(sum)] == kUnreached &&
                reach[static_cast<size_t>(sum - units[i])] != kUnreached)
                reach[static_cast<size_t>(sum)] = reach[static_cast<size_t>(sum - units[i])] | (1u << i);
    uint32_t best = 1; // items too cheap to weigh: the first alone
    int bestLonger = std::numeric_limits<int>::max();
    for (int sum = 1; sum <= totalUnits; ++sum) {
        if (reach[static_cast<size_t>(sum)] == kUnreached)
            continue;
        const int longer = std::max(sum, totalUnits - sum + extraUnits);
        if (longer < bestLonger) {
            bestLonger = longer;
            best = reach[static_cast<size_t>(sum)];
        }
    }
    return best;
}

std::vector<TPlannedPass> PlanPasses(THashTypes types, int cores, bool quickFirst) {
    std::vector<TLane> lanes;
    for (int t = htFirst; t <= htLast; ++t)
        if (types.contains(static_cast<THashType>(t)))
            lanes.push_back(TLane{static_cast<THashType>(t), HashTypeCost(t)});
    if (lanes.empty())
        return {TPlannedPass{THashTypes{}, PassReadCost, false}};
    // Cheapest first; among equals the lower ordinal.
    std::stable_sort(lanes.begin(), lanes.end(),
                     [](const TLane& a, const TLane& b) { return a.Cost < b.Cost; });
    cores = std::clamp(cores, 1, 2);

    std::vector<TPlannedPass> passes;
    std::vector<TLane> rest = lanes;
    if (quickFirst && lanes.size() >= 2) {
        // The busiest core's time if nothing went first.
        const double busiest =
            cores == 1 ? sumOf(lanes) + PassReadCost : sumOf(splitLanes(lanes)[0]) + PassReadCost;
        const double budget = kEarlyShare * busiest * cores;
        std::vector<TLane> early;
        double spent = 0;
        for (size_t i = 0; i + 1 < lanes.size() && spent + lanes[i].Cost <= budget; ++i) {
            spent += lanes[i].Cost;
            early.push_back(lanes[i]);
        }
        rest.erase(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(early.size()));
        const std::array<std::vector<TLane>, 2> sides =
            cores == 1 ? std::array<std::vector<TLane>, 2>{early, {}} : splitLanes(early);
        for (const std::vector<TLane>& side : sides)
            if (!side.empty())
                passes.push_back(TPlannedPass{typesOf(side), sumOf(side) + PassReadCost, true});
    }
    if (cores == 1) {
        passes.push_back(TPlannedPass{typesOf(rest), sumOf(rest) + PassReadCost, false});
        return passes;
    }
    std::array<std::vector<TLane>, 2> sides = splitLanes(rest);
    const double busiest = sumOf(sides[0]) + PassReadCost;
    for (std::vector<TLane>& side : sides) {
        std::stable_sort(side.begin(), side.end(),
                         [](const TLane& a, const TLane& b) { return a.Cost < b.Cost; });
        addCorePasses(side, busiest, passes);
    }
    return passes;
}

int PickPass(std::span<const TPassStanding> passes, int cores) {
    int early = -1, cheapest = -1, costliest = -1;
    double left = 0;
    for (size_t i = 0; i < passes.size(); ++i) {
        const TPassStanding& p = passes[i];
        left += p.Left;
        if (!p.Waiting)
            continue;
        const int index = static_cast<int>(i);
        if (p.Early && (early < 0 || p.Left < passes[static_cast<size_t>(early)].Left))
            early = index;
        if (cheapest < 0 || p.Left < passes[static_cast<size_t>(cheapest)].Left)
            cheapest = index;
        if (costliest < 0 || p.Left > passes[static_cast<size_t>(costliest)].Left)
            costliest = index;
    }
    // The pass that decides when the file is done starts at once, on a core of
    // its own; the quick digests go first on the others.
    if (costliest >= 0 && passes[static_cast<size_t>(costliest)].Left * std::max(cores, 1) >= left)
        return costliest;
    if (early >= 0)
        return early;
    return cheapest;
}

} // namespace dorvane
