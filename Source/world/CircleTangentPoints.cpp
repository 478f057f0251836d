/*
 * Finds an outer tangent of two circles by working out the one direction that leads from both
 * centres to their tangent points.
 */
#include "world/CircleTangentPoints.h"

#include <algorithm>
#include <cmath>

namespace Vantorin {

TangentPoints CircleTangentPoints(const Circle& c1, const Circle& c2) {
    const float dx = c1.x - c2.x;
    const float dy = c1.y - c2.y;
    const float q = dx * dx + dy * dy;
    if (q == 0.0f) {
        const Vector2 point(c2.x + c2.radius, c2.y);
        return {point, point};
    }
    // Equal radii give 0, hence a quarter turn from the centre line; beyond -1 to 1 acos would
    // give NaN.
    const float cosine = std::clamp((c2.radius - c1.radius) / std::sqrt(q), -1.0f, 1.0f);
    const float theta = std::atan2(dy, dx) + std::acos(cosine);
    const float c = std::cos(theta), s = std::sin(theta);
    return {Vector2(c2.x + c2.radius * c, c2.y + c2.radius * s),
            Vector2(c1.x + c1.radius * c, c1.y + c1.radius * s)};
}

}  // namespace Vantorin
