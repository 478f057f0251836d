/*
 * Decides whether two shapes touch, and which of the pair is told of the hit first. TestShapes
 * orders the two inputs by shape type, unpacks their shapes into positions, sizes and matrices,
 * and hands them to the one test written for that pairing. The tests take plain values and keep no
 * state, so each can also be called alone. Box tests look for a separating axis or the nearest
 * point of the box; sphere tests compare a distance with the radius. Velocity and the time step
 * matter only for a sphere against a plane.
 */
#include "physics/CollisionCheck.h"

#include <cmath>
#include <utility>

#include "core/Assert.h"
#include "core/Math.h"
#include "physics/Cube.h"
#include "physics/Line.h"
#include "physics/Plane.h"
#include "physics/Shape.h"
#include "physics/Sphere.h"
#include "physics/Triangle.h"

namespace Vantorin {

namespace {

// A ray with no reach of its own reaches this far.
constexpr float kUnlimitedReach = 100000.0f;
// Cross products of nearly parallel edges give no usable axis.
constexpr float kParallelAxisLimit = 0.0001f;
// Start value of CubeCube's search for the smallest overlap: an overlap must be below this to be
// recorded as the best.
constexpr float kNoOverlapYet = 32768.0f;
// Keeps the edge axes of the segment-box test from vanishing for a segment
// along a world axis.
constexpr float kSegmentAxisSlack = 0.001f;

// Lets the box tests loop over the axes; any k other than 0 or 1 reads z.
float Coord(const Vector3& v, int k) {
    return k == 0 ? v.x : (k == 1 ? v.y : v.z);
}

// Shape sizes are full edge lengths, while the box tests measure from the centre outwards.
Vector3 HalfSize(const Vector3& size) {
    return size * 0.5f;
}

// Holds rotation and translation but no scale, so lengths such as a radius stay the same in the
// cube's frame and the size has to be passed beside it.
Matrix WorldMatrix(const CollisionInput& input) {
    Matrix world = MatrixRotationQuaternion(input.rotation);
    world.SetTranslation(input.position);
    return world;
}

Vector3 CubeSize(const CollisionInput& input) {
    const Shape& shape = *input.shape;
    return Vector3(shape.GetSize(0), shape.GetSize(1), shape.GetSize(2));
}

}  // namespace

// The comparison is strict: spheres of radius 1 and 2 with centres exactly 3 apart do not hit.
bool SphereSphere(const Vector3& centreA, float radiusA, const Vector3& centreB, float radiusB) {
    return (centreB - centreA).Length() < radiusA + radiusB;
}

// Moves the centre into the cube's own frame, where the cube is an axis-aligned box around the
// origin, and compares the distance to the nearest point of that box with the radius.
bool CubeSphere(const Matrix& cube, const Vector3& cubeSize, const Vector3& centre, float radius) {
    const Vector3 local = TransformPoint(centre, MatrixInverse(cube));
    const Vector3 half = HalfSize(cubeSize);
    for (int k = 0; k < 3; ++k)
        if (std::fabs(Coord(local, k)) - radius > Coord(half, k)) return false;
    // The box point nearest to the centre. With half sizes of 1, a centre at (2, 2, 0) and radius
    // 1.2, each axis passes the check above, but the nearest point is (1, 1, 0) and the squared
    // distance 2 exceeds 1.44: a miss past the edge. A centre inside the box clamps to itself,
    // giving distance 0 and a hit.
    const Vector3 clamped(std::fmax(-half.x, std::fmin(local.x, half.x)),
                          std::fmax(-half.y, std::fmin(local.y, half.y)),
                          std::fmax(-half.z, std::fmin(local.z, half.z)));
    return (local - clamped).LengthSquared() <= radius * radius;
}

// Separating axis test for two rotated boxes: they are apart exactly when their projections are
// apart on one of 15 axes. The axis with the least overlap tells which cube's face is being hit.
bool CubeCube(const Matrix& a, const Vector3& sizeA, const Matrix& b, const Vector3& sizeB,
              bool* firstIsB) {
    const Vector3 axesA[3] = {MatrixRow(a, 0), MatrixRow(a, 1), MatrixRow(a, 2)};
    const Vector3 axesB[3] = {MatrixRow(b, 0), MatrixRow(b, 1), MatrixRow(b, 2)};
    const Vector3 halfA = HalfSize(sizeA);
    const Vector3 halfB = HalfSize(sizeB);
    const Vector3 d = b.GetTranslation() - a.GetTranslation();

    float best = kNoOverlapYet;
    int bestAxis = -1;
    // Axes 0 to 2 are A's face normals, 3 to 5 B's, and 6 to 14 the cross products of an edge of
    // each: number 10 gives (10 - 6) / 3 = 1 and (10 - 6) % 3 = 1, so A's axis 1 with B's axis 1.
    for (int number = 0; number < 15; ++number) {
        Vector3 axis;
        if (number < 3)
            axis = axesA[number];
        else if (number < 6)
            axis = axesB[number - 3];
        else
            axis = Cross(axesA[(number - 6) / 3], axesB[(number - 6) % 3]);
        const float lengthSquared = axis.LengthSquared();
        if (lengthSquared < kParallelAxisLimit) continue;
        // Overlaps are compared between axes, so each must be measured along a unit vector.
        axis /= std::sqrt(lengthSquared);
        float extentA = 0.0f;
        float extentB = 0.0f;
        for (int k = 0; k < 3; ++k) {
            extentA += std::fabs(Dot(axis, axesA[k])) * Coord(halfA, k);
            extentB += std::fabs(Dot(axis, axesB[k])) * Coord(halfB, k);
        }
        // Two cubes of size 1 whose centres lie 0.8 apart along x overlap there by 0.5 + 0.5 - 0.8
        // = 0.2. An overlap of exactly 0 still counts as touching.
        const float overlap = extentA + extentB - std::fabs(Dot(axis, d));
        if (overlap < 0.0f) return false;
        // Being strict, this leaves a tie with the lower number, so A's faces win over B's and
        // faces over edge pairs.
        if (overlap < best) {
            best = overlap;
            bestAxis = number;
        }
    }
    VANTORIN_ASSERT(AssertError, bestAxis == -1,
                    "I couldn't find the contact point, something may be undefined.");
    // An edge-pair axis belongs to neither cube's face and reports false, as A's faces do.
    if (firstIsB) *firstIsB = bestAxis >= 3 && bestAxis < 6;
    return true;
}

bool PlaneSphere(const Vector3& normal, float offset, const Vector3& centre, float radius,
                 float speed, float dt) {
    // Signed distance, positive on the side the normal points to; it is a true distance only for a
    // unit normal.
    const float distance = Dot(normal, centre) - offset;
    if (std::fabs(distance) <= radius) return true;
    // A fast sphere may pass through the plane between two frames: look two
    // frames ahead as if it moved straight at the plane.
    const float step = speed * dt;
    const float next = distance - step;
    if (std::fabs(next) > radius) return false;
    const float afterNext = next - step;
    return !(std::fabs(afterNext) > radius);
}

// Solves for where the ray enters the sphere. With the start 5 before the centre, the direction
// straight at it and radius 1: c = 24, b = -5, the discriminant is 1 and t = 4, so a reach of 4 or
// more hits.
bool LineSphere(const Vector3& start, const Vector3& vector, float reach, const Vector3& centre,
                float radius) {
    // A zero vector is a ray of no direction: only its start can touch.
    const Vector3 direction = Vector3NormalizeOrZero(vector);
    const float length = reach == 0.0f ? kUnlimitedReach : reach;
    const Vector3 m = start - centre;
    if (m == Vector3(0.0f, 0.0f, 0.0f)) return false;
    const float c = m.LengthSquared() - radius * radius;
    // The start is in or on the sphere. Past this point it is outside, which is what lets the next
    // check reject a ray pointing away from the centre.
    if (c <= 0.0f) return true;
    const float b = Dot(direction, m);
    if (b > 0.0f) return false;
    const float discriminant = b * b - c;
    if (discriminant < 0.0f) return false;
    const float t = -b - std::sqrt(discriminant);
    return !(std::fabs(length) < t);
}

// Separating axis test of a segment against a box lined up with the world axes; it takes no
// rotation. The vector is scaled as given, so reach is a distance only for a vector of length 1.
bool LineCube(const Vector3& start, const Vector3& vector, float reach, const Vector3& cubeCentre,
              const Vector3& cubeSize) {
    const float length = reach == 0.0f ? kUnlimitedReach : reach;
    const Vector3 half = HalfSize(cubeSize);
    // The segment as a midpoint m relative to the box and a half vector e. From (-4, 0, 0) along x
    // with reach 2, e.x is 1 and m.x is -3; against a half size of 1, 3 > 1 + 1 is a miss.
    const Vector3 e = vector * length * 0.5f;
    const Vector3 m = start + e - cubeCentre;
    float ex = std::fabs(e.x);
    float ey = std::fabs(e.y);
    float ez = std::fabs(e.z);
    if (std::fabs(m.x) > half.x + ex) return false;
    if (std::fabs(m.y) > half.y + ey) return false;
    if (std::fabs(m.z) > half.z + ez) return false;
    // Added only after the three face checks, which therefore stay exact; the cross product checks
    // below need it in all three extents.
    ex += kSegmentAxisSlack;
    ey += kSegmentAxisSlack;
    ez += kSegmentAxisSlack;
    if (std::fabs(m.y * e.z - m.z * e.y) > half.y * ez + half.z * ey) return false;
    if (std::fabs(m.z * e.x - m.x * e.z) > half.x * ez + half.z * ex) return false;
    if (std::fabs(m.x * e.y - m.y * e.x) > half.x * ey + half.y * ex) return false;
    return true;
}

// Finds which region of the triangle p projects into, from dot products alone: corners first, then
// edges, then the face. The order matters, as each later case relies on the earlier ones having
// returned.
Vector3 ClosestPointOnTriangle(const Vector3& p, const Vector3& a, const Vector3& b,
                               const Vector3& c) {
    const Vector3 ab = b - a;
    const Vector3 ac = c - a;
    const Vector3 bc = c - b;
    const Vector3 ap = p - a;
    const Vector3 bp = p - b;
    const Vector3 cp = p - c;
    const float d1 = Dot(ab, ap);
    const float d2 = Dot(ac, ap);
    const float d3 = Dot(ab, bp);
    const float d4 = Dot(ac, bp);
    const float d5 = Dot(ab, cp);
    const float d6 = Dot(ac, cp);

    // Vertex regions.
    if (d1 <= 0.0f && d2 <= 0.0f) return a;
    if (d3 >= 0.0f && d4 <= d3) return b;
    if (d6 >= 0.0f && d5 <= d6) return c;

    // Edge regions.
    const float vc = d1 * d4 - d3 * d2;
    // The fraction along ab. If ab is 4 long and p lies 1 along it, d1 = 4 and d3 = -12, so the
    // fraction is 4 / 16 = 0.25.
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f) return a + ab * (d1 / (d1 - d3));
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f) return a + ac * (d2 / (d2 - d6));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && d4 - d3 >= 0.0f && d5 - d6 >= 0.0f)
        return b + bc * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));

    // Inside the face.
    const float scale = 1.0f / (va + vb + vc);
    // va, vb and vc are in proportion to the weights of a, b and c; scaled to add up to 1, the
    // weights of b and c suffice, measured from a.
    return a + ab * (vb * scale) + ac * (vc * scale);
}

