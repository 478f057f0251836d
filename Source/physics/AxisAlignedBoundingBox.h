#pragma once

#include "core/Vector3.h"

namespace Vantorin {

class Shape;

// Whether the closed intervals [minA, maxA] and [minB, maxB] overlap; a
// bound that is not a number overlaps nothing. Both comparisons are made
// whatever the first gives, so that loops over many intervals need no branch.
inline bool SpansOverlap(float minA, float maxA, float minB, float maxB) {
    return (maxB >= minA) & (minB <= maxA);
}

// A box in the game's x-y view, the plane in which bodies meet.
struct FlatBox {
    float minX = 0.0f;
    float maxX = 0.0f;
    float minY = 0.0f;
    float maxY = 0.0f;

    bool OverlapsX(const FlatBox& other) const {
        return SpansOverlap(minX, maxX, other.minX, other.maxX);
    }
    bool OverlapsY(const FlatBox& other) const {
        return SpansOverlap(minY, maxY, other.minY, other.maxY);
    }
    bool Overlaps(const FlatBox& other) const {
        return (static_cast<int>(OverlapsX(other)) & static_cast<int>(OverlapsY(other))) != 0;
    }
};

// A body's box for the broad phase: its shape's extent around the body's
// position before the step's integration, widened by a margin so that a body
// moving less than the margin per step stays inside it.
struct AxisAlignedBoundingBox {
    // Extra room around every shape, along every axis.
    static constexpr float kMargin = 100.0f;
    // How far a plane's box reaches along the plane.
    static constexpr float kPlaneReach = 100000.0f;

    // Sets the corners around `position` for a shape of the given type. A
    // triangle has no extent per axis and counts as a point.
    void Refresh(const Vector3& position, int shapeType, const Shape& shape);

    // Whether the two boxes overlap along x or y.
    bool OverlapsX(const AxisAlignedBoundingBox& other) const {
        return SpansOverlap(min.x, max.x, other.min.x, other.max.x);
    }
    bool OverlapsY(const AxisAlignedBoundingBox& other) const {
        return SpansOverlap(min.y, max.y, other.min.y, other.max.y);
    }
    // The box as seen in the game's x-y view.
    FlatBox Flat() const { return {min.x, max.x, min.y, max.y}; }

    Vector3 min;
    Vector3 max;
};

}  // namespace Vantorin
