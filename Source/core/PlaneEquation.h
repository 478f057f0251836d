#pragma once

#include "core/Vector3.h"

namespace Vantorin {

// The plane equation a·x + b·y + c·z + d = 0; (a, b, c) is its normal. Points on the
// side the normal faces give a positive PlaneDotCoord.
struct PlaneEquation {
    constexpr PlaneEquation() : a(0.0f), b(0.0f), c(0.0f), d(0.0f) {}
    constexpr PlaneEquation(float a, float b, float c, float d) : a(a), b(b), c(c), d(d) {}

    bool operator==(const PlaneEquation& p) const {
        return a == p.a && b == p.b && c == p.c && d == p.d;
    }

    Vector3 Normal() const { return Vector3(a, b, c); }

    float a, b, c, d;
};

// The plane scaled so that its normal has unit length, which makes
// PlaneDotCoord a signed distance. A plane with a zero normal becomes all zeros.
PlaneEquation PlaneNormalize(const PlaneEquation& plane);

// a·x + b·y + c·z + d: for a normalized plane, the signed distance of the point.
inline float PlaneDotCoord(const PlaneEquation& p, const Vector3& point) {
    return p.a * point.x + p.b * point.y + p.c * point.z + p.d;
}
// a·x + b·y + c·z: the normal's dot product with a direction.
inline float PlaneDotNormal(const PlaneEquation& p, const Vector3& direction) {
    return p.a * direction.x + p.b * direction.y + p.c * direction.z;
}

// The plane through three points, normal = unit (p2 - p1) x (p3 - p1). Points
// on one line give a zero normal and d = 0.
PlaneEquation PlaneFromPoints(const Vector3& p1, const Vector3& p2, const Vector3& p3);
// The plane through a point with the given normal (taken as it is).
PlaneEquation PlaneFromPointNormal(const Vector3& point, const Vector3& normal);

}  // namespace Vantorin
