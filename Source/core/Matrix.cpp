/*
 * Builds, combines and inverts 4x4 float matrices for row vectors: the vector stands on the left,
 * so translation sits in the fourth row and the left factor of a product acts first. Some builders
 * start from the default Matrix, the identity, and overwrite the cells that differ; the others
 * pass all sixteen cells in row order. Determinant and inverse share one set of 2x2 minors. No
 * state is kept between calls.
 */
#include "core/Matrix.h"

#include <cmath>

namespace Vantorin {
namespace {

// The twelve 2x2 minors from which both the determinant and the adjugate of a
// 4x4 matrix are built (Laplace expansion along the first two rows).
struct Minors {
    // The s minors come from rows 0 and 1, the c minors from rows 2 and 3; an s and a c with the
    // same digit use the same two columns.
    explicit Minors(const float (&a)[4][4]) {
        s0 = a[0][0] * a[1][1] - a[1][0] * a[0][1];
        s1 = a[0][0] * a[1][2] - a[1][0] * a[0][2];
        s2 = a[0][0] * a[1][3] - a[1][0] * a[0][3];
        s3 = a[0][1] * a[1][2] - a[1][1] * a[0][2];
        s4 = a[0][1] * a[1][3] - a[1][1] * a[0][3];
        s5 = a[0][2] * a[1][3] - a[1][2] * a[0][3];
        c5 = a[2][2] * a[3][3] - a[3][2] * a[2][3];
        c4 = a[2][1] * a[3][3] - a[3][1] * a[2][3];
        c3 = a[2][1] * a[3][2] - a[3][1] * a[2][2];
        c2 = a[2][0] * a[3][3] - a[3][0] * a[2][3];
        c1 = a[2][0] * a[3][2] - a[3][0] * a[2][2];
        c0 = a[2][0] * a[3][1] - a[3][0] * a[2][1];
    }
    // Pairs each s with the c of the other two columns, so their digits add up to 5. Scaling by 2,
    // 4 and 5 leaves only s0 = 8 and c5 = 5: 40.
    float Determinant() const { return s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0; }
    float s0, s1, s2, s3, s4, s5, c0, c1, c2, c3, c4, c5;
};

}  // namespace

// Exact, without tolerance: 0 equals -0, and a matrix holding a NaN differs even from itself.
bool Matrix::operator==(const Matrix& other) const {
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            if (m[row][column] != other.m[row][column]) return false;
    return true;
}

Matrix MatrixIdentity() {
    return Matrix();
}

// Applies a first, then b: to scale an object about its own origin before moving it, pass the
// scaling as a.
Matrix MatrixMultiply(const Matrix& a, const Matrix& b) {
    Matrix result;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            result.m[row][column] = a.m[row][0] * b.m[0][column] + a.m[row][1] * b.m[1][column] +
                                    a.m[row][2] * b.m[2][column] + a.m[row][3] * b.m[3][column];
        }
    }
    return result;
}

Matrix MatrixTranspose(const Matrix& matrix) {
    Matrix result;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) result.m[row][column] = matrix.m[column][row];
    return result;
}

float MatrixDeterminant(const Matrix& matrix) {
    return Minors(matrix.m).Determinant();
}

Matrix MatrixInverse(const Matrix& matrix, float* determinant) {
    const float(&a)[4][4] = matrix.m;
    const Minors n(a);
    const float det = n.Determinant();
    // Stored before the singular check, so a caller can tell the identity returned as a fallback
    // from a real inverse.
    if (determinant) *determinant = det;
    // Overflowed or NaN determinants end here too, before they could spread through every cell.
    if (det == 0.0f || !std::isfinite(det)) return Matrix();

    const float d = 1.0f / det;
    // The adjugate times 1 / det: in each row the first two cells use c minors, the last two s
    // minors. For scaling by 2, 4 and 5 the first cell is 4 * 5 / 40 = 0.5.
    return Matrix((a[1][1] * n.c5 - a[1][2] * n.c4 + a[1][3] * n.c3) * d,
                  (-a[0][1] * n.c5 + a[0][2] * n.c4 - a[0][3] * n.c3) * d,
                  (a[3][1] * n.s5 - a[3][2] * n.s4 + a[3][3] * n.s3) * d,
                  (-a[2][1] * n.s5 + a[2][2] * n.s4 - a[2][3] * n.s3) * d,

                  (-a[1][0] * n.c5 + a[1][2] * n.c2 - a[1][3] * n.c1) * d,
                  (a[0][0] * n.c5 - a[0][2] * n.c2 + a[0][3] * n.c1) * d,
                  (-a[3][0] * n.s5 + a[3][2] * n.s2 - a[3][3] * n.s1) * d,
                  (a[2][0] * n.s5 - a[2][2] * n.s2 + a[2][3] * n.s1) * d,

                  (a[1][0] * n.c4 - a[1][1] * n.c2 + a[1][3] * n.c0) * d,
                  (-a[0][0] * n.c4 + a[0][1] * n.c2 - a[0][3] * n.c0) * d,
                  (a[3][0] * n.s4 - a[3][1] * n.s2 + a[3][3] * n.s0) * d,
                  (-a[2][0] * n.s4 + a[2][1] * n.s2 - a[2][3] * n.s0) * d,

                  (-a[1][0] * n.c3 + a[1][1] * n.c1 - a[1][2] * n.c0) * d,
                  (a[0][0] * n.c3 - a[0][1] * n.c1 + a[0][2] * n.c0) * d,
                  (-a[3][0] * n.s3 + a[3][1] * n.s1 - a[3][2] * n.s0) * d,
                  (a[2][0] * n.s3 - a[2][1] * n.s1 + a[2][2] * n.s0) * d);
}