bool SphereTriangle(const Vector3& centre, float radius, const Vector3& a, const Vector3& b,
                    const Vector3& c) {
    const Vector3 closest = ClosestPointOnTriangle(centre, a, b, c);
    return (centre - closest).LengthSquared() <= radius * radius;
}

// Treats everything behind the plane as solid: one corner below the offset is enough, so a cube
// wholly behind it hits too. A corner exactly on the plane does not.
bool CubePlane(const Matrix& cube, const Vector3& cubeSize, const Vector3& normal, float offset) {
    const Vector3 half = HalfSize(cubeSize);
    // Corner order: x flips fastest, then y, then z, starting from (+, +, +).
    for (int corner = 0; corner < 8; ++corner) {
        const Vector3 local((corner & 1) ? -half.x : half.x, (corner & 2) ? -half.y : half.y,
                            (corner & 4) ? -half.z : half.z);
        if (Dot(normal, TransformPoint(local, cube)) < offset) return true;
    }
    return false;
}

// Separating axis test over 13 axes: the box's three, nine cross products of a triangle edge with
// a box axis, and the triangle's normal. The box is lined up with the world axes.
bool CubeTriangle(const Vector3& cubeCentre, const Vector3& cubeSize, const Vector3& a,
                  const Vector3& b, const Vector3& c) {
    const Vector3 half = HalfSize(cubeSize);
    // Relative to the box's centre, so that the box's projection on any axis runs from -radius to
    // radius.
    const Vector3 v[3] = {a - cubeCentre, b - cubeCentre, c - cubeCentre};
    const Vector3 edges[3] = {v[1] - v[0], v[2] - v[1], v[0] - v[2]};
    const Vector3 worldAxes[3] = {Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1)};

    // Separated along `axis` when the triangle's projection lies beyond the box's.
    auto separated = [&](const Vector3& axis) {
        const float p0 = Dot(v[0], axis);
        const float p1 = Dot(v[1], axis);
        const float p2 = Dot(v[2], axis);
        const float radius =
            half.x * std::fabs(axis.x) + half.y * std::fabs(axis.y) + half.z * std::fabs(axis.z);
        return Min3(p0, p1, p2) > radius || Max3(p0, p1, p2) < -radius;
    };

    for (const Vector3& axis : worldAxes)
        if (separated(axis)) return false;
    // An edge parallel to a box axis gives a zero vector here. All projections and the radius are
    // then 0, which never separates, so no check for parallel edges is needed.
    for (const Vector3& edge : edges)
        for (const Vector3& axis : worldAxes)
            if (separated(Cross(edge, axis))) return false;
    return !separated(Cross(edges[0], edges[1]));
}

