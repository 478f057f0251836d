#pragma once

#include <cmath>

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

// The small steps every turn of a body or a camera takes, inline so that a
// chain of turns compiles into one run of arithmetic (the same operations in
// the same order as written, so the same bits in every build).
inline float QuaternionDot(const Quaternion& a, const Quaternion& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
inline float QuaternionLength(const Quaternion& q) {
    return std::sqrt(QuaternionDot(q, q));
}
inline float QuaternionLengthSquared(const Quaternion& q) {
    return QuaternionDot(q, q);
}

// The unit quaternion in the direction of q; a zero quaternion stays zero.
inline Quaternion QuaternionNormalize(const Quaternion& q) {
    const float length = QuaternionLength(q);
    if (length == 0.0f) return Quaternion(0.0f, 0.0f, 0.0f, 0.0f);
    return q * (1.0f / length);
}
// (-x, -y, -z, w): the inverse rotation of a unit quaternion.
Quaternion QuaternionConjugate(const Quaternion& q);
// The conjugate divided by the squared length; a zero quaternion stays zero.
Quaternion QuaternionInverse(const Quaternion& q);

// The rotation a followed by b, the order of matrices:
// MatrixRotationQuaternion(QuaternionMultiply(a, b)) equals
// MatrixRotationQuaternion(a) * MatrixRotationQuaternion(b). As a Hamilton
// product this is b * a.
inline Quaternion QuaternionMultiply(const Quaternion& a, const Quaternion& b) {
    // Hamilton product p q with p = b, q = a: rotating by q first, then by p.
    const Quaternion& p = b;
    const Quaternion& q = a;
    return Quaternion(p.w * q.x + p.x * q.w + p.y * q.z - p.z * q.y,
                      p.w * q.y - p.x * q.z + p.y * q.w + p.z * q.x,
                      p.w * q.z + p.x * q.y - p.y * q.x + p.z * q.w,
                      p.w * q.w - p.x * q.x - p.y * q.y - p.z * q.z);
}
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
