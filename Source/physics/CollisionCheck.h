#pragma once

#include <limits>

#include "core/Matrix.h"
#include "core/Quaternion.h"
#include "core/Vector3.h"

namespace Vantorin {

class Shape;

// What the narrow phase needs of one body: its shape, where it is, how it is
// turned (cubes only) and how fast it moves (a sphere in front of a plane).
struct CollisionInput {
    int type = 0;
    const Shape* shape = nullptr;
    Vector3 position;
    Quaternion rotation;
    Vector3 velocity;
};

// The outcome of the exact test between two shapes. A hit may be silent (no
// messages: a cube on a plane or a triangle); otherwise `toldFirst` says which
// of the two inputs receives its message first.
struct NarrowResult {
    enum Told { NoOne = -1, First = 0, Second = 1 };
    bool hit = false;
    int toldFirst = NoOne;
};

// A sphere for the quick test that comes before the exact one: its centre,
// its radius (not a number for a shape that is no sphere, which the test
// never finds apart) and whether it meets others in their plane
// (Body::contactsInPlane_), where the exact test takes the other's depth.
struct QuickSphere {
    Vector3 centre;
    float radius = std::numeric_limits<float>::quiet_NaN();
    bool inPlane = false;
};

// Whether the exact test of two spheres would surely report a miss (rounding
// cannot make it a hit); false whenever that is not certain. Inline: the
// physics step asks it for tens of thousands of pairs a step.
inline bool SpheresSurelyApart(const QuickSphere& a, const QuickSphere& b) {
    // Sums of radii whose squares stay normal numbers, and how far beyond the
    // square of the sum two spheres must be to be surely apart.
    constexpr float kMinimumApartReach = 1e-10f;
    constexpr float kMaximumApartReach = 1e15f;
    constexpr float kApartMargin = 1.0001f;
    const float reach = a.radius + b.radius;
    // Squares of tiny or huge reaches lose the precision the margin below needs.
    if (!(reach >= kMinimumApartReach && reach <= kMaximumApartReach)) return false;
    Vector3 between = b.centre - a.centre;
    // As the exact test places a body that meets others in their plane.
    if (a.inPlane || b.inPlane) between.z = 0.0f;
    // The exact test compares the root of this same sum with the reach; a
    // square beyond the reach's by a relative 1e-4 keeps that root above it.
    return between.LengthSquared() > reach * reach * kApartMargin;
}

// Runs the test for the pair of shape types, whichever order they come in.
// `dt` is the frame time (the plane-sphere test looks two frames ahead).
NarrowResult TestShapes(const CollisionInput& a, const CollisionInput& b, float dt);

// The tests themselves. Cubes are given by their world matrix (rotation rows and
// translation row) and their full edge lengths.
bool SphereSphere(const Vector3& centreA, float radiusA, const Vector3& centreB, float radiusB);
bool CubeSphere(const Matrix& cube, const Vector3& cubeSize, const Vector3& centre, float radius);
// On a hit, *firstIsB tells whether the best axis was one of B's face axes.
bool CubeCube(const Matrix& a, const Vector3& sizeA, const Matrix& b, const Vector3& sizeB,
              bool* firstIsB);
bool PlaneSphere(const Vector3& normal, float offset, const Vector3& centre, float radius,
                 float speed, float dt);
bool LineSphere(const Vector3& start, const Vector3& vector, float reach, const Vector3& centre,
                float radius);
bool LineCube(const Vector3& start, const Vector3& vector, float reach, const Vector3& cubeCentre,
              const Vector3& cubeSize);
bool SphereTriangle(const Vector3& centre, float radius, const Vector3& a, const Vector3& b,
                    const Vector3& c);
bool CubePlane(const Matrix& cube, const Vector3& cubeSize, const Vector3& normal, float offset);
bool CubeTriangle(const Vector3& cubeCentre, const Vector3& cubeSize, const Vector3& a,
                  const Vector3& b, const Vector3& c);

// The point of the triangle closest to `point`.
Vector3 ClosestPointOnTriangle(const Vector3& point, const Vector3& a, const Vector3& b,
                               const Vector3& c);

}  // namespace Vantorin
