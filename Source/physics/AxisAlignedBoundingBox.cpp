#include "physics/AxisAlignedBoundingBox.h"

#include <cmath>

#include "physics/Plane.h"
#include "physics/Shape.h"

namespace Vantorin {

namespace {

// Room beyond a tight sphere's radius, relative to the radius and to the
// place: far more than the rounding of the exact test's distance and sum of
// radii, far less than anything a crowd's spacing depends on.
constexpr float tightRadiusRoom = 1e-4f;
constexpr float tightPlaceRoom = 1e-5f;

}  // namespace

void AxisAlignedBoundingBox::Refresh(const Vector3& p, int shapeType, const Shape* shape) {
    excluded = shape == nullptr;
    plane = shapeType == ShapePlane && shape != nullptr;
    if (excluded) return;

    if (plane) {
        const Plane& planeShape = static_cast<const Plane&>(*shape);
        const Vector3 shift = planeShape.GetNormal() * planeShape.GetSize(0);
        // A plane that is not vertical in the game's x-y view reaches far along
        // x, any other far along y.
        Vector3 reach(margin, margin, margin);
        if (std::fabs(shift.y) > 0.0f)
            reach.x = planeReach;
        else
            reach.y = planeReach;
        max.point = p + shift + reach;
        min.point = p - shift - reach;
        return;
    }

    Vector3 size;
    // A triangle cannot answer a size per axis (its owner reports that once).
    if (shapeType != ShapeTriangle)
        size = Vector3(shape->GetSize(0), shape->GetSize(1), shape->GetSize(2));
    max.point = p + size + Vector3(margin, margin, margin);
    min.point = p - size - Vector3(margin, margin, margin);
}

void AxisAlignedBoundingBox::Tighten(const Vector3& p, float radius) {
    const float reach = std::fabs(radius) * (1.0f + tightRadiusRoom) +
                        (std::fabs(p.x) + std::fabs(p.y)) * tightPlaceRoom;
    tightMin = Vector2(p.x - reach, p.y - reach);
    tightMax = Vector2(p.x + reach, p.y + reach);
    tight = std::isfinite(tightMin.x) && std::isfinite(tightMin.y) && std::isfinite(tightMax.x) &&
            std::isfinite(tightMax.y);
}

}  // namespace Vantorin
