/*
 * Reduces regions to flat circles in x and y and measures between their rims; a region lacking a
 * transform or shape keeps the circle's defaults.
 */
#include "world/RegionGeometry.h"

#include <cmath>

#include "core/Transform.h"
#include "physics/Body.h"
#include "physics/Shape.h"
#include "world/Region.h"

namespace Vantorin {

Circle CircleOf(const Region& region) {
    Circle circle;
    if (const Transform* transform = region.GetTransform()) {
        circle.x = transform->position_.x;
        circle.y = transform->position_.y;
    }
    if (const Body* body = region.GetBody())
        if (const Shape* shape = body->GetShape()) circle.radius = shape->GetSize(0);
    return circle;
}

Vector3 FacingPoint(const Circle& from, const Circle& towards) {
    const float angle = std::atan2(towards.y - from.y, towards.x - from.x);
    return Vector3(from.x + from.radius * std::cos(angle), from.y + from.radius * std::sin(angle),
                   0.0f);
}

// Radii 10 and 20 with centres 100 apart give 70. Being a distance, it is not negative when the
// circles overlap: centres 20 apart give 10.
float CircleGap(const Circle& a, const Circle& b) {
    const Vector3 pa = FacingPoint(a, b);
    const Vector3 pb = FacingPoint(b, a);
    return std::hypot(pa.x - pb.x, pa.y - pb.y);
}

}  // namespace Vantorin
