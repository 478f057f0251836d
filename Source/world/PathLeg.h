#pragma once

#include "core/IntrusiveList.h"

namespace Vantorin {

class Region;

// One step of a route over regions. The legs of a route chain: each leg's
// `to` is the next leg's `from`. Legs are made with new by the route search,
// and whoever holds the list deletes them (DeletePathLegs).
struct PathLeg : IntrusiveList<PathLeg>::Node {
    PathLeg(Region* fromRegion, Region* toRegion) : from(fromRegion), to(toRegion) {}

    Region* from = nullptr;
    Region* to = nullptr;
};

// Unlinks and deletes every leg of `path`.
inline void DeletePathLegs(IntrusiveList<PathLeg>& path) {
    while (!path.Empty()) {
        PathLeg* leg = &*path.Begin();
        path.Remove(leg);
        delete leg;
    }
}

}  // namespace Vantorin
