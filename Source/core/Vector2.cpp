/*
 * Scales 2D vectors to unit length and takes points and directions through 4x4 matrices as row
 * vectors whose z is 0.
 */
#include "core/Vector2.h"

#include "core/Assert.h"
#include "core/Matrix.h"

namespace Vantorin {

float Vector2::Normalize() {
    const float length = Length();
    VANTORIN_FAIL_RETURN_VALUE(length == 0.0f, 0.0f, "Trying to normalize a vector of length 0.");
    const float inverse = 1.0f / length;
    x *= inverse;
    y *= inverse;
    return length;
}

Vector2 Vector2TransformCoord(const Vector2& p, const Matrix& m) {
    const Vector2 result(p.x * m.m[0][0] + p.y * m.m[1][0] + m.m[3][0],
                         p.x * m.m[0][1] + p.y * m.m[1][1] + m.m[3][1]);
    // With z at 0 the third row drops out; an affine matrix gives w = 1, so dividing changes
    // nothing.
    const float w = p.x * m.m[0][3] + p.y * m.m[1][3] + m.m[3][3];
    if (w == 0.0f) return result;
    return result / w;
}

Vector2 Vector2TransformNormal(const Vector2& d, const Matrix& m) {
    return Vector2(d.x * m.m[0][0] + d.y * m.m[1][0], d.x * m.m[0][1] + d.y * m.m[1][1]);
}

}  // namespace Vantorin
