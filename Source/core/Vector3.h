#pragma once

#include <cmath>

namespace Vantorin {

struct Matrix;

// Three floats and nothing else: it is copied into messages, data files and
// vertex data as is. Defaults to the zero vector.
class Vector3 {
public:
    constexpr Vector3() : x(0.0f), y(0.0f), z(0.0f) {}
    constexpr Vector3(float x, float y, float z) : x(x), y(y), z(z) {}

    // Exact comparison of all three components.
    bool operator==(const Vector3& v) const { return x == v.x && y == v.y && z == v.z; }
    bool operator!=(const Vector3& v) const { return !(*this == v); }

    Vector3 operator+(const Vector3& v) const { return Vector3(x + v.x, y + v.y, z + v.z); }
    Vector3 operator-(const Vector3& v) const { return Vector3(x - v.x, y - v.y, z - v.z); }
    Vector3 operator-() const { return Vector3(-x, -y, -z); }
    Vector3 operator*(float s) const { return Vector3(x * s, y * s, z * s); }
    Vector3 operator/(float s) const { return Vector3(x / s, y / s, z / s); }
    Vector3& operator+=(const Vector3& v) {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    Vector3& operator-=(const Vector3& v) {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    Vector3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    Vector3& operator/=(float s) {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }

    float Length() const { return std::sqrt(x * x + y * y + z * z); }
    float LengthSquared() const { return x * x + y * y + z * z; }
    // Divides each component by the length and returns the length. A zero
    // vector is reported and left unchanged (the result is then 0).
    float Normalize();
    // A normalized copy; a zero vector is reported and returned unchanged.
    Vector3 GetNormalized() const;

    float x, y, z;
};

inline Vector3 operator*(float s, const Vector3& v) {
    return v * s;
}

inline float Dot(const Vector3& a, const Vector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// a x b; in a left-handed frame Cross(x axis, y axis) is the z axis, as in a
// right-handed one.
inline Vector3 Cross(const Vector3& a, const Vector3& b) {
    return Vector3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// Row vector (x, y, z, 1) times the matrix, keeping x, y and z with no
// division by w: right for every affine matrix (world, view, bones).
Vector3 TransformPoint(const Vector3& point, const Matrix& matrix);

// (x, y, z, 1) times the matrix, divided by the resulting w: points through a
// projection. A w of 0 gives the undivided result.
Vector3 Vector3TransformCoord(const Vector3& point, const Matrix& matrix);

// (x, y, z, 0) times the matrix: directions, which the translation row does not
// move. Normals of a non-uniformly scaled matrix need its inverse transpose.
Vector3 Vector3TransformNormal(const Vector3& direction, const Matrix& matrix);

// The copy of `v` with unit length, or the zero vector when `v` has none; no
// report, for callers to whom a degenerate input is not an error. Inline:
// homing shots and steering turn a direction into a unit one every frame.
inline Vector3 Vector3NormalizeOrZero(const Vector3& v) {
    const float length = v.Length();
    if (length == 0.0f) return Vector3();
    return v / length;
}

}  // namespace Vantorin
