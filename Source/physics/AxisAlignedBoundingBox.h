#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "core/Memory.h"
#include "core/Vector2.h"
#include "core/Vector3.h"

namespace Vantorin {

class Body;
class GravityZoneGenerator;
class Shape;

// One corner of a box.
struct Elem {
    Vector3 point;
};

// A body's box for the broad phase: its shape's extent around the body's
// position before the step's integration, widened by a margin so that a body
// moving less than the margin per step stays inside it.
class AxisAlignedBoundingBox : public MemoryObject {
public:
    // Extra room around every shape, along every axis.
    static constexpr float margin = 100.0f;
    // How far a plane's box reaches along the plane.
    static constexpr float planeReach = 100000.0f;

    explicit AxisAlignedBoundingBox(Body* owner = nullptr) : body(owner) {}

    // Sets the corners around `position` for a shape of the given type. A
    // triangle has no extent per axis and counts as a point. A missing shape
    // leaves the box out of the sweep.
    void Refresh(const Vector3& position, int shapeType, const Shape* shape);

    // Whether the two boxes overlap along x or y (closed intervals; a
    // coordinate that is not a number overlaps nothing).
    bool OverlapsX(const AxisAlignedBoundingBox& other) const {
        return other.max.point.x >= min.point.x && other.min.point.x <= max.point.x;
    }
    bool OverlapsY(const AxisAlignedBoundingBox& other) const {
        return other.max.point.y >= min.point.y && other.min.point.y <= max.point.y;
    }

    Elem min;
    Elem max;
    Body* body;

    // Set for each step by the world: the sweep order (the body's x after
    // integration), the flags the pair rules read, and the order of addition,
    // which breaks ties in the sweep order.
    float key = 0.0f;
    uint32_t sequence = 0;
    bool collidable = true;
    bool plane = false;
    bool excluded = false;
    // The shape lies inside its box after this step's move: a sphere or cube
    // that moved less than the margin and is no planet (whose misses matter).
    // Two compact boxes apart on either axis cannot touch.
    bool compact = false;
    // Whether the body meets others in their plane (Body::contactsInPlane_).
    bool inPlane = false;
    // The gravity zone of a planet's body, looked up once per step.
    GravityZoneGenerator* zone = nullptr;
    // Whether the once-per-body report on a triangle was made.
    bool reportedTriangle = false;
    // For a compact sphere, also the sphere itself after the step's move with
    // a little room for rounding (Tighten): two such boxes apart on either
    // axis hold spheres that the exact test cannot find touching.
    bool tight = false;
    Vector2 tightMin;
    Vector2 tightMax;
    // The box's place in the sweep order (BroadPhase::SortBoxes).
    uint32_t order = 0;
    // The body's sphere after the step's move, for the pair loop's quick
    // test (SpheresSurelyApart); the radius is not a number for a body that
    // is no sphere, which the test never finds apart.
    float radius = std::numeric_limits<float>::quiet_NaN();
    Vector3 centre;
    // The gravity zones the body is paired with, the world's only record of
    // the body's zone pairs: the step meets the box anyway, and a body passes
    // by far more planets than it touches, so this short list is where a
    // miss finds that there is nothing to end.
    std::vector<GravityZoneGenerator*> zones;

    // Sets the tight corners around a sphere of `radius` at `position`; the
    // box stays loose when they would not be finite.
    void Tighten(const Vector3& position, float radius);
    // Whether the tight corners of two tight boxes overlap along both axes.
    bool TightOverlaps(const AxisAlignedBoundingBox& other) const {
        return other.tightMax.x >= tightMin.x && other.tightMin.x <= tightMax.x &&
               other.tightMax.y >= tightMin.y && other.tightMin.y <= tightMax.y;
    }
};

// The engine's pools hold blocks of powers of two: a box that outgrew 128
// bytes would take twice the room, and the sweep reads every box each step.
static_assert(sizeof(AxisAlignedBoundingBox) <= 128, "a box fits a pool block of 128 bytes");

}  // namespace Vantorin
