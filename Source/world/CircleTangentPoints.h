#pragma once

#include "core/Vector2.h"
#include "world/Circle.h"

namespace Vantorin {

// Two points on one outer common tangent of the circles: `onSecond` on c2's
// rim and `onFirst` on c1's, on the same side of the line between the
// centres. Swapping the circles gives the opposite outer tangent.
struct TangentPoints {
    Vector2 onSecond;
    Vector2 onFirst;
};

// Circles with the same centre give (c2.x + c2.radius, c2.y) for both. When
// one circle lies inside the other there is no outer tangent: the angle is
// held to the nearest one that exists (the points then face straight along
// the line between the centres).
TangentPoints CircleTangentPoints(const Circle& c1, const Circle& c2);

}  // namespace Vantorin
