#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/GameObject.h"
#include "core/Memory.h"
#include "core/Vector3.h"
#include "physics/AxisAlignedBoundingBox.h"
#include "physics/CollisionCheck.h"

namespace Vantorin {

class Body;
class GravityZoneGenerator;
class Shape;

// What the physics world keeps of one of its bodies: the box and flags the
// broad phase reads, made afresh for each step, and the body's gravity-zone
// pairs, kept from step to step. The world owns one per body while the body
// is in it; a body removed during a step leaves its record in its sweep place,
// in no pair, until the step ends.
class BodyStepRecord : public MemoryObject {
public:
    explicit BodyStepRecord(Body* body = nullptr) : body_(body) {}

    // Records share a pool of their own: the step fills them in the order
    // of the bodies, which is the order they were made in.
    static void* operator new(size_t size);

    // Fills the record for a step in which `body` moved from `before` to
    // where it is now. `planet` tells whether the body's object is a planet,
    // `planetZone` that planet's gravity zone (null for any other body),
    // `ownerFilter` the collision filter of the body's object, if any.
    void Fill(const Body& body, const Vector3& before, bool planet,
              GravityZoneGenerator* planetZone, const GameObject::CollisionFilter& ownerFilter);

    // Sets the box around `position` for a shape of the given type, and the
    // flags the shape decides. A missing shape leaves the record out of the
    // sweep.
    void Enclose(const Vector3& position, int shapeType, const Shape* shape);
    // Sets the tight box around a sphere of `radius` at `position`; the
    // record stays loose when its corners would not be finite.
    void Tighten(const Vector3& position, float radius);
    // Whether the tight boxes of two tight records overlap along both axes.
    bool TightOverlaps(const BodyStepRecord& other) const {
        return tightBox_.Overlaps(other.tightBox_);
    }

    // First what the step's loop over the pairs reads, so that it meets
    // one cache line of each record.
    //
    // The body's sphere after the step's move, for the quick test before
    // the exact one (SpheresSurelyApart).
    QuickSphere sphere_;
    // The record's place in the sweep order (BroadPhase::SortRecords).
    uint32_t order_ = 0;
    // The gravity zone of a planet's body, looked up once per step.
    GravityZoneGenerator* zone_ = nullptr;

    Body* body_;
    // Set for each step by Fill: the sweep order (the body's x after
    // integration), the flags the pair rules read, and the order of addition,
    // which breaks ties in the sweep order.
    float key_ = 0.0f;
    uint32_t sequence_ = 0;
    bool collidable_ = true;
    bool plane_ = false;
    bool excluded_ = false;
    // The shape lies inside its box after this step's move: a sphere or cube
    // that moved less than the margin and is no planet (whose misses matter).
    // Two compact boxes apart on either axis cannot touch.
    bool compact_ = false;
    // For a compact sphere, also the sphere itself after the step's move with
    // a little room for rounding (Tighten): two such records apart on either
    // axis hold spheres that the exact test cannot find touching.
    bool tight_ = false;
    // Whether the once-per-body report on a triangle was made.
    bool reportedTriangle_ = false;
    AxisAlignedBoundingBox box_;
    FlatBox tightBox_;
    // The body's object's collision filter when the record was filled; one
    // that hears every collision without an object.
    GameObject::CollisionFilter filter_;

    // The gravity zones the body is paired with, the world's only record of
    // the body's zone pairs: the step meets the record anyway, and a body
    // passes by far more planets than it touches, so this short list is where
    // a miss finds that there is nothing to end.
    std::vector<GravityZoneGenerator*> zones_;
};

// The sweep reads every record each step, in an order of its own: a record
// that outgrew three cache lines would cost a fourth.
static_assert(sizeof(BodyStepRecord) <= 3 * 64, "a record spans at most three cache lines");

}  // namespace Vantorin
