/*
 * Checks how shapes answer the shared size calls by axis, how type numbers map to names and back,
 * and how a travelling line moves. Each test builds its own shapes, so no state passes between
 * tests and their order doesn't matter. Size calls that a triangle or line refuses are checked by
 * the unchanged geometry and, in development builds, by the recorded reports.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "AssertRecorder.h"
#include "physics/Cube.h"
#include "physics/Line.h"
#include "physics/Plane.h"
#include "physics/Sphere.h"
#include "physics/Triangle.h"

namespace Vantorin {
namespace {

TEST(ShapeTest, SizesPerAxis) {
    Sphere sphere(2.5f);
    Cube cube(1.0f, 2.0f, 3.0f);
    Plane plane(Vector3(0, 1, 0), 7.0f);
    Line line(Vector3(3, 4, 0), 0.0f);
    // Axes 5 and -1 don't exist, yet these shapes still answer because they have one size whatever
    // the axis. The line's is its length: sqrt(3*3 + 4*4) = 5.
    for (int axis : {0, 1, 2, 5, -1}) {
        EXPECT_FLOAT_EQ(sphere.GetSize(axis), 2.5f) << axis;
        EXPECT_FLOAT_EQ(plane.GetSize(axis), 7.0f) << axis;
        EXPECT_FLOAT_EQ(line.GetSize(axis), 5.0f) << axis;
    }
    EXPECT_FLOAT_EQ(cube.GetSize(0), 1.0f);
    EXPECT_FLOAT_EQ(cube.GetSize(1), 2.0f);
    EXPECT_FLOAT_EQ(cube.GetSize(2), 3.0f);
    EXPECT_FLOAT_EQ(cube.GetSize(5), 0.0f);
}

TEST(ShapeTest, SetSize) {
    Sphere sphere(1.0f);
    sphere.SetSize(7, 4.0f);
    EXPECT_FLOAT_EQ(sphere.GetSize(0), 4.0f);

    Cube cube(1.0f, 2.0f, 3.0f);
    cube.SetSize(1, 9.0f);
    // An axis the cube doesn't have must leave all three sizes alone.
    cube.SetSize(5, 8.0f);
    EXPECT_EQ(cube.GetSizes(), Vector3(1.0f, 9.0f, 3.0f));

    Plane plane(Vector3(1, 0, 0), 1.0f);
    // Written through axis 2 and read back through axis 0; the negative value is kept, not
    // clamped.
    plane.SetSize(2, -3.0f);
    EXPECT_FLOAT_EQ(plane.GetSize(0), -3.0f);
}

TEST(ShapeTest, TriangleAndLineRefuseSizes) {
    // Must exist before the first refused call, or the count of four below would fall short.
    AssertRecorder recorder;
    Triangle triangle(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0));
    EXPECT_FLOAT_EQ(triangle.GetSize(0), 0.0f);
    EXPECT_FLOAT_EQ(triangle.GetSize(1), 0.0f);
    triangle.SetSize(0, 5.0f);
    EXPECT_EQ(triangle.GetPoint(1), Vector3(1, 0, 0));

    Line line(Vector3(3, 4, 0), 2.0f);
    line.SetSize(0, 100.0f);
    EXPECT_EQ(line.GetVector(), Vector3(3, 4, 0));

    if (!VANTORIN_DEVELOPMENT) return;
    // Stops the test on a wrong count, since the lines below index reports 0 to 3.
    ASSERT_EQ(recorder.Count(), 4u);
    EXPECT_EQ(recorder.Reports()[0].message,
              "Getting the size of a triangle this way doesn't make sense.");
    EXPECT_EQ(recorder.Reports()[1].message,
              "Getting the size of a triangle this way doesn't make sense.");
    EXPECT_EQ(recorder.Reports()[2].message,
              "Setting the size of a triangle this way doesn't make sense.");
    EXPECT_EQ(recorder.Reports()[3].message, "Cannot set the length of a line using SetSize()");
}

TEST(ShapeTest, NamesAndTypeNumbers) {
    const char* names[] = {"SPHERE", "CUBE", "TRIANGLE", "PLANE", "LINE"};
    for (int type = 0; type < 5; ++type) {
        EXPECT_STREQ(GetShapeName(type), names[type]);
        EXPECT_EQ(FindShapeType(names[type]), type);
    }
    // The lookup is case-sensitive, and -1 means no match because 0 is a valid type.
    EXPECT_EQ(FindShapeType("Sphere"), -1);
    EXPECT_EQ(FindShapeType(""), -1);
    EXPECT_EQ(GetShapeName(5), nullptr);
}

TEST(ShapeTest, TravellingLineFollowsOnlyWhenMoved) {
    Line line(Vector3(1, 0, 0), 0.0f);
    line.SetTravelling(true);
    line.Place(Vector3(10, 0, 0));
    EXPECT_EQ(line.GetStart(), Vector3(10, 0, 0));
    EXPECT_EQ(line.GetEnd(), Vector3(11, 0, 0));

    line.Follow(Vector3(11, 0, 0));  // where it already ends: nothing changes
    EXPECT_EQ(line.GetStart(), Vector3(10, 0, 0));
    EXPECT_EQ(line.GetVector(), Vector3(1, 0, 0));

    // The old end becomes the start, so the vector is (11, 3, 0) - (11, 0, 0) = (0, 3, 0).
    line.Follow(Vector3(11, 3, 0));
    EXPECT_EQ(line.GetStart(), Vector3(11, 0, 0));
    EXPECT_EQ(line.GetEnd(), Vector3(11, 3, 0));
    EXPECT_EQ(line.GetVector(), Vector3(0, 3, 0));

    // A coordinate that is not a number is a move, not a stop.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    line.Follow(Vector3(nan, 3, 0));
    EXPECT_EQ(line.GetStart(), Vector3(11, 3, 0));
    // NaN equals nothing, itself included, so comparing the end with EXPECT_EQ would fail.
    EXPECT_TRUE(std::isnan(line.GetEnd().x));
}

}  // namespace
}  // namespace Vantorin
