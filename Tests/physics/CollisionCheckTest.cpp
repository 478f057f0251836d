#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "AssertRecorder.h"
#include "core/Math.h"
#include "physics/CollisionCheck.h"
#include "physics/Cube.h"
#include "physics/Line.h"
#include "physics/Plane.h"
#include "physics/Sphere.h"
#include "physics/Triangle.h"

namespace Vantorin {
namespace {

// One body as the narrow phase sees it, with the shape it owns.
struct Item {
    std::shared_ptr<Shape> shape;
    CollisionInput input;
};

Item Make(int type, Shape* shape, const Vector3& position,
          const Quaternion& rotation = Quaternion(), const Vector3& velocity = Vector3()) {
    Item item{std::shared_ptr<Shape>(shape), CollisionInput()};
    item.input.type = type;
    item.input.shape = shape;
    item.input.position = position;
    item.input.rotation = rotation;
    item.input.velocity = velocity;
    return item;
}

Item MakeSphere(const Vector3& p, float r, const Vector3& velocity = Vector3()) {
    return Make(ShapeSphere, new Sphere(r), p, Quaternion(), velocity);
}
Item MakeCube(const Vector3& p, const Vector3& size, const Quaternion& rotation = Quaternion()) {
    return Make(ShapeCube, new Cube(size.x, size.y, size.z), p, rotation);
}
Item MakeTriangle(const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c) {
    return Make(ShapeTriangle, new Triangle(a, b, c), p);
}
Item MakePlane(const Vector3& normal, float offset, const Vector3& p = Vector3()) {
    return Make(ShapePlane, new Plane(normal, offset), p);
}
Item MakeLine(const Vector3& p, const Vector3& vector, float reach) {
    return Make(ShapeLine, new Line(vector, reach), p);
}

Quaternion TurnZ(float degrees) {
    return QuaternionRotationAxis(Vector3(0, 0, 1), degrees * kPi / 180.0f);
}

constexpr float kFrame = 1.0f / 60.0f;
constexpr int First = NarrowResult::First;
constexpr int Second = NarrowResult::Second;
constexpr int NoOne = NarrowResult::NoOne;

struct Case {
    const char* name;
    Item a;
    Item b;
    bool hit;
    int toldFirst;  // for the order (a, b); checked again with (b, a)
    float dt = kFrame;
};

// Runs each case in both orders: the shapes take the same roles either way, so
// the same body is told first (sphere-sphere tells whichever came first).
void Check(const std::vector<Case>& cases, bool symmetricFirst = false) {
    for (const Case& c : cases) {
        const NarrowResult forward = TestShapes(c.a.input, c.b.input, c.dt);
        EXPECT_EQ(forward.hit, c.hit) << c.name;
        EXPECT_EQ(forward.toldFirst, c.hit ? c.toldFirst : NoOne) << c.name;

        const NarrowResult backward = TestShapes(c.b.input, c.a.input, c.dt);
        EXPECT_EQ(backward.hit, c.hit) << c.name << " (swapped)";
        int expected = c.toldFirst;
        if (!symmetricFirst && expected != NoOne) expected = expected == First ? Second : First;
        EXPECT_EQ(backward.toldFirst, c.hit ? expected : NoOne) << c.name << " (swapped)";
    }
}

TEST(CollisionCheckTest, SphereSphere) {
    // The body that comes first in the pair is told first, whichever it is.
    Check({{"overlap", MakeSphere({0, 0, 0}, 1), MakeSphere({1.5f, 0, 0}, 1), true, First},
           {"touching exactly", MakeSphere({0, 0, 0}, 1), MakeSphere({2, 0, 0}, 1), false, NoOne},
           {"apart", MakeSphere({0, 0, 0}, 1), MakeSphere({0, 5, 0}, 2), false, NoOne},
           {"same centre", MakeSphere({3, 3, 0}, 1), MakeSphere({3, 3, 0}, 1), true, First}},
          /*symmetricFirst=*/true);
}

TEST(CollisionCheckTest, CubeSphere) {
    // The sphere is told first.
    Check(
        {{"touching a face", MakeSphere({2, 0, 0}, 1), MakeCube({0, 0, 0}, {2, 2, 2}), true, First},
         {"beyond a face", MakeSphere({2.5f, 0, 0}, 1), MakeCube({0, 0, 0}, {2, 2, 2}), false,
          NoOne},
         // Within reach of each face but not of the corner between them.
         {"off a corner", MakeSphere({1.5f, 1.5f, 0}, 0.5f), MakeCube({0, 0, 0}, {2, 2, 2}), false,
          NoOne},
         {"inside", MakeSphere({0.2f, 0, 0}, 0.1f), MakeCube({0, 0, 0}, {2, 2, 2}), true, First},
         // Turned 45 degrees, the cube's corner reaches 1.414 along x.
         {"turned cube", MakeSphere({2.3f, 0, 0}, 1), MakeCube({0, 0, 0}, {2, 2, 2}, TurnZ(45)),
          true, First},
         {"moved cube", MakeSphere({12, 0, 0}, 1), MakeCube({10, 0, 0}, {2, 2, 2}), true, First}});
}

TEST(CollisionCheckTest, CubeCube) {
    // Of equal overlaps the earlier axis wins, and the first cube's axes come
    // first: between alike cubes the first of the pair is told first.
    Check(
        {{"touching on a face", MakeCube({0, 0, 0}, {2, 2, 2}), MakeCube({2, 0, 0}, {2, 2, 2}),
          true, First},
         {"apart", MakeCube({0, 0, 0}, {2, 2, 2}), MakeCube({2.5f, 0, 0}, {2, 2, 2}), false, NoOne},
         {"overlapping", MakeCube({0, 0, 0}, {2, 2, 2}), MakeCube({1, 1, 0}, {2, 2, 2}), true,
          First}},
        /*symmetricFirst=*/true);
    // The least overlap lies along the upright cube's x axis: that cube is
    // told first, whichever place it has in the pair.
    Check({{"best axis is the upright cube's", MakeCube({0, 0, 0}, {2, 2, 2}, TurnZ(45)),
            MakeCube({2.2f, 0, 0}, {2, 2, 2}), true, Second},
           {"turned, apart", MakeCube({0, 0, 0}, {2, 2, 2}, TurnZ(45)),
            MakeCube({2.5f, 0, 0}, {2, 2, 2}), false, NoOne}});
}

TEST(CollisionCheckTest, PlaneSphere) {
    const Vector3 up(0, 1, 0);
    // The sphere is told first; the plane's own position does not move it.
    Check({{"on the plane", MakeSphere({0, 5, 0}, 5), MakePlane(up, 0), true, First},
           {"behind the plane", MakeSphere({0, -3, 0}, 5), MakePlane(up, 0), true, First},
           {"in front, still", MakeSphere({0, 6, 0}, 5), MakePlane(up, 0), false, NoOne},
           {"offset plane", MakeSphere({0, 14, 0}, 5), MakePlane(up, 10), true, First},
           {"plane body elsewhere", MakeSphere({0, 4, 0}, 5), MakePlane(up, 0, {0, 500, 0}), true,
            First},
           // Looking ahead: 6 - 1 = 5 (inside), then 4: a hit.
           {"arriving", MakeSphere({0, 6, 0}, 5, {60, 0, 0}), MakePlane(up, 0), true, First},
           // 6 - 10 = -4 (inside), then -14 (beyond): a miss.
           {"passing through", MakeSphere({0, 6, 0}, 5, {0, -600, 0}), MakePlane(up, 0), false,
            NoOne},
           // 20 - 1 = 19: already too far at the first look.
           {"far", MakeSphere({0, 20, 0}, 5, {0, 60, 0}), MakePlane(up, 0), false, NoOne}});
}

TEST(CollisionCheckTest, LineSphere) {
    const Vector3 x(1, 0, 0);
    // The line is told first.
    Check(
        {{"ray through", MakeLine({-10, 0, 0}, x, 0), MakeSphere({0, 0, 0}, 1), true, First},
         {"pointing away", MakeLine({-10, 0, 0}, -x, 0), MakeSphere({0, 0, 0}, 1), false, NoOne},
         {"passing by", MakeLine({-10, 2, 0}, x, 0), MakeSphere({0, 0, 0}, 1), false, NoOne},
         {"too short", MakeLine({-10, 0, 0}, x, 5), MakeSphere({0, 0, 0}, 1), false, NoOne},
         {"just long enough", MakeLine({-10, 0, 0}, x, 9), MakeSphere({0, 0, 0}, 1), true, First},
         {"reach 0 reaches far", MakeLine({-90000, 0, 0}, x, 0), MakeSphere({0, 0, 0}, 1), true,
          First},
         {"reach 0 ends", MakeLine({-100100, 0, 0}, x, 0), MakeSphere({0, 0, 0}, 1), false, NoOne},
         {"start at the centre", MakeLine({0, 0, 0}, x, 0), MakeSphere({0, 0, 0}, 1), false, NoOne},
         {"start inside", MakeLine({0.5f, 0, 0}, x, 0), MakeSphere({0, 0, 0}, 1), true, First},
         {"start on the surface", MakeLine({0, 1, 0}, x, 0), MakeSphere({0, 0, 0}, 1), true, First},
         // The vector's length does not matter: only its direction.
         {"long vector", MakeLine({-10, 0, 0}, x * 50, 9), MakeSphere({0, 0, 0}, 1), true, First}});
}

TEST(CollisionCheckTest, LineWithZeroVectorIsAPoint) {
    AssertRecorder recorder;
    const Vector3 zero;
    Check({{"outside", MakeLine({-10, 0, 0}, zero, 0), MakeSphere({0, 0, 0}, 1), false, NoOne},
           {"inside", MakeLine({0.5f, 0, 0}, zero, 0), MakeSphere({0, 0, 0}, 1), true, First},
           {"cube, outside", MakeLine({-10, 0, 0}, zero, 0), MakeCube({0, 0, 0}, {2, 2, 2}), false,
            NoOne},
           {"cube, inside", MakeLine({0.5f, 0, 0}, zero, 0), MakeCube({0, 0, 0}, {2, 2, 2}), true,
            First}});
    EXPECT_EQ(recorder.Count(), 0u);
}

TEST(CollisionCheckTest, LineCube) {
    const Vector3 x(1, 0, 0);
    // A segment of vector x reach; the cube's rotation is not used. The line is told first.
    Check({{"segment short of the cube", MakeLine({-10, 0, 0}, x, 5),
            MakeCube({0, 0, 0}, {2, 2, 2}), false, NoOne},
           {"segment ends on the face", MakeLine({-10, 0, 0}, x, 9), MakeCube({0, 0, 0}, {2, 2, 2}),
            true, First},
           {"reach 0 reaches far", MakeLine({-50000, 0, 0}, x, 0), MakeCube({0, 0, 0}, {2, 2, 2}),
            true, First},
           // The vector is not normalised: twice its length, twice as far.
           {"long vector", MakeLine({-10, 0, 0}, x * 2, 5), MakeCube({0, 0, 0}, {2, 2, 2}), true,
            First},
           {"diagonal miss", MakeLine({-10, 3, 0}, Vector3(1, 1, 0), 20),
            MakeCube({0, 0, 0}, {2, 2, 2}), false, NoOne},
           {"diagonal hit", MakeLine({-3, -3, 0}, Vector3(1, 1, 0), 20),
            MakeCube({0, 0, 0}, {2, 2, 2}), true, First},
           // A turned cube would reach 1.414, but the test uses world axes.
           {"turned cube", MakeLine({-10, 0, 0}, x, 8.8f),
            MakeCube({0, 0, 0}, {2, 2, 2}, TurnZ(45)), false, NoOne}});
}

TEST(CollisionCheckTest, SphereTriangle) {
    const Vector3 a(-1, -1, 0), b(1, -1, 0), c(0, 1, 0);
    // The triangle's points are relative to its body; the triangle is told first.
    Check({{"touching the face", MakeSphere({0, 0, 0.5f}, 0.5f), MakeTriangle({0, 0, 0}, a, b, c),
            true, Second},
           {"above the face", MakeSphere({0, 0, 0.6f}, 0.5f), MakeTriangle({0, 0, 0}, a, b, c),
            false, NoOne},
           {"touching a corner", MakeSphere({2, -1, 0}, 1), MakeTriangle({0, 0, 0}, a, b, c), true,
            Second},
           {"off a corner", MakeSphere({2, -2, 0}, 1), MakeTriangle({0, 0, 0}, a, b, c), false,
            NoOne},
           {"by an edge", MakeSphere({0, -1.5f, 0}, 0.6f), MakeTriangle({0, 0, 0}, a, b, c), true,
            Second},
           {"moved triangle", MakeSphere({10, 0, 0.4f}, 0.5f), MakeTriangle({10, 0, 0}, a, b, c),
            true, Second},
           {"triangle left behind", MakeSphere({0, 0, 0.4f}, 0.5f),
            MakeTriangle({10, 0, 0}, a, b, c), false, NoOne}});
}

TEST(CollisionCheckTest, SilentPairs) {
    const Vector3 up(0, 1, 0);
    const Vector3 a(-1, -1, 0), b(1, -1, 0), c(0, 1, 0);
    // Hits that are reported to nobody.
    Check(
        {{"cube through a plane", MakeCube({0, 0.5f, 0}, {2, 2, 2}), MakePlane(up, 0), true, NoOne},
         {"cube resting on a plane", MakeCube({0, 1, 0}, {2, 2, 2}), MakePlane(up, 0), false,
          NoOne},
         {"cube under a plane", MakeCube({0, -10, 0}, {2, 2, 2}), MakePlane(up, 0), true, NoOne},
         {"turned cube dips", MakeCube({0, 1.2f, 0}, {2, 2, 2}, TurnZ(45)), MakePlane(up, 0), true,
          NoOne},
         {"cube on a triangle", MakeCube({0, 0, 0.9f}, {2, 2, 2}), MakeTriangle({0, 0, 0}, a, b, c),
          true, NoOne},
         {"cube off a triangle", MakeCube({0, 0, 1.1f}, {2, 2, 2}),
          MakeTriangle({0, 0, 0}, a, b, c), false, NoOne},
         {"cube beside a triangle edge", MakeCube({2, 1.5f, 0}, {2, 2, 2}),
          MakeTriangle({0, 0, 0}, a, b, c), false, NoOne}});
}

TEST(CollisionCheckTest, PairsWithoutATestAlwaysMiss) {
    const Vector3 up(0, 1, 0);
    const Vector3 a(-1, -1, 0), b(1, -1, 0), c(0, 1, 0);
    Check({{"triangle, line", MakeTriangle({0, 0, 0}, a, b, c), MakeLine({0, 0, -5}, {0, 0, 1}, 0),
            false, NoOne},
           {"triangle, triangle", MakeTriangle({0, 0, 0}, a, b, c),
            MakeTriangle({0, 0, 0}, a, b, c), false, NoOne},
           {"triangle, plane", MakeTriangle({0, 0, 0}, a, b, c), MakePlane(up, 0), false, NoOne},
           {"plane, plane", MakePlane(up, 0), MakePlane(up, 0), false, NoOne},
           {"plane, line", MakePlane(up, 0), MakeLine({0, -5, 0}, up, 0), false, NoOne},
           {"line, line", MakeLine({0, 0, 0}, up, 0), MakeLine({0, 0, 0}, up, 0), false, NoOne}});
}

}  // namespace
}  // namespace Vantorin
