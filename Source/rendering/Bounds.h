#pragma once

#include <limits>

#include "core/Vector3.h"

namespace Vantorin {

// An axis-aligned box: the view test takes it, meshes and the unit quad keep
// one.
struct Bounds {
    Vector3 minimum;
    Vector3 maximum;

    // Minimum +infinity and maximum -infinity on every axis: any point grows it.
    static Bounds Empty() {
        const float infinity = std::numeric_limits<float>::infinity();
        return Bounds{Vector3(infinity, infinity, infinity),
                      Vector3(-infinity, -infinity, -infinity)};
    }
};

}  // namespace Vantorin
