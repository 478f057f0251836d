#include "core/Quaternion.h"

#include <cmath>

#include "core/Matrix.h"

namespace Vantorin {

Quaternion QuaternionIdentity() {
    return Quaternion();
}

Quaternion QuaternionConjugate(const Quaternion& q) {
    return Quaternion(-q.x, -q.y, -q.z, q.w);
}

Quaternion QuaternionInverse(const Quaternion& q) {
    const float lengthSquared = QuaternionLengthSquared(q);
    if (lengthSquared == 0.0f) return Quaternion(0.0f, 0.0f, 0.0f, 0.0f);
    return QuaternionConjugate(q) * (1.0f / lengthSquared);
}

Quaternion QuaternionRotationAxis(const Vector3& axis, float angle) {
    const Vector3 n = Vector3NormalizeOrZero(axis);
    if (n == Vector3()) return Quaternion();
    const float half = angle * 0.5f;
    const float s = std::sin(half);
    return Quaternion(n.x * s, n.y * s, n.z * s, std::cos(half));
}

Quaternion QuaternionRotationMatrix(const Matrix& matrix) {
    const float(&m)[4][4] = matrix.m;
    const float trace = m[0][0] + m[1][1] + m[2][2];
    // Divide by the largest of the four candidates (w, x, y, z) so that the
    // square root never takes a negative number or a value near zero.
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;  // 4w
        return Quaternion((m[1][2] - m[2][1]) / s, (m[2][0] - m[0][2]) / s, (m[0][1] - m[1][0]) / s,
                          0.25f * s);
    }
    if (m[0][0] >= m[1][1] && m[0][0] >= m[2][2]) {
        const float s = std::sqrt(1.0f + m[0][0] - m[1][1] - m[2][2]) * 2.0f;  // 4x
        return Quaternion(0.25f * s, (m[0][1] + m[1][0]) / s, (m[0][2] + m[2][0]) / s,
                          (m[1][2] - m[2][1]) / s);
    }
    if (m[1][1] >= m[2][2]) {
        const float s = std::sqrt(1.0f + m[1][1] - m[0][0] - m[2][2]) * 2.0f;  // 4y
        return Quaternion((m[0][1] + m[1][0]) / s, 0.25f * s, (m[1][2] + m[2][1]) / s,
                          (m[2][0] - m[0][2]) / s);
    }
    const float s = std::sqrt(1.0f + m[2][2] - m[0][0] - m[1][1]) * 2.0f;  // 4z
    return Quaternion((m[0][2] + m[2][0]) / s, (m[1][2] + m[2][1]) / s, 0.25f * s,
                      (m[0][1] - m[1][0]) / s);
}

Quaternion QuaternionSlerp(const Quaternion& a, const Quaternion& b, float t) {
    float cosine = QuaternionDot(a, b);
    // q and -q are the same rotation: go the shorter way round.
    Quaternion end = b;
    if (cosine < 0.0f) {
        cosine = -cosine;
        end = -b;
    }
    if (cosine > 0.9995f) {
        // Too close for sin(theta) to divide by: interpolate along the chord.
        return QuaternionNormalize(a * (1.0f - t) + end * t);
    }
    const float theta = std::acos(cosine);
    const float sine = std::sin(theta);
    return a * (std::sin((1.0f - t) * theta) / sine) + end * (std::sin(t * theta) / sine);
}

}  // namespace Vantorin
