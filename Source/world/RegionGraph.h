#pragma once

#include "world/Region.h"
#include "world/RegionGeometry.h"
#include "world/RegionLink.h"

namespace Vantorin {

// The regions as the route search sees them (SearchRoute): their circles,
// and either their neighbour links (keyed by the gap between rims) or their
// pathway links (keyed by the distance between centres), read in place.
class RegionGraph {
public:
    using Node = Region*;

    explicit RegionGraph(bool pathways) : pathways_(pathways) {}

    Circle CircleOf(Region* region) const { return Vantorin::CircleOf(*region); }

    template <class Visit>
    void ForEachLink(Region* region, Visit visit) const {
        const RegionLinkMap& links = pathways_ ? region->GetPathways() : region->GetNeighbours();
        for (const RegionLink& link : links)
            if (link.second.region != nullptr && !visit(link.first, link.second.region)) return;
    }

private:
    bool pathways_;
};

}  // namespace Vantorin
