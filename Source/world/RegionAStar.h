#pragma once

#include "core/IntrusiveList.h"
#include "world/PathLeg.h"
#include "world/RouteSearch.h"

namespace Vantorin {

class Region;

// Routes over regions for bots (the neighbour links: every other region, by
// the gap between the planets' rims, none farther than kNeighbourReach) and
// for trains (the pathway links, whatever their length). A route is the
// cheapest one by the sum of its links' keys, found by A* (SearchRoute) with
// an estimate that never overestimates:
// - over pathways, the distance between the centres in x and y;
// - over neighbours, the rim gap bound of RouteEstimate::RimGap, with the
//   smallest gap and the largest radius of the current world registry's
//   links (none when the registry does not list the start).
// A search keeps at most `poolNodes` search nodes (the start needs none) and
// fails when it needs one more: searches run inside a frame, so their cost is
// bounded.
class RegionAStar {
public:
    static constexpr int kPoolNodes = 250;
    static constexpr float kNeighbourReach = 600.0f;

    // Puts the route's legs, from `start` to `goal`, in front of whatever
    // `path` holds, and returns true; with `start` equal to `goal`, returns
    // true and adds nothing. Without a route (or a pool node short), returns
    // false and leaves `path` as it was. `stats`, when given, receives the
    // search's figures.
    static bool FindPath(Region* start, IntrusiveList<PathLeg>& path, Region* goal,
                         bool usePathways, int poolNodes = kPoolNodes, RouteStats* stats = nullptr);

    // The rules FindPath searches by from `start`.
    static RouteRules RulesFrom(const Region* start, bool usePathways, int poolNodes = kPoolNodes);
};

}  // namespace Vantorin
