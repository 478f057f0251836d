#pragma once

#include "core/Vector3.h"

namespace Vantorin {

struct Matrix;

// A rotation as x, y, z (the vector part) and w (the scalar part), in that
// order in memory. Defaults to the identity (0, 0, 0, 1).
struct Quaternion {
    constexpr Quaternion() : x(0.0f), y(0.0f), z(0.0f), w(1.0f) {}
    constexpr Quaternion(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}

    bool operator==(const Quaternion& q) const {
        return x == q.x && y == q.y && z == q.z && w == q.w;
    }
    bool operator!=(const Quaternion& q) const { return !(*this == q); }

    // Component-wise sum, difference and scaling (integration steps add a
    // scaled derivative to the rotation, then normalize).
    Quaternion operator+(const Quaternion& q) const {
        return Quaternion(x + q.x, y + q.y, z + q.z, w + q.w);
    }
    Quaternion operator-(const Quaternion& q) const {
        return Quaternion(x - q.x, y - q.y, z - q.z, w - q.w);
    }
    Quaternion operator-() const { return Quaternion(-x, -y, -z, -w); }
    Quaternion operator*(float s) const { return Quaternion(x * s, y * s, z * s, w * s); }

    float x, y, z, w;
};

Quaternion QuaternionIdentity();

float QuaternionDot(const Quaternion& a, const Quaternion& b);
float QuaternionLength(const Quaternion& q);
float QuaternionLengthSquared(const Quaternion& q);

// The unit quaternion in the direction of q; a zero quaternion stays zero.
Quaternion QuaternionNormalize(const Quaternion& q);
// (-x, -y, -z, w): the inverse rotation of a unit quaternion.
Quaternion QuaternionConjugate(const Quaternion& q);
// The conjugate divided by the squared length; a zero quaternion stays zero.
Quaternion QuaternionInverse(const Quaternion& q);

// The rotation a followed by b, the order of matrices:
// MatrixRotationQuaternion(QuaternionMultiply(a, b)) equals
// MatrixRotationQuaternion(a) * MatrixRotationQuaternion(b). As a Hamilton
// product this is b * a.
Quaternion QuaternionMultiply(const Quaternion& a, const Quaternion& b);
inline Quaternion operator*(const Quaternion& a, const Quaternion& b) {
    return QuaternionMultiply(a, b);
}

// The rotation by `angle` radians about `axis` (normalized here), in the same
// sense as MatrixRotationAxis. A zero axis gives the identity.
Quaternion QuaternionRotationAxis(const Vector3& axis, float angle);

// The rotation held in the upper 3x3 part of a matrix without scaling; the
// translation row is ignored.
Quaternion QuaternionRotationMatrix(const Matrix& matrix);

// Spherical interpolation from a (t = 0) to b (t = 1) along the shorter arc,
// at constant angular speed; both should be unit quaternions.
Quaternion QuaternionSlerp(const Quaternion& a, const Quaternion& b, float t);

}  // namespace Vantorin
