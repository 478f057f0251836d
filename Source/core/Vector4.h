#pragma once

#include "core/Vector3.h"

namespace Vantorin {

struct Matrix;

// Four floats: homogeneous points and directions, and colours handed to shaders.
struct Vector4 {
    constexpr Vector4() : x(0.0f), y(0.0f), z(0.0f), w(0.0f) {}
    constexpr Vector4(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}
    constexpr Vector4(const Vector3& v, float w) : x(v.x), y(v.y), z(v.z), w(w) {}

    bool operator==(const Vector4& v) const { return x == v.x && y == v.y && z == v.z && w == v.w; }

    float x, y, z, w;
};

// The row vector times the matrix.
Vector4 Vector4Transform(const Vector4& v, const Matrix& matrix);
// (x, y, z, 1) times the matrix, without division.
Vector4 Vector3Transform(const Vector3& point, const Matrix& matrix);

}  // namespace Vantorin
