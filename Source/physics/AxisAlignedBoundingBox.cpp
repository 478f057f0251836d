#include "physics/AxisAlignedBoundingBox.h"

#include <cmath>

#include "physics/Plane.h"
#include "physics/Shape.h"

namespace Vantorin {

void AxisAlignedBoundingBox::Refresh(const Vector3& p, int shapeType, const Shape& shape) {
    if (shapeType == ShapePlane) {
        const Plane& plane = static_cast<const Plane&>(shape);
        const Vector3 shift = plane.GetNormal() * plane.GetSize(0);
        // A plane that is not vertical in the game's x-y view reaches far along
        // x, any other far along y.
        Vector3 reach(kMargin, kMargin, kMargin);
        if (std::fabs(shift.y) > 0.0f)
            reach.x = kPlaneReach;
        else
            reach.y = kPlaneReach;
        max = p + shift + reach;
        min = p - shift - reach;
        return;
    }

    Vector3 size;
    // A triangle cannot answer a size per axis (its owner reports that once).
    if (shapeType != ShapeTriangle)
        size = Vector3(shape.GetSize(0), shape.GetSize(1), shape.GetSize(2));
    max = p + size + Vector3(kMargin, kMargin, kMargin);
    min = p - size - Vector3(kMargin, kMargin, kMargin);
}

}  // namespace Vantorin
