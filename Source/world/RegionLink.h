#pragma once

#include <functional>
#include <map>

#include "core/MemoryAllocator.h"
#include "core/Vector3.h"

namespace Vantorin {

class Region;

// What a region's link leads to: the other region and a point (on this
// region's surface for a neighbour, the origin for a pathway).
struct RegionTarget {
    Region* region = nullptr;
    Vector3 point;
};

// A region's links ordered by distance, ascending; links of equal distance
// are kept in the order they were added. The nodes come from the engine arena.
using RegionLinkMap = std::multimap<float, RegionTarget, std::less<float>,
                                    MemoryAllocator<std::pair<const float, RegionTarget>>>;
// One link: the distance and its target.
using RegionLink = RegionLinkMap::value_type;

}  // namespace Vantorin