NarrowResult TestShapes(const CollisionInput& first, const CollisionInput& second, float dt) {
    NarrowResult result;
    // Each test takes its shapes in fixed roles; `swapped` remembers that the
    // pair came in the other order so that "told first" names the right input.
    const CollisionInput* a = &first;
    const CollisionInput* b = &second;
    bool swapped = false;
    // After the swap a's type is never the greater, so each mixed pair needs one case. The cases
    // rely on the type values putting spheres before cubes and cubes before triangles, planes and
    // lines; a new order there would leave cases unreached.
    if (a->type > b->type) {
        std::swap(a, b);
        swapped = true;
    }
    // Turns a role back into the caller's order. For a cube given first and a sphere second, the
    // swap makes the sphere a; tell(true) then compares true with true and names Second, the
    // sphere.
    auto tell = [&](bool aFirst) {
        result.hit = true;
        result.toldFirst = (aFirst != swapped) ? NarrowResult::First : NarrowResult::Second;
    };
    // A hit for which neither input is named as told first.
    auto silent = [&]() {
        result.hit = true;
        result.toldFirst = NarrowResult::NoOne;
    };

    // Multiplying by the number of types gives each ordered pair a key of its own. The casts in
    // the cases depend on an input's type matching the class of its shape.
    switch (a->type * ShapeTypeCount + b->type) {
        case ShapeSphere* ShapeTypeCount + ShapeSphere:
            if (SphereSphere(a->position, a->shape->GetSize(0), b->position, b->shape->GetSize(0)))
                tell(true);
            break;
        case ShapeSphere* ShapeTypeCount + ShapeCube:
            if (CubeSphere(WorldMatrix(*b), CubeSize(*b), a->position, a->shape->GetSize(0)))
                tell(true);
            break;
        case ShapeSphere* ShapeTypeCount + ShapeTriangle: {
            const Triangle& triangle = static_cast<const Triangle&>(*b->shape);
            if (SphereTriangle(
                    a->position, a->shape->GetSize(0), b->position + triangle.GetPoint(0),
                    b->position + triangle.GetPoint(1), b->position + triangle.GetPoint(2)))
                tell(false);
            break;
        }
        // A plane's size 0 is its offset along the normal; its position plays no part, unlike that
        // of triangles and lines.
        case ShapeSphere* ShapeTypeCount + ShapePlane: {
            const Plane& plane = static_cast<const Plane&>(*b->shape);
            if (PlaneSphere(plane.GetNormal(), plane.GetSize(0), a->position, a->shape->GetSize(0),
                            a->velocity.Length(), dt))
                tell(true);
            break;
        }
        case ShapeSphere* ShapeTypeCount + ShapeLine: {
            const Line& line = static_cast<const Line&>(*b->shape);
            if (LineSphere(b->position, line.GetVector(), line.GetReach(), a->position,
                           a->shape->GetSize(0)))
                tell(false);
            break;
        }
        case ShapeCube* ShapeTypeCount + ShapeCube: {
            bool firstIsB = false;
            if (CubeCube(WorldMatrix(*a), CubeSize(*a), WorldMatrix(*b), CubeSize(*b), &firstIsB))
                tell(!firstIsB);
            break;
        }
        case ShapeCube* ShapeTypeCount + ShapeTriangle: {
            const Triangle& triangle = static_cast<const Triangle&>(*b->shape);
            if (CubeTriangle(a->position, CubeSize(*a), b->position + triangle.GetPoint(0),
                             b->position + triangle.GetPoint(1),
                             b->position + triangle.GetPoint(2)))
                silent();
            break;
        }
        case ShapeCube* ShapeTypeCount + ShapePlane: {
            const Plane& plane = static_cast<const Plane&>(*b->shape);
            if (CubePlane(WorldMatrix(*a), CubeSize(*a), plane.GetNormal(), plane.GetSize(0)))
                silent();
            break;
        }
        case ShapeCube* ShapeTypeCount + ShapeLine: {
            const Line& line = static_cast<const Line&>(*b->shape);
            if (LineCube(b->position, line.GetVector(), line.GetReach(), a->position, CubeSize(*a)))
                tell(false);
            break;
        }
        default:
            // Triangle-triangle, triangle-plane, triangle-line, plane-plane,
            // plane-line and line-line have no test: always a miss.
            break;
    }
    return result;
}

}  // namespace Vantorin
