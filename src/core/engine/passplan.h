#pragma once
// How the algorithms of one file share the cores: which of them are fed together in one pass
// over the data, which go first, and which pass a free core takes next.

#include <cstdint>
#include <span>
#include <vector>

#include "core/engine/digests.h"

namespace dorvane {

/// What reading a file once more costs the core that reads it, in the units of HashTypeCost
/// (seconds per GiB from the page cache, measured here). Every pass reads the data for itself
/// unless it finds the piece it needs still held from another pass.
constexpr double PassReadCost = 0.27;

/// One pass over a file's data: the algorithms fed together, piece by piece, on one core.
struct TPlannedPass {
    THashTypes Types;
    double Cost = 0;    ///< seconds per GiB on one core: its algorithms' costs and one reading of the data
    bool Early = false; ///< one of the file's quickest digests, which go first
};

/// The passes for a file hashed for types on cores (1 or 2) cores.
///
/// The algorithms are split over the cores so that the busiest core has the least to do, as the
/// one-pass split does. On a core that has time to spare beside the busiest one, its cheapest
/// algorithms each get a pass of their own, cheapest first, for as long as the extra readings
/// fit in that time: each such digest is there as soon as its own pass is over. The rest of a
/// core's algorithms are fed together in one pass, the data read once for all of them.
///
/// With quickFirst, the cheapest algorithms whose costs together come to at most 1% of the
/// busiest core's time per core (never the costliest algorithm) are the early passes, spread over
/// the cores: they are taken before anything else of the file (but a pass that alone has more
/// than a core's even share of the work, which starts at once beside them), so that the quick
/// digests are there at once and the slowest one starts at most that much later. A file without
/// types gets one pass that only reads it.
std::vector<TPlannedPass> PlanPasses(THashTypes types, int cores, bool quickFirst);

/// Where a pass of a file stands, as PickPass weighs it.
struct TPassStanding {
    double Left = 0;      ///< its cost times the part of the file it has still to read
    bool Early = false;   ///< TPlannedPass::Early
    bool Waiting = false; ///< neither being fed nor over
};

/// The pass a free core takes next among those of one file: the costliest when it alone has
/// more left than an even share of the file's work over the cores (it decides when the file is
/// done, so it never waits, not even for the quick digests); else an early one, cheapest first;
/// else the cheapest, whose digests then come soonest. -1 when none is waiting.
int PickPass(std::span<const TPassStanding> passes, int cores);

/// The subset of items (at most 32) that splits their costs best over two sides: the one that
/// makes the larger side cheapest, where the rest's side also costs restExtra. Never empty when
/// there are items; the costs are weighed in units of a 4096th of the whole.
uint32_t SplitByCost(std::span<const double> costs, double restExtra);

} // namespace dorvane
