/*
 * Checks the vector, matrix, quaternion and plane math against values worked out by hand and
 * against each other, so that a rotation must come out the same by matrix and by quaternion. The
 * cases rest on shared conventions: points are row vectors, translation sits in the last row, the
 * left factor of a product applies first, and views are left-handed with depth from 0 to 1. Near
 * and SameRotation compare within a tolerance where rounding is expected, while EXPECT_EQ demands
 * exact results. Degenerate input has to give a defined result, such as an identity matrix or an
 * unchanged vector.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>

#include "AssertRecorder.h"
#include "core/Math.h"
#include "core/Matrix.h"
#include "core/PlaneEquation.h"
#include "core/Quaternion.h"
#include "core/Vector2.h"
#include "core/Vector3.h"
#include "core/Vector4.h"

namespace Vantorin {
namespace {

// An absolute limit for each component, not relative to its size, so tests with larger values or
// longer calculations pass a wider one.
constexpr float kTolerance = 1e-5f;

// A stream prints six significant digits by default, so two vectors that differ by less can look
// the same in a failure message.
std::string Text(const Vector3& v) {
    std::ostringstream out;
    out << "(" << v.x << ", " << v.y << ", " << v.z << ")";
    return out.str();
}

std::string Text(const Matrix& m) {
    std::ostringstream out;
    for (int row = 0; row < 4; ++row) {
        out << "\n  ";
        for (int column = 0; column < 4; ++column) out << m.m[row][column] << " ";
    }
    return out.str();
}

::testing::AssertionResult Near(const Vector3& actual, const Vector3& expected,
                                float tolerance = kTolerance) {
    // With <= a tolerance of 0 still accepts equal values. A NaN makes its comparison false, so it
    // ends in the failure below.
    if (std::fabs(actual.x - expected.x) <= tolerance &&
        std::fabs(actual.y - expected.y) <= tolerance &&
        std::fabs(actual.z - expected.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << Text(actual) << " is not " << Text(expected);
}

::testing::AssertionResult Near(const Matrix& actual, const Matrix& expected,
                                float tolerance = kTolerance) {
    // The test is a negated <= rather than a >, because a NaN makes both comparisons false: with >
    // a matrix full of NaN would count as near.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            if (!(std::fabs(actual.m[row][column] - expected.m[row][column]) <= tolerance))
                return ::testing::AssertionFailure()
                       << Text(actual) << "\nis not" << Text(expected);
    return ::testing::AssertionSuccess();
}

// q and -q are the same rotation.
::testing::AssertionResult SameRotation(const Quaternion& a, const Quaternion& b) {
    // A negative dot product means the two lie on opposite sides, so b is flipped before the
    // difference is taken. For a = (0, 0, 0, 1) and b = (0, 0, 0, -1) the dot is -1, b becomes (0,
    // 0, 0, 1) and the difference is 0. Length still counts: a quaternion twice as long is not
    // accepted.
    const float sign = QuaternionDot(a, b) < 0.0f ? -1.0f : 1.0f;
    const Quaternion d = a - b * sign;
    if (std::fabs(d.x) <= kTolerance && std::fabs(d.y) <= kTolerance &&
        std::fabs(d.z) <= kTolerance && std::fabs(d.w) <= kTolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") is not (" << b.x << ", "
           << b.y << ", " << b.z << ", " << b.w << ")";
}

// A matrix with rotation, non-uniform scale and translation, for round trips.
Matrix SomeAffineMatrix() {
    // Scaling comes first and translation last, so the last row stays exactly (4, -5, 6), neither
    // scaled nor turned. The determinant is 2 * 0.5 * 3 = 3, since the rotation and translation
    // contribute 1; the inverse test relies on that value.
    return MatrixScaling(2.0f, 0.5f, 3.0f) * MatrixRotationAxis(Vector3(1, 2, 3), 0.7f) *
           MatrixTranslation(4.0f, -5.0f, 6.0f);
}

TEST(Vector3Test, NormalizeAndLength) {
    Vector3 v(3.0f, 0.0f, 4.0f);
    EXPECT_EQ(v.Length(), 5.0f);
    // Normalize returns the length from before the change, so a caller gets both from one call.
    EXPECT_EQ(v.Normalize(), 5.0f);
    EXPECT_TRUE(Near(v, Vector3(0.6f, 0.0f, 0.8f), 1e-7f));
    EXPECT_TRUE(Near(Vector3(0, -2, 0).GetNormalized(), Vector3(0, -1, 0), 0.0f));
    EXPECT_TRUE(Vector3(1, 2, 3) == Vector3(1, 2, 3));
    // Equality has no tolerance: a difference of 0.0001 in one component is enough.
    EXPECT_TRUE(Vector3(1, 2, 3) != Vector3(1, 2, 3.0001f));
}

// A zero vector has no direction, and dividing by its length would give NaN. The vector stays as
// it was and the returned 0 tells the caller.
TEST(Vector3Test, ZeroLengthIsLeftUnchanged) {
    AssertRecorder recorder;
    Vector3 zero;
    EXPECT_EQ(zero.Normalize(), 0.0f);
    EXPECT_EQ(zero, Vector3());
    EXPECT_EQ(Vector3().GetNormalized(), Vector3());
    Vector2 flat;
    EXPECT_EQ(flat.Normalize(), 0.0f);
    EXPECT_EQ(flat, Vector2());
    if (VANTORIN_DEVELOPMENT) {
        // One report for each of the three calls above: Normalize, GetNormalized and the
        // two-dimensional Normalize. All share the same message and condition text.
        ASSERT_EQ(recorder.Count(), 3u);
        for (const AssertInfo& info : recorder.Reports()) {
            EXPECT_EQ(info.message, "Trying to normalize a vector of length 0.");
            EXPECT_EQ(info.condition, "length == 0.0f");
        }
    } else {
        EXPECT_EQ(recorder.Count(), 0u);
    }
}

TEST(Vector2Test, NormalizeMultipliesByTheInverseLength) {
    Vector2 v(3.0f, 4.0f);
    EXPECT_EQ(v.Normalize(), 5.0f);
    // The length is 5, so the components are scaled by 0.2 to about 0.6 and 0.8. EXPECT_FLOAT_EQ
    // leaves room for a few units in the last place.
    EXPECT_FLOAT_EQ(v.x, 3.0f * (1.0f / 5.0f));
    EXPECT_FLOAT_EQ(v.y, 4.0f * (1.0f / 5.0f));
}

TEST(Vector3Test, CrossProducts) {
    struct Case {
        Vector3 a, b, expected;
    };
    // The first three go round the cycle x, y, z; swapping the operands flips the sign, and
    // parallel vectors give zero. For (1, 2, 3) and (4, 5, 6) the terms are 2*6 - 3*5 = -3, 3*4 -
    // 1*6 = 6 and 1*5 - 2*4 = -3.
    const Case cases[] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},   {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},   {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{1, 2, 3}, {4, 5, 6}, {-3, 6, -3}}, {{2, 2, 2}, {1, 1, 1}, {0, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(Cross(c.a, c.b), c.expected) << Text(c.a) << Text(c.b);
}

TEST(Vector3Test, TransformsOfPointsAndDirections) {
    const Matrix translation = MatrixTranslation(7.0f, 8.0f, 9.0f);
    // The origin lands on the translation row.
    EXPECT_EQ(TransformPoint(Vector3(), SomeAffineMatrix()), SomeAffineMatrix().GetTranslation());
    EXPECT_EQ(TransformPoint(Vector3(1, 1, 1), translation), Vector3(8, 9, 10));
    // A direction has no position, so the translation row is left out; using this for a point
    // would lose the movement.
    EXPECT_EQ(Vector3TransformNormal(Vector3(1, 1, 1), translation), Vector3(1, 1, 1));
    EXPECT_EQ(Vector2TransformNormal(Vector2(1, 2), translation), Vector2(1, 2));
    EXPECT_EQ(Vector2TransformCoord(Vector2(1, 2), translation), Vector2(8, 10));

    // TransformPoint ignores the w column; TransformCoord divides by it.
    Matrix projective;
    // A default matrix is the identity, so w becomes 2 for a point. TransformCoord then halves (2,
    // 4, 6) to (1, 2, 3), while Vector3Transform hands back the 2 undivided.
    projective.m[3][3] = 2.0f;
    EXPECT_EQ(TransformPoint(Vector3(2, 4, 6), projective), Vector3(2, 4, 6));
    EXPECT_EQ(Vector3TransformCoord(Vector3(2, 4, 6), projective), Vector3(1, 2, 3));
    EXPECT_EQ(Vector3Transform(Vector3(2, 4, 6), projective), Vector4(2, 4, 6, 2));
    // The w of the input weights the translation row: 0 leaves a direction in place, 1 moves a
    // point by (7, 8, 9).
    EXPECT_EQ(Vector4Transform(Vector4(1, 1, 1, 0), translation), Vector4(1, 1, 1, 0));
    EXPECT_EQ(Vector4Transform(Vector4(1, 1, 1, 1), translation), Vector4(8, 9, 10, 1));
}

TEST(MatrixTest, RotationsTurnTheAxes) {
    struct Case {
        const char* name;
        Matrix rotation;
        Vector3 from, to;
    };
    // Positive angles take x to y, y to z and z to x. A third of a turn about (1, 1, 1) moves each
    // axis on to the next. The axis (0, 0, 5) shows that its length does not matter, and a zero
    // axis leaves the point where it was.
    const Case cases[] = {
        {"Z +90", MatrixRotationZ(kHalfPi), {1, 0, 0}, {0, 1, 0}},
        {"Z -90", MatrixRotationZ(-kHalfPi), {1, 0, 0}, {0, -1, 0}},
        {"X +90", MatrixRotationX(kHalfPi), {0, 1, 0}, {0, 0, 1}},
        {"Y +90", MatrixRotationY(kHalfPi), {0, 0, 1}, {1, 0, 0}},
        {"Y +90 of x", MatrixRotationY(kHalfPi), {1, 0, 0}, {0, 0, -1}},
        {"axis z", MatrixRotationAxis(Vector3(0, 0, 5), kHalfPi), {1, 0, 0}, {0, 1, 0}},
        {"axis 111", MatrixRotationAxis(Vector3(1, 1, 1), kTwoPi / 3.0f), {1, 0, 0}, {0, 1, 0}},
        {"axis 111 of y",
         MatrixRotationAxis(Vector3(1, 1, 1), kTwoPi / 3.0f),
         {0, 1, 0},
         {0, 0, 1}},
        {"zero axis", MatrixRotationAxis(Vector3(), 1.0f), {1, 2, 3}, {1, 2, 3}},
        {"quaternion z",
         MatrixRotationQuaternion(QuaternionRotationAxis(Vector3(0, 0, 1), kHalfPi)),
         {1, 0, 0},
         {0, 1, 0}},
        {"scaling", MatrixScaling(2, 3, 4), {1, 1, 1}, {2, 3, 4}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(Near(TransformPoint(c.from, c.rotation), c.to)) << c.name;
}

TEST(MatrixTest, AxisRotationMatchesTheAxisFunctions) {
    // The angles cover both signs, zero, and values beyond a quarter turn, where the cosine is
    // negative. A wrong sign in a sine term would pass at 0 but not at the others.
    for (float angle : {-2.5f, -0.3f, 0.0f, 0.7f, 1.9f, 3.1f}) {
        EXPECT_TRUE(Near(MatrixRotationAxis(Vector3(1, 0, 0), angle), MatrixRotationX(angle)))
            << angle;
        EXPECT_TRUE(Near(MatrixRotationAxis(Vector3(0, 1, 0), angle), MatrixRotationY(angle)))
            << angle;
        EXPECT_TRUE(Near(MatrixRotationAxis(Vector3(0, 0, 1), angle), MatrixRotationZ(angle)))
            << angle;
    }
}

TEST(MatrixTest, MultiplicationAppliesTheLeftMatrixFirst) {
    const Matrix translate = MatrixTranslation(1, 0, 0);
    const Matrix rotate = MatrixRotationZ(kHalfPi);
    // Moved to (1, 0, 0), then turned onto the y axis.
    EXPECT_TRUE(Near(TransformPoint(Vector3(), translate * rotate), Vector3(0, 1, 0)));
    // Turned (the origin stays), then moved.
    EXPECT_TRUE(Near(TransformPoint(Vector3(), rotate * translate), Vector3(1, 0, 0)));

    // A product must do in one step what its factors do one after the other, here with scale,
    // rotation and translation mixed so that a swapped order shows.
    const Matrix a = SomeAffineMatrix(), b = MatrixRotationX(0.4f) * MatrixTranslation(0, 2, 0);
    const Vector3 p(0.5f, -1.5f, 2.5f);
    EXPECT_TRUE(
        Near(TransformPoint(p, MatrixMultiply(a, b)), TransformPoint(TransformPoint(p, a), b)));
    // The in-place form multiplies on the right, so b applies after what c already does. The
    // comparison is exact: both forms must round alike.
    Matrix c = a;
    c *= b;
    EXPECT_EQ(c, a * b);
    EXPECT_EQ(MatrixIdentity() * a, a);
}

TEST(MatrixTest, InverseRoundTripAndDeterminant) {
    struct Case {
        const char* name;
        Matrix matrix;
        float determinant;
    };
    // The 0 for the projection marks a determinant that is not compared with the table; the real
    // one is about 2.26. It is still checked against MatrixDeterminant below.
    const Case cases[] = {
        {"identity", Matrix(), 1.0f},
        {"scaling", MatrixScaling(2, 3, 4), 24.0f},
        {"rotation", MatrixRotationAxis(Vector3(-1, 2, 0.5f), 2.0f), 1.0f},
        {"affine", SomeAffineMatrix(), 3.0f},
        {"view", MatrixLookAtLH(Vector3(3, 4, -5), Vector3(0, 1, 0), Vector3(0, 1, 0)), 1.0f},
        {"projection", MatrixPerspectiveFovLH(1.0f, 1.5f, 1.0f, 100.0f), 0.0f},
    };
    for (const Case& c : cases) {
        // None of the cases has a determinant of -1, so a value left unwritten would be noticed.
        float determinant = -1.0f;
        const Matrix inverse = MatrixInverse(c.matrix, &determinant);
        if (c.determinant != 0.0f) {
            EXPECT_NEAR(determinant, c.determinant, 1e-4f) << c.name;
        }
        EXPECT_NEAR(determinant, MatrixDeterminant(c.matrix), 1e-6f) << c.name;
        // The inverse is tried on both sides, with a wider tolerance because the errors of the
        // inversion and the product add up.
        EXPECT_TRUE(Near(c.matrix * inverse, Matrix(), 1e-4f)) << c.name;
        EXPECT_TRUE(Near(inverse * c.matrix, Matrix(), 1e-4f)) << c.name;
    }
    // A point goes there and back.
    const Vector3 p(1, -2, 3);
    EXPECT_TRUE(Near(
        TransformPoint(TransformPoint(p, SomeAffineMatrix()), MatrixInverse(SomeAffineMatrix())), p,
        1e-4f));
}

TEST(MatrixTest, SingularMatrixGivesIdentityAndZeroDeterminant) {
    // Scaling z by 0 flattens space, so no inverse exists. The identity comes back in its place,
    // and the determinant of 0 is how a caller can tell this from the true inverse of an identity.
    Matrix flat = MatrixScaling(1, 1, 0);
    float determinant = -1.0f;
    EXPECT_EQ(MatrixInverse(flat, &determinant), Matrix());
    EXPECT_EQ(determinant, 0.0f);
    Matrix broken;
    // A NaN makes the determinant NaN, which a plain comparison with 0 would not catch, yet the
    // result must still be the identity.
    broken.m[0][0] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(MatrixInverse(broken), Matrix());
}

TEST(MatrixTest, Transpose) {
    // The constructor takes its values row by row, so the 2 at row 0, column 1 has to end up at
    // row 1, column 0.
    const Matrix m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    const Matrix t = MatrixTranspose(m);
    EXPECT_EQ(t, Matrix(1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16));
    EXPECT_EQ(MatrixTranspose(t), m);
    // The transpose of a rotation is its inverse.
    const Matrix r = MatrixRotationAxis(Vector3(3, -1, 2), 1.2f);
    // This holds because the rows of a rotation are unit length and perpendicular to each other;
    // with any scale in the matrix the product would not be the identity.
    EXPECT_TRUE(Near(r * MatrixTranspose(r), Matrix()));
}

TEST(MatrixTest, LookAtPutsTheEyeAtTheOriginLookingAlongZ) {
    // Eye behind the origin, looking forward: the view only moves the world.
    const Matrix forward = MatrixLookAtLH(Vector3(0, 0, -10), Vector3(), Vector3(0, 1, 0));
    // The world moves opposite to the eye: with the eye at z = -10, the origin ends up 10 units
    // ahead.
    EXPECT_TRUE(Near(forward, MatrixTranslation(0, 0, 10)));

    struct Case {
        Vector3 eye, at, up;
        Vector3 world, view;
    };
    const Case cases[] = {
        // The target is straight ahead, at the distance from the eye.
        {{10, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 0, 0}, {0, 0, 10}},
        // Looking along -x, world +z is on the right.
        {{10, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 0, 5}, {5, 0, 10}},
        {{10, 0, 0}, {0, 0, 0}, {0, 1, 0}, {10, 3, 0}, {0, 3, 0}},
        // Looking down with +z as up: world +x is on the right.
        {{0, 20, 0}, {0, 0, 0}, {0, 0, 1}, {4, 0, 2}, {4, 2, 20}},
        // The up vector need not be unit or perpendicular.
        {{1, 2, 3}, {1, 2, 13}, {0, 5, 5}, {2, 3, 8}, {1, 1, 5}},
    };
    // In the downward case the eye is at (0, 20, 0), so (4, 0, 2) lies at (4, -20, 2) from it.
    // Forward is -y, giving depth 20; right is +x, giving 4; and up is +z, giving 2.
    for (const Case& c : cases) {
        const Matrix view = MatrixLookAtLH(c.eye, c.at, c.up);
        EXPECT_TRUE(Near(TransformPoint(c.world, view), c.view)) << Text(c.eye) << Text(c.world);
        EXPECT_TRUE(Near(TransformPoint(c.eye, view), Vector3())) << Text(c.eye);
    }

    // Degenerate input gives numbers, not NaN.
    const Matrix degenerate = MatrixLookAtLH(Vector3(0, 5, 0), Vector3(0, 0, 0), Vector3(0, 1, 0));
    // The view direction here is parallel to the up vector, so their cross product is zero and
    // gives no right axis. Infinity is ruled out as well as NaN.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_TRUE(std::isfinite(degenerate.m[row][column]));
}

TEST(MatrixTest, PerspectiveMapsNearAndFarToZeroAndOne) {
    struct Case {
        float fieldOfView, aspect, zNear, zFar;
    };
    const Case cases[] = {
        {kHalfPi, 1.0f, 1.0f, 100.0f},
        {kPi / 4.0f, 16.0f / 9.0f, 0.1f, 1000.0f},
        {1.2f, 0.75f, 5.0f, 6.0f},
    };
    for (const Case& c : cases) {
        const Matrix p = MatrixPerspectiveFovLH(c.fieldOfView, c.aspect, c.zNear, c.zFar);
        // Half the height of the view at distance 1; it grows in proportion to the distance. For a
        // field of view of a quarter turn it is 1.
        const float halfHeight = std::tan(c.fieldOfView / 2.0f);
        const float middle = (c.zNear + c.zFar) / 2.0f;
        EXPECT_NEAR(Vector3TransformCoord(Vector3(0, 0, c.zNear), p).z, 0.0f, 1e-5f);
        EXPECT_NEAR(Vector3TransformCoord(Vector3(0, 0, c.zFar), p).z, 1.0f, 1e-5f);
        const float depth = Vector3TransformCoord(Vector3(0, 0, middle), p).z;
        // Depth is not linear, so the middle is checked against bounds and not against 0.5. With
        // near 1 and far 100, the middle at 50.5 already maps to about 0.99.
        EXPECT_GT(depth, 0.0f);
        EXPECT_LT(depth, 1.0f);
        // The top right corner of the view at any depth.
        const Vector3 corner(middle * halfHeight * c.aspect, middle * halfHeight, middle);
        // The half width is the half height times the aspect. The division by w cancels the growth
        // with distance, so the corner reaches 1 at whatever depth it is taken.
        const Vector3 clip = Vector3TransformCoord(corner, p);
        EXPECT_NEAR(clip.x, 1.0f, 1e-4f);
        EXPECT_NEAR(clip.y, 1.0f, 1e-4f);
        // w is the view depth.
        EXPECT_NEAR(Vector3Transform(corner, p).w, middle, 1e-4f);
    }
}

TEST(MatrixTest, OrthographicMapsTheBox) {
    const Matrix p = MatrixOrthoLH(800.0f, 600.0f, 1.0f, 11.0f);
    struct Case {
        Vector3 view, clip;
    };
    // x is divided by half the width, y by half the height, and depth runs linearly from near to
    // far. For the last case that is 200 / 400 = 0.5, -150 / 300 = -0.5 and (3.5 - 1) / 10 = 0.25.
    // Unlike in perspective, the middle depth of 6 maps to exactly 0.5.
    const Case cases[] = {
        {{400, 300, 1}, {1, 1, 0}},
        {{-400, -300, 11}, {-1, -1, 1}},
        {{0, 0, 6}, {0, 0, 0.5f}},
        {{200, -150, 3.5f}, {0.5f, -0.5f, 0.25f}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(Near(Vector3TransformCoord(c.view, p), c.clip)) << Text(c.view);
}

TEST(QuaternionTest, AgreesWithMatrices) {
    struct Case {
        Vector3 axis;
        float angle;
    };
    // In a half turn w is the cosine of a quarter turn, about 0, so a conversion from the matrix
    // cannot divide by w and must start from another component. The half turns about x, y, z and
    // (1, 1, 0) make different components the largest, and -3.1 comes close to the same limit from
    // the other side.
    const Case cases[] = {
        {{1, 0, 0}, 0.5f},     {{0, 1, 0}, -1.0f}, {{0, 0, 1}, kHalfPi}, {{1, 2, 3}, 2.0f},
        {{-4, 1, 0.5f}, 3.0f}, {{0, 0, 1}, kPi},   {{1, 0, 0}, kPi},     {{0, 1, 0}, kPi},
        {{1, 1, 0}, kPi},      {{2, -1, 7}, 0.0f}, {{1, 1, 1}, -3.1f},
    };
    for (const Case& c : cases) {
        const Quaternion q = QuaternionRotationAxis(c.axis, c.angle);
        // Most of these axes are not unit length, so this also shows that the axis is normalized
        // before use.
        EXPECT_NEAR(QuaternionLength(q), 1.0f, 1e-6f);
        const Matrix m = MatrixRotationAxis(c.axis, c.angle);
        EXPECT_TRUE(Near(MatrixRotationQuaternion(q), m)) << Text(c.axis) << c.angle;
        // Back from the matrix, including the half turns, whose trace is -1.
        EXPECT_TRUE(SameRotation(QuaternionRotationMatrix(m), q)) << Text(c.axis) << c.angle;
        // The translation row does not matter.
        Matrix moved = m;
        moved.SetTranslation(Vector3(5, 6, 7));
        EXPECT_TRUE(SameRotation(QuaternionRotationMatrix(moved), q)) << Text(c.axis) << c.angle;
    }
    // A zero axis gives the identity, as it does for MatrixRotationAxis, so both ways of building
    // a rotation agree on bad input too.
    EXPECT_EQ(QuaternionRotationAxis(Vector3(), 1.0f), Quaternion());
    EXPECT_EQ(MatrixRotationQuaternion(Quaternion()), Matrix());
}

TEST(QuaternionTest, MultiplyAppliesTheFirstRotationFirst) {
    const Quaternion a = QuaternionRotationAxis(Vector3(1, 0, 0), kHalfPi);
    const Quaternion b = QuaternionRotationAxis(Vector3(0, 0, 1), kHalfPi);
    // The product is read from left to right, a before b, the same as for matrices. Textbook
    // quaternion products apply the right factor first, so a formula taken from there needs its
    // operands swapped.
    const Matrix both = MatrixRotationQuaternion(QuaternionMultiply(a, b));
    EXPECT_TRUE(Near(both, MatrixRotationQuaternion(a) * MatrixRotationQuaternion(b)));
    // y turns to z about x, then z stays put about z.
    EXPECT_TRUE(Near(TransformPoint(Vector3(0, 1, 0), both), Vector3(0, 0, 1)));
    // The other order: y turns to -x about z, then stays about x.
    EXPECT_TRUE(
        Near(TransformPoint(Vector3(0, 1, 0), MatrixRotationQuaternion(b * a)), Vector3(-1, 0, 0)));

    // These axes have no zero component, so a wrong sign in one term of the product cannot hide
    // behind a zero.
    const Quaternion c = QuaternionRotationAxis(Vector3(1, -2, 0.5f), 1.3f);
    const Quaternion d = QuaternionRotationAxis(Vector3(-3, 1, 2), -0.6f);
    EXPECT_TRUE(Near(MatrixRotationQuaternion(c * d),
                     MatrixRotationQuaternion(c) * MatrixRotationQuaternion(d)));
}

TEST(QuaternionTest, NormalizeConjugateInverse) {
    const Quaternion q(1, 2, 3, 4);
    const Quaternion unit = QuaternionNormalize(q);
    EXPECT_NEAR(QuaternionLength(unit), 1.0f, 1e-6f);
    // The squared length of q is 1 + 4 + 9 + 16 = 30, so its inverse is the conjugate divided by
    // 30. The conjugate alone undoes a rotation just for a unit quaternion, which is why the next
    // check uses unit.
    EXPECT_TRUE(SameRotation(q * QuaternionInverse(q), Quaternion()));
    EXPECT_TRUE(SameRotation(unit * QuaternionConjugate(unit), Quaternion()));
    EXPECT_EQ(QuaternionConjugate(q), Quaternion(-1, -2, -3, 4));
    // A zero quaternion has no direction to keep. Both functions hand it back unchanged rather
    // than divide by 0.
    EXPECT_EQ(QuaternionNormalize(Quaternion(0, 0, 0, 0)), Quaternion(0, 0, 0, 0));
    EXPECT_EQ(QuaternionInverse(Quaternion(0, 0, 0, 0)), Quaternion(0, 0, 0, 0));
}

TEST(QuaternionTest, Slerp) {
    const Vector3 z(0, 0, 1);
    const Quaternion start = QuaternionIdentity();
    const Quaternion end = QuaternionRotationAxis(z, kHalfPi);
    struct Case {
        Quaternion from, to;
        float t;
        Quaternion expected;
    };
    // The angle grows evenly with t: a quarter of the way to 90 degrees is 22.5. The dot with -end
    // is negative, and without a flip the path would go the long way round. For nearly equal
    // rotations the cosine between them rounds to 1, so a division by the sine of the angle would
    // be a division by 0.
    const Case cases[] = {
        {start, end, 0.0f, start},
        {start, end, 1.0f, end},
        {start, end, 0.5f, QuaternionRotationAxis(z, kHalfPi / 2.0f)},
        {start, end, 0.25f, QuaternionRotationAxis(z, kHalfPi / 4.0f)},
        // -end is the same rotation: still the short way.
        {start, -end, 0.5f, QuaternionRotationAxis(z, kHalfPi / 2.0f)},
        // Nearly equal rotations.
        {end, QuaternionRotationAxis(z, kHalfPi + 1e-4f), 0.5f,
         QuaternionRotationAxis(z, kHalfPi + 0.5e-4f)},
        {end, end, 0.3f, end},
    };
    for (const Case& c : cases) {
        const Quaternion result = QuaternionSlerp(c.from, c.to, c.t);
        EXPECT_TRUE(SameRotation(result, c.expected)) << c.t;
        // SameRotation already looks at the components; this catches a blend that has drifted away
        // from unit length.
        EXPECT_NEAR(QuaternionLength(result), 1.0f, 1e-5f) << c.t;
    }
}

TEST(MathTest, QuaternionRotateAboutAxis) {
    // A turn about z after a quarter turn about x.
    Quaternion rotation = QuaternionRotationAxis(Vector3(1, 0, 0), kHalfPi);
    // The turn is applied after the rotation already held, about an axis that the earlier turn
    // does not move. The axis is given with length 3 and has to be normalized.
    QuaternionRotateAboutAxis(rotation, Vector3(0, 0, 3), kHalfPi);
    EXPECT_TRUE(Near(MatrixRotationQuaternion(rotation),
                     MatrixRotationX(kHalfPi) * MatrixRotationZ(kHalfPi)));

    // An unnormalized rotation is normalized first; turns add up.
    Quaternion spin(0, 0, 0, 2);
    // Four turns of 45 degrees make a half turn. The start has length 2, and SameRotation would
    // reject the result if that length were carried along.
    for (int i = 0; i < 4; ++i) QuaternionRotateAboutAxis(spin, Vector3(0, 0, 1), kHalfPi / 2.0f);
    EXPECT_TRUE(SameRotation(spin, QuaternionRotationAxis(Vector3(0, 0, 1), kPi)));
}

TEST(MathTest, MinAndMaxOfThree) {
    struct Case {
        float a, b, c, max, min;
    };
    const Case cases[] = {
        {1, 2, 3, 3, 1}, {3, 2, 1, 3, 1}, {2, 3, 1, 3, 1}, {-1, -1, -1, -1, -1}, {5, 5, 0, 5, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Max3(c.a, c.b, c.c), c.max);
        EXPECT_EQ(Min3(c.a, c.b, c.c), c.min);
    }
    // Of equal values the first wins: 0 and -0 compare equal but differ in sign.
    EXPECT_FALSE(std::signbit(Max3(0.0f, -0.0f, -0.0f)));
    // A comparison that let a later equal value win would return 0 here instead of the first
    // argument, -0.
    EXPECT_TRUE(std::signbit(Max3(-0.0f, 0.0f, 0.0f)));
    EXPECT_TRUE(std::signbit(Min3(-0.0f, 0.0f, 0.0f)));
}

// Sums and differences past either end of the range stop at that end; the
// smallest int is subtracted without negating it.
TEST(MathTest, SaturatingSumsAndDifferencesStayWithinTheIntRange) {
    // Overflow of a signed int is undefined behavior in C++, so a sum cannot be formed first and
    // checked afterwards.
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    struct Case {
        int a, b, sum, difference;
    };
    // The cases sit on both sides of the limits. 0 - kMin is one past kMax and stops there, while
    // -1 - kMin is exactly kMax with nothing cut off. 1000000000 + 1500000000 passes 2147483647
    // and is held at it.
    const Case cases[] = {
        {2, 3, 5, -1},
        {-7, 4, -3, -11},
        {0, 0, 0, 0},
        {kMax, 0, kMax, kMax},
        {kMin, 0, kMin, kMin},
        {kMax, 1, kMax, kMax - 1},
        {kMax, kMax, kMax, 0},
        {kMin, -1, kMin, kMin + 1},
        {kMin, kMin, kMin, 0},
        {kMax, kMin, -1, kMax},
        {kMin, kMax, -1, kMin},
        {0, kMin, kMin, kMax},
        {-1, kMin, kMin, kMax},
        {1000000000, 1500000000, kMax, -500000000},
        {-1000000000, -1500000000, kMin, 500000000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SaturatingAdd(c.a, c.b), c.sum) << c.a << " + " << c.b;
        EXPECT_EQ(SaturatingSubtract(c.a, c.b), c.difference) << c.a << " - " << c.b;
    }
}

TEST(PlaneTest, FromPointsNormalizeAndDistance) {
    // The normal is the cross product of the edges from the first point to the second and third,
    // so the order of the points decides which side it faces. Here x cross y gives +z.
    const PlaneEquation floor =
        PlaneFromPoints(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0));
    EXPECT_EQ(floor, PlaneEquation(0, 0, 1, 0));
    const PlaneEquation raised =
        PlaneFromPoints(Vector3(0, 0, 2), Vector3(0, 5, 2), Vector3(5, 0, 2));
    // The edges (0, 5, 0) and (5, 0, 0) give (0, 0, -25), normalized to (0, 0, -1). The last term
    // is 2, so that points with z = 2 come out at 0.
    EXPECT_EQ(raised, PlaneEquation(0, 0, -1, 2));
    // A signed distance, positive on the side the normal points to: (9, 9, 0) lies 2 below the
    // plane and the normal points down. PlaneDotNormal leaves out the last term, as a direction
    // has no position.
    EXPECT_EQ(PlaneDotCoord(raised, Vector3(9, 9, 0)), 2.0f);
    EXPECT_EQ(PlaneDotNormal(raised, Vector3(1, 1, 1)), -1.0f);
    // The fourth term is divided by the length of the normal too, 10 / 5 = 2; otherwise the plane
    // would move.
    EXPECT_EQ(PlaneNormalize(PlaneEquation(0, 3, 4, 10)), PlaneEquation(0, 0.6f, 0.8f, 2.0f));
    EXPECT_EQ(PlaneNormalize(PlaneEquation(0, 0, 0, 5)), PlaneEquation());
    // Points on one line span no plane: the edges are parallel and their cross product is zero.
    EXPECT_EQ(PlaneFromPoints(Vector3(), Vector3(1, 1, 1), Vector3(2, 2, 2)), PlaneEquation());

    // The near and far planes taken from the columns of a view-projection
    // matrix, as frustum culling does, measure distances along the view.
    const Matrix vp = MatrixLookAtLH(Vector3(0, 0, -10), Vector3(), Vector3(0, 1, 0)) *
                      MatrixPerspectiveFovLH(kHalfPi, 1.0f, 1.0f, 50.0f);
    // Rows come first in the index. A row vector times a column gives one clip component, so a
    // column is itself a plane equation in world space.
    const float(&m)[4][4] = vp.m;
    // A point is past the near plane when its clip z is at least 0, which is column 2 by itself.
    // The far plane comes from z <= w, so it is column 3 minus column 2. Both have to be
    // normalized before their values are distances.
    const PlaneEquation nearPlane =
        PlaneNormalize(PlaneEquation(m[0][2], m[1][2], m[2][2], m[3][2]));
    const PlaneEquation farPlane = PlaneNormalize(
        PlaneEquation(m[0][3] - m[0][2], m[1][3] - m[1][2], m[2][3] - m[2][2], m[3][3] - m[3][2]));
    EXPECT_NEAR(PlaneDotCoord(nearPlane, Vector3(3, 4, -9)), 0.0f, 1e-4f);
    // The eye is at z = -10, so the near plane lies at z = -9 and the far plane at z = 40; both
    // normals point into the view, which makes the origin positive for both.
    EXPECT_NEAR(PlaneDotCoord(nearPlane, Vector3(0, 0, 0)), 9.0f, 1e-4f);
    // The far normal is the small difference 1 - 50/49, so rounding errors grow when it is scaled
    // to unit length; hence the wider tolerance.
    EXPECT_NEAR(PlaneDotCoord(farPlane, Vector3(0, 0, 0)), 40.0f, 1e-3f);
}

}  // namespace
}  // namespace Vantorin