Matrix MatrixTranslation(float x, float y, float z) {
    Matrix result;
    result.m[3][0] = x;
    result.m[3][1] = y;
    result.m[3][2] = z;
    return result;
}

Matrix MatrixTranslation(const Vector3& offset) {
    return MatrixTranslation(offset.x, offset.y, offset.z);
}

Matrix MatrixScaling(float x, float y, float z) {
    Matrix result;
    result.m[0][0] = x;
    result.m[1][1] = y;
    result.m[2][2] = z;
    return result;
}

Matrix MatrixScaling(const Vector3& scale) {
    return MatrixScaling(scale.x, scale.y, scale.z);
}

// A positive angle turns y towards z: a quarter turn takes (0, 1, 0) to (0, 0, 1).
Matrix MatrixRotationX(float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    Matrix result;
    result.m[1][1] = c;
    result.m[1][2] = s;
    result.m[2][1] = -s;
    result.m[2][2] = c;
    return result;
}

// Turns z towards x, so the minus sign sits above the diagonal, unlike in the X and Z rotations.
Matrix MatrixRotationY(float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    Matrix result;
    result.m[0][0] = c;
    result.m[0][2] = -s;
    result.m[2][0] = s;
    result.m[2][2] = c;
    return result;
}

Matrix MatrixRotationZ(float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    Matrix result;
    result.m[0][0] = c;
    result.m[0][1] = s;
    result.m[1][0] = -s;
    result.m[1][1] = c;
    return result;
}

Matrix MatrixRotationAxis(const Vector3& axis, float angle) {
    const Vector3 n = Vector3NormalizeOrZero(axis);
    // With a zero axis the formula below would leave c on the diagonal and scale by the cosine
    // instead of rotating.
    if (n == Vector3()) return Matrix();
    // Rodrigues' rotation c·I + (1 - c)·n nᵀ + s·[n]×, transposed for row vectors.
    const float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
    // clang-format off
    return Matrix(t * n.x * n.x + c,       t * n.x * n.y + s * n.z, t * n.x * n.z - s * n.y, 0.0f,
                  t * n.x * n.y - s * n.z, t * n.y * n.y + c,       t * n.y * n.z + s * n.x, 0.0f,
                  t * n.x * n.z + s * n.y, t * n.y * n.z - s * n.x, t * n.z * n.z + c,       0.0f,
                  0.0f,                    0.0f,                    0.0f,                    1.0f);
    // clang-format on
}

// Needs eye and at to differ and up not to be parallel to the view direction; otherwise axes
// become zero and the matrix is singular.
Matrix MatrixLookAtLH(const Vector3& eye, const Vector3& at, const Vector3& up) {
    const Vector3 zAxis = Vector3NormalizeOrZero(at - eye);
    const Vector3 xAxis = Vector3NormalizeOrZero(Cross(up, zAxis));
    // Already unit length, as zAxis and xAxis are perpendicular unit vectors.
    const Vector3 yAxis = Cross(zAxis, xAxis);
    // The camera's axes as columns: the transpose of its rotation, which is the
    // inverse for an orthonormal basis; the fourth row moves the eye to the origin.
    // clang-format off
    return Matrix(xAxis.x,           yAxis.x,           zAxis.x,           0.0f,
                  xAxis.y,           yAxis.y,           zAxis.y,           0.0f,
                  xAxis.z,           yAxis.z,           zAxis.z,           0.0f,
                  -Dot(xAxis, eye), -Dot(yAxis, eye), -Dot(zAxis, eye), 1.0f);
    // clang-format on
}

// Depth is not linear: with zNear 1 and zFar 3, depth is 1.5 and a point at z = 2 lands at (3 -
// 1.5) / 2 = 0.75.
Matrix MatrixPerspectiveFovLH(float fieldOfViewY, float aspect, float zNear, float zFar) {
    const float yScale = 1.0f / std::tan(fieldOfViewY * 0.5f);
    const float xScale = yScale / aspect;
    const float depth = zFar / (zFar - zNear);
    // w = view-space z; depth (z - zNear) * zFar / (zFar - zNear) divided by it
    // is 0 at zNear and 1 at zFar.
    // clang-format off
    return Matrix(xScale, 0.0f,   0.0f,           0.0f,
                  0.0f,   yScale, 0.0f,           0.0f,
                  0.0f,   0.0f,   depth,          1.0f,
                  0.0f,   0.0f,   -zNear * depth, 0.0f);
    // clang-format on
}

// Leaves w at 1, so depth is linear: with zNear 1 and zFar 5, z = 3 gives 3 * 0.25 - 0.25 = 0.5.
// The view volume is centred, so x = width / 2 maps to 1.
Matrix MatrixOrthoLH(float width, float height, float zNear, float zFar) {
    // clang-format off
    return Matrix(2.0f / width, 0.0f,          0.0f,                   0.0f,
                  0.0f,         2.0f / height, 0.0f,                   0.0f,
                  0.0f,         0.0f,          1.0f / (zFar - zNear),  0.0f,
                  0.0f,         0.0f,          zNear / (zNear - zFar), 1.0f);
    // clang-format on
}

}  // namespace Vantorin
