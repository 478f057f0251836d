#pragma once

#include "core/Vector3.h"
#include "world/Circle.h"

namespace Vantorin {

class Region;

// The region's transform position and the radius of its body's shape; a
// missing transform puts it at the origin, a missing body or shape gives
// radius 0.
Circle CircleOf(const Region& region);

// The point of `from`'s rim that faces `towards`' centre (z 0).
Vector3 FacingPoint(const Circle& from, const Circle& towards);

// The distance in x and y between the two facing points. Overlapping circles
// give the (positive) distance between their crossed-over points.
float CircleGap(const Circle& a, const Circle& b);

}  // namespace Vantorin
