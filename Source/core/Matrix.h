#pragma once

#include "core/Quaternion.h"
#include "core/Vector3.h"

namespace Vantorin {

// A 4x4 matrix for row vectors: a point p is transformed as p * M, so
// `A * B` applies A first, then B. Stored row by row; the fourth row holds the
// translation (m[3][0..2]). Rotations and projections are left-handed (x right,
// y up, z into the screen) and clip-space depth runs from 0 at the near plane
// to 1 at the far one.
struct Matrix {
    // The identity.
    constexpr Matrix() : m{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}} {}
    constexpr Matrix(float m11, float m12, float m13, float m14, float m21, float m22, float m23,
                     float m24, float m31, float m32, float m33, float m34, float m41, float m42,
                     float m43, float m44)
        : m{{m11, m12, m13, m14},
            {m21, m22, m23, m24},
            {m31, m32, m33, m34},
            {m41, m42, m43, m44}} {}

    float& operator()(int row, int column) { return m[row][column]; }
    float operator()(int row, int column) const { return m[row][column]; }

    // Exact comparison of all sixteen elements.
    bool operator==(const Matrix& other) const;
    bool operator!=(const Matrix& other) const { return !(*this == other); }

    Vector3 GetTranslation() const { return Vector3(m[3][0], m[3][1], m[3][2]); }
    void SetTranslation(const Vector3& t) {
        m[3][0] = t.x;
        m[3][1] = t.y;
        m[3][2] = t.z;
    }

    float m[4][4];
};

Matrix MatrixIdentity();

// a * b: the transform a followed by b.
Matrix MatrixMultiply(const Matrix& a, const Matrix& b);
inline Matrix operator*(const Matrix& a, const Matrix& b) {
    return MatrixMultiply(a, b);
}
inline Matrix& operator*=(Matrix& a, const Matrix& b) {
    return a = MatrixMultiply(a, b);
}

Matrix MatrixTranspose(const Matrix& matrix);
// The first three values of a row: an axis of a rotation, or the translation
// of row 3.
inline Vector3 MatrixRow(const Matrix& matrix, int row) {
    return Vector3(matrix.m[row][0], matrix.m[row][1], matrix.m[row][2]);
}
float MatrixDeterminant(const Matrix& matrix);

// The inverse, with the determinant in *determinant when it is given. A
// singular matrix (determinant 0 or not finite) has none: the result is then
// the identity, so a caller that does not check gets a harmless transform.
Matrix MatrixInverse(const Matrix& matrix, float* determinant = nullptr);

Matrix MatrixTranslation(float x, float y, float z);
Matrix MatrixTranslation(const Vector3& offset);
Matrix MatrixScaling(float x, float y, float z);
Matrix MatrixScaling(const Vector3& scale);

// Rotations by an angle in radians. Looking from the positive end of the axis
// towards the origin they turn clockwise, the left-handed sense: RotationZ of
// +90 degrees takes the x axis to the y axis, RotationX the y axis to the z
// axis, RotationY the z axis to the x axis.
Matrix MatrixRotationX(float angle);
Matrix MatrixRotationY(float angle);
Matrix MatrixRotationZ(float angle);
// About any axis through the origin; the axis need not be of unit length. A
// zero axis gives the identity.
Matrix MatrixRotationAxis(const Vector3& axis, float angle);
// The rotation of a unit quaternion (the quaternion is taken as it is).
// Inline: a caller that wants one axis of it computes that row alone.
inline Matrix MatrixRotationQuaternion(const Quaternion& q) {
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    // clang-format off
    return Matrix(1.0f - 2.0f * (yy + zz), 2.0f * (xy + wz),        2.0f * (xz - wy),        0.0f,
                  2.0f * (xy - wz),        1.0f - 2.0f * (xx + zz), 2.0f * (yz + wx),        0.0f,
                  2.0f * (xz + wy),        2.0f * (yz - wx),        1.0f - 2.0f * (xx + yy), 0.0f,
                  0.0f,                    0.0f,                    0.0f,                    1.0f);
    // clang-format on
}

// The view matrix of an eye at `eye` looking towards `at`, with `up` giving
// the screen's upward direction: world to view space (the eye at the origin,
// looking along +z). Degenerate input (at == eye, up along the view direction)
// gives zero axes rather than not-a-number.
Matrix MatrixLookAtLH(const Vector3& eye, const Vector3& at, const Vector3& up);

// The perspective projection with a vertical field of view (radians) and the
// aspect ratio width / height: view-space depth zNear goes to 0 and zFar to 1
// after the division by w (w = view-space z).
Matrix MatrixPerspectiveFovLH(float fieldOfViewY, float aspect, float zNear, float zFar);

// The orthographic projection of a width x height volume centred on the view
// axis: x and y to -1..1, depth zNear..zFar to 0..1.
Matrix MatrixOrthoLH(float width, float height, float zNear, float zFar);

}  // namespace Vantorin
