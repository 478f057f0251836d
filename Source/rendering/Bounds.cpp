/*
 * Tests boxes against the planes of a view and fits a box around the positions in a vertex buffer.
 */
#include "rendering/Bounds.h"

#include <algorithm>
#include <cstring>

namespace Vantorin {

bool IsBoxInPlanes(const PlaneEquation (&planes)[6], const Bounds& box) {
    const float minimum[3] = {box.minimum.x, box.minimum.y, box.minimum.z};
    const float maximum[3] = {box.maximum.x, box.maximum.y, box.maximum.z};
    for (const PlaneEquation& plane : planes) {
        const float normal[3] = {plane.a, plane.b, plane.c};
        float nearCorner[3], farCorner[3];
        for (int axis = 0; axis < 3; ++axis) {
            bool positive = normal[axis] >= 0.0f;
            nearCorner[axis] = positive ? minimum[axis] : maximum[axis];
            farCorner[axis] = positive ? maximum[axis] : minimum[axis];
        }
        // The far corner is the box's foremost point along the normal, so a negative result there
        // puts the whole box behind the plane. For the plane x - 5 = 0 facing +x, a box from x 0
        // to 3 gives -2 and is rejected; one from 0 to 8 gives 3 and stays.
        if (PlaneDotCoord(plane, Vector3(nearCorner[0], nearCorner[1], nearCorner[2])) < 0.0f &&
            PlaneDotCoord(plane, Vector3(farCorner[0], farCorner[1], farCorner[2])) < 0.0f)
            return false;
    }
    return true;
}

void GrowToVertices(Bounds& box, int stride, const float* vertices, int vertexCount) {
    if (vertices == nullptr || vertexCount <= 0) return;
    const char* bytes = reinterpret_cast<const char*>(vertices);
    box.minimum.x = box.maximum.x = vertices[0];
    box.minimum.y = box.maximum.y = vertices[1];
    for (int i = 0; i < vertexCount; ++i) {
        float position[3];
        // The stride counts bytes, hence the char pointer; every vertex must hold at least three
        // floats.
        std::memcpy(position, bytes + size_t(i) * size_t(stride), sizeof(position));
        box.minimum.x = std::min(box.minimum.x, position[0]);
        box.minimum.y = std::min(box.minimum.y, position[1]);
        // A box that comes in with z from 0 to 0 and meets vertices between 5 and 7 ends at 0 to
        // 7.
        box.minimum.z = std::min(box.minimum.z, position[2]);
        box.maximum.x = std::max(box.maximum.x, position[0]);
        box.maximum.y = std::max(box.maximum.y, position[1]);
        box.maximum.z = std::max(box.maximum.z, position[2]);
    }
}

}  // namespace Vantorin
