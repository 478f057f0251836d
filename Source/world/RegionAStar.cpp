#include "world/RegionAStar.h"

#include <vector>

#include "core/Assert.h"
#include "world/RegionGraph.h"
#include "world/WorldRegistry.h"

namespace Vantorin {

RouteRules RegionAStar::RulesFrom(const Region* start, bool usePathways, int poolNodes) {
    RouteRules rules;
    rules.poolNodes = poolNodes;
    if (usePathways) {
        rules.estimate = RouteEstimate::CentreDistance();
        return rules;
    }
    rules.reach = kNeighbourReach;
    // The registry's bounds hold for the links of the regions it lists;
    // elsewhere the search goes without an estimate.
    const WorldRegistry* world = WorldRegistry::Current();
    if (world != nullptr && world->ListsRegion(start))
        rules.estimate = RouteEstimate::RimGap(world->GetSmallestGap(), world->GetLargestRadius());
    return rules;
}

bool RegionAStar::FindPath(Region* start, IntrusiveList<PathLeg>& path, Region* goal,
                           bool usePathways, int poolNodes, RouteStats* stats) {
    if (stats != nullptr) *stats = RouteStats();
    if (VANTORIN_FAILED(start == nullptr || goal == nullptr,
                        "A route needs a start and a goal region."))
        return false;
    std::vector<Region*> route;
    const RouteStats found = SearchRoute(RegionGraph(usePathways), start, goal,
                                         RulesFrom(start, usePathways, poolNodes), route);
    if (stats != nullptr) *stats = found;
    if (!found.found) return false;
    // Front insertions from the goal back leave the legs in route order,
    // ahead of what the path held.
    for (size_t i = route.size(); i-- > 1;) path.PushFront(new PathLeg(route[i - 1], route[i]));
    return true;
}

}  // namespace Vantorin
