/*
 * Builds and rescales planes; PlaneFromPoints ends in PlaneFromPointNormal, which picks d so that
 * the given point evaluates to zero.
 */
#include "core/PlaneEquation.h"

namespace Vantorin {

PlaneEquation PlaneNormalize(const PlaneEquation& p) {
    const float length = p.Normal().Length();
    if (length == 0.0f) return PlaneEquation();
    const float inverse = 1.0f / length;
    // Scaling d as well keeps the plane in place: (0, 2, 0, -6) becomes (0, 1, 0, -3).
    return PlaneEquation(p.a * inverse, p.b * inverse, p.c * inverse, p.d * inverse);
}

PlaneEquation PlaneFromPoints(const Vector3& p1, const Vector3& p2, const Vector3& p3) {
    return PlaneFromPointNormal(p1, Vector3NormalizeOrZero(Cross(p2 - p1, p3 - p1)));
}

PlaneEquation PlaneFromPointNormal(const Vector3& point, const Vector3& normal) {
    return PlaneEquation(normal.x, normal.y, normal.z, -Dot(normal, point));
}

}  // namespace Vantorin
