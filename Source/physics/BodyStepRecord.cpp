#include "physics/BodyStepRecord.h"

#include <cmath>
#include <new>

#include "physics/Body.h"
#include "physics/Shape.h"

namespace Vantorin {

namespace {

// Room beyond a tight sphere's radius, relative to the radius and to the
// place: far more than the rounding of the exact test's distance and sum of
// radii, far less than anything a crowd's spacing depends on.
constexpr float kTightRadiusRoom = 1e-4f;
constexpr float kTightPlaceRoom = 1e-5f;
// A little less than the margin, so that rounding cannot matter.
constexpr float kCompactMove = AxisAlignedBoundingBox::kMargin - 1.0f;

}  // namespace

void* BodyStepRecord::operator new(size_t size) {
    static const int kind = EngineMemory().AddKindPool(static_cast<int>(sizeof(BodyStepRecord)));
    if (kind < 0 || size != sizeof(BodyStepRecord)) return MemoryObject::operator new(size);
    void* block = EngineMemory().AllocateOfKind(kind);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

void BodyStepRecord::Fill(const Body& body, const Vector3& before, bool planet,
                          GravityZoneGenerator* planetZone,
                          const GameObject::CollisionFilter& ownerFilter) {
    const int type = body.GetShapeType();
    const Shape* shape = body.GetShape();
    if (type == ShapeTriangle && shape != nullptr && !reportedTriangle_) {
        // Asking a triangle for its size reports that it has none: once per body.
        shape->GetSize(0);
        reportedTriangle_ = true;
    }
    // The box is made around the position before the move; the margin
    // covers the move.
    Enclose(before, type, shape);
    key_ = body.position_.x;
    collidable_ = body.collidable_;
    zone_ = planet ? planetZone : nullptr;
    filter_ = body.GetOwner() != nullptr ? ownerFilter : GameObject::CollisionFilter();
    const Vector3 moved = body.position_ - before;
    compact_ = (type == ShapeSphere || type == ShapeCube) && std::fabs(moved.x) < kCompactMove &&
               std::fabs(moved.y) < kCompactMove && !planet;
    sphere_ = QuickSphereOf(body);
    if (compact_ && type == ShapeSphere && !excluded_)
        Tighten(body.position_, sphere_.radius);
    else
        tight_ = false;
}

void BodyStepRecord::Enclose(const Vector3& position, int shapeType, const Shape* shape) {
    excluded_ = shape == nullptr;
    plane_ = shapeType == ShapePlane && shape != nullptr;
    if (!excluded_) box_.Refresh(position, shapeType, *shape);
}

void BodyStepRecord::Tighten(const Vector3& p, float radius) {
    const float reach = std::fabs(radius) * (1.0f + kTightRadiusRoom) +
                        (std::fabs(p.x) + std::fabs(p.y)) * kTightPlaceRoom;
    tightBox_ = {p.x - reach, p.x + reach, p.y - reach, p.y + reach};
    tight_ = std::isfinite(tightBox_.minX) && std::isfinite(tightBox_.minY) &&
             std::isfinite(tightBox_.maxX) && std::isfinite(tightBox_.maxY);
}

}  // namespace Vantorin
