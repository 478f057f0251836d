#pragma once

#include <limits>

#include "core/PlaneEquation.h"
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

// Whether the box lies wholly behind none of the six planes (a camera's
// frustum, normals pointing in). A box outside near an edge of the frustum,
// behind no single plane, counts as in.
bool IsBoxInPlanes(const PlaneEquation (&planes)[6], const Bounds& box);

// Grows the box over the positions (the first three floats of every vertex,
// `stride` bytes apart). x and y start from the first vertex; z grows from
// the box's own value. No vertices leave it as it was.
void GrowToVertices(Bounds& box, int stride, const float* vertices, int vertexCount);

}  // namespace Vantorin
