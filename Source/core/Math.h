#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

#include "core/Quaternion.h"
#include "core/Vector3.h"

namespace Vantorin {

constexpr float kPi = 3.14159265358979f;
// A full turn and a quarter turn; doubling and halving are exact, so these are
// the same floats as 2.0f * kPi and kPi / 2.0f.
constexpr float kTwoPi = 2.0f * kPi;
constexpr float kHalfPi = kPi / 2.0f;
// One degree in radians.
constexpr float kDegree = kPi / 180.0f;

// A turn by `angle` radians about the z axis.
inline Quaternion TurnAboutZ(float angle) {
    return QuaternionRotationAxis(Vector3(0.0f, 0.0f, 1.0f), angle);
}

// The largest of three floats; of equal values the first wins.
inline float Max3(float a, float b, float c) {
    float result = a;
    if (b > result) result = b;
    if (c > result) result = c;
    return result;
}

// The smallest of three floats; of equal values the first wins.
inline float Min3(float a, float b, float c) {
    float result = a;
    if (b < result) result = b;
    if (c < result) result = c;
    return result;
}

// A 64-bit value held at the ends of int's range.
inline int ClampToInt(int64_t value) {
    return static_cast<int>(std::clamp<int64_t>(value, std::numeric_limits<int>::min(),
                                                std::numeric_limits<int>::max()));
}

// a + b, held at the ends of int's range instead of wrapping round: hit
// points, damage and resource counts come from data files and may be as
// large as an int holds.
inline int SaturatingAdd(int a, int b) {
    return ClampToInt(int64_t{a} + b);
}

// a - b, held at the ends of int's range like SaturatingAdd; its own function
// because the smallest int has no negative to add.
inline int SaturatingSubtract(int a, int b) {
    return ClampToInt(int64_t{a} - b);
}

// Turns `rotation` further by `angle` radians about `axis`: both the turn and
// the rotation are normalized first, then the turn is applied after the
// rotation (QuaternionMultiply(rotation, turn)). Bodies, planets and spinning
// decorations keep their orientation with it.
inline void QuaternionRotateAboutAxis(Quaternion& rotation, const Vector3& axis, float angle) {
    const Quaternion turn = QuaternionNormalize(QuaternionRotationAxis(axis, angle));
    rotation = QuaternionMultiply(QuaternionNormalize(rotation), turn);
}

}  // namespace Vantorin
