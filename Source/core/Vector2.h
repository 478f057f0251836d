#pragma once

#include <cmath>

namespace Vantorin {

struct Matrix;

// Two floats: screen positions, texture coordinates, directions in the game plane.
class Vector2 {
public:
    constexpr Vector2() : x(0.0f), y(0.0f) {}
    constexpr Vector2(float x, float y) : x(x), y(y) {}

    bool operator==(const Vector2& v) const { return x == v.x && y == v.y; }

    Vector2 operator+(const Vector2& v) const { return Vector2(x + v.x, y + v.y); }
    Vector2 operator-(const Vector2& v) const { return Vector2(x - v.x, y - v.y); }
    Vector2 operator*(float s) const { return Vector2(x * s, y * s); }
    Vector2 operator/(float s) const { return Vector2(x / s, y / s); }
    Vector2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }

    float Length() const { return std::sqrt(x * x + y * y); }
    // Multiplies both components by 1 / length and returns the length. A zero
    // vector is reported and left unchanged (the result is then 0).
    float Normalize();

    float x, y;
};

// (x, y, 0, 1) times the matrix, divided by the resulting w.
Vector2 Vector2TransformCoord(const Vector2& point, const Matrix& matrix);

// (x, y, 0, 0) times the matrix: a direction, unmoved by the translation row.
Vector2 Vector2TransformNormal(const Vector2& direction, const Matrix& matrix);

}  // namespace Vantorin
