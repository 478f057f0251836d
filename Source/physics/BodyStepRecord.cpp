#include "physics/BodyStepRecord.h"

#include <cmath>

#include "physics/Shape.h"

namespace Vantorin {

namespace {

// Room beyond a tight sphere's radius, relative to the radius and to the
// place: far more than the rounding of the exact test's distance and sum of
// radii, far less than anything a crowd's spacing depends on.
constexpr float tightRadiusRoom = 1e-4f;
constexpr float tightPlaceRoom = 1e-5f;

}  // namespace

void BodyStepRecord::Enclose(const Vector3& position, int shapeType, const Shape* shape) {
    excluded_ = shape == nullptr;
    plane_ = shapeType == ShapePlane && shape != nullptr;
    if (!excluded_) box_.Refresh(position, shapeType, *shape);
}

void BodyStepRecord::Tighten(const Vector3& p, float radius) {
    const float reach = std::fabs(radius) * (1.0f + tightRadiusRoom) +
                        (std::fabs(p.x) + std::fabs(p.y)) * tightPlaceRoom;
    tightBox_ = {p.x - reach, p.x + reach, p.y - reach, p.y + reach};
    tight_ = std::isfinite(tightBox_.minX) && std::isfinite(tightBox_.minY) &&
             std::isfinite(tightBox_.maxX) && std::isfinite(tightBox_.maxY);
}

}  // namespace Vantorin
