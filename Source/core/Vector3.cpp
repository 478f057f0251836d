/*
 * Normalizes 3D vectors and multiplies them as row vectors by 4x4 matrices. The projecting version
 * builds on the affine one and adds the division by w; the one for directions leaves the
 * translation row out.
 */
#include "core/Vector3.h"

#include "core/Assert.h"
#include "core/Matrix.h"

namespace Vantorin {

float Vector3::Normalize() {
    const float length = Length();
    VANTORIN_FAIL_RETURN_VALUE(length == 0.0f, 0.0f, "Trying to normalize a vector of length 0.");
    // The length is taken before the components change: (3, 0, 4) has length 5 and becomes (0.6,
    // 0, 0.8).
    x /= length;
    y /= length;
    z /= length;
    return length;
}

Vector3 Vector3::GetNormalized() const {
    Vector3 copy(*this);
    copy.Normalize();
    return copy;
}

Vector3 TransformPoint(const Vector3& p, const Matrix& m) {
    return Vector3(p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
                   p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
                   p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2]);
}

Vector3 Vector3TransformCoord(const Vector3& p, const Matrix& m) {
    const Vector3 result = TransformPoint(p, m);
    // An affine matrix has 0, 0, 0, 1 in this column, so w is 1.
    const float w = p.x * m.m[0][3] + p.y * m.m[1][3] + p.z * m.m[2][3] + m.m[3][3];
    if (w == 0.0f) return result;
    return result / w;
}

Vector3 Vector3TransformNormal(const Vector3& d, const Matrix& m) {
    return Vector3(d.x * m.m[0][0] + d.y * m.m[1][0] + d.z * m.m[2][0],
                   d.x * m.m[0][1] + d.y * m.m[1][1] + d.z * m.m[2][1],
                   d.x * m.m[0][2] + d.y * m.m[1][2] + d.z * m.m[2][2]);
}

}  // namespace Vantorin
