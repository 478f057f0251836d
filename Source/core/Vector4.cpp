/*
 * Multiplies homogeneous row vectors by 4x4 matrices and keeps w, leaving the division to the
 * caller.
 */
#include "core/Vector4.h"

#include "core/Matrix.h"

namespace Vantorin {

Vector4 Vector4Transform(const Vector4& v, const Matrix& m) {
    Vector4 result;
    // These pointers let one loop write each column's sum to its component.
    float* out[4] = {&result.x, &result.y, &result.z, &result.w};
    for (int column = 0; column < 4; ++column) {
        *out[column] = v.x * m.m[0][column] + v.y * m.m[1][column] + v.z * m.m[2][column] +
                       v.w * m.m[3][column];
    }
    return result;
}

Vector4 Vector3Transform(const Vector3& point, const Matrix& m) {
    return Vector4Transform(Vector4(point, 1.0f), m);
}

}  // namespace Vantorin
