/*
 * Checks the line segments that the debug shapes produce, their grouping into coloured strips and
 * the cap on how many are kept. The drawing state is static and shared by all tests, so the
 * fixture resets switch, colour and segments around each one. Shapes add segments to one list, a
 * change of colour or an explicit close ends the current strip, and clearing flushes the list and
 * reports what was dropped.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "AssertRecorder.h"
#include "core/Quaternion.h"
#include "physics/PhysicsDebugDraw.h"
#include "rendering/DebugDraw.h"

namespace Vantorin {
namespace {

// The debug lines with their switch on; every test starts from nothing.
class DebugDrawTest : public ::testing::Test {
protected:
    // The switch is passed as a pointer, so a test turns drawing off and on just by assigning to
    // on_.
    void SetUp() override {
        DebugDraw::SetSwitch(&on_);
        DebugDraw::SetColor(1, 1, 1, 1);
        DebugDraw::Clear();
    }
    // The switch has to be unset here, because on_ dies with the fixture while the static pointer
    // to it would live on.
    void TearDown() override {
        DebugDraw::Clear();
        DebugDraw::SetSwitch(nullptr);
    }
    static size_t Segments() { return DebugDraw::GetSegments().size(); }

    bool on_ = true;
};

TEST_F(DebugDrawTest, EachShapeAddsItsSegmentsOnlyWhileSwitchedOn) {
    struct Case {
        const char* shape;
        void (*draw)();
        size_t segments;
    };
    // A circle has 16 segments, and a sphere is seven circles, 7 * 16 = 112. A box has its 12
    // edges. LineTo needs no start point and adds a single segment.
    const Case cases[] = {
        {"line", [] { DebugDraw::DrawLine(Vector3(), Vector3(1, 0, 0)); }, 1},
        {"line to", [] { DebugDraw::LineTo(Vector3(0, 2, 0)); }, 1},
        {"triangle", [] { DebugDraw::DrawTriangle(Vector3(), Vector3(1, 0, 0), Vector3(0, 1, 0)); },
         3},
        {"circle", [] { DebugDraw::DrawCircle(Vector3(1, 2, 3), 4.0f); }, 16},
        {"turned circle", [] { DebugDraw::DrawCircle(Vector3(0.3f, 0, 0), Vector3(), 1.0f); }, 16},
        {"sphere", [] { DebugDraw::DrawSphere(Vector3(), Vector3(), 2.0f); }, 112},
        {"box", [] { DebugDraw::DrawBox(Vector3(), Vector3(), Vector3(2, 2, 2)); }, 12},
    };
    for (const Case& c : cases) {
        DebugDraw::Clear();
        c.draw();
        EXPECT_EQ(Segments(), c.segments) << c.shape;
        // Switched off before the clear, which also shows that clearing works while off: segments
        // left from the first drawing would fail the count of 0.
        on_ = false;
        DebugDraw::Clear();
        c.draw();
        EXPECT_EQ(Segments(), 0u) << c.shape << " while off";
        on_ = true;
    }
}

TEST_F(DebugDrawTest, ACircleClosesOnItselfAtItsRadius) {
    DebugDraw::DrawCircle(Vector3(1, 2, 3), 4.0f);
    const auto& segments = DebugDraw::GetSegments();
    ASSERT_EQ(segments.size(), 16u);
    // The circle starts at the centre plus the radius along x: 1 + 4 = 5.
    EXPECT_EQ(segments.front().from, Vector3(5, 2, 3));
    // The last point has gone through a full turn of sines and cosines, so it meets the start only
    // within rounding. Neighbours inside the circle share the very same point and are compared
    // exactly.
    EXPECT_NEAR(segments.back().to.x, 5.0f, 1e-5f);
    EXPECT_NEAR(segments.back().to.y, 2.0f, 1e-5f);
    for (size_t i = 1; i < segments.size(); ++i) EXPECT_EQ(segments[i].from, segments[i - 1].to);
    for (const auto& segment : segments)
        EXPECT_NEAR(std::hypot(segment.to.x - 1, segment.to.y - 2), 4.0f, 1e-4f);
}

TEST_F(DebugDrawTest, ColoursMakeStripsInDrawingOrderWithoutEmptyOnes) {
    DebugDraw::SetColor(1, 0, 0, 1);
    DebugDraw::DrawLine(Vector3(), Vector3(1, 0, 0));
    DebugDraw::DrawLine(Vector3(), Vector3(2, 0, 0));
    DebugDraw::SetColor(0, 1, 0, 1);  // nothing drawn in green: no strip
    DebugDraw::SetColor(0, 0, 1, 1);
    DebugDraw::DrawTriangle(Vector3(), Vector3(1, 0, 0), Vector3(0, 1, 0));
    DebugDraw::SetColor(1, 0, 0, 1);
    DebugDraw::DrawLine(Vector3(), Vector3(3, 0, 0));
    // A strip is closed by the next change of colour, so the last one needs this call to appear in
    // the list.
    DebugDraw::CloseStrip();
    const auto& strips = DebugDraw::GetStrips();
    ASSERT_EQ(strips.size(), 3u);
    const float expected[3][4] = {{1, 0, 0, 1}, {0, 0, 1, 1}, {1, 0, 0, 1}};
    // Counted in segments: two lines, a triangle of three, one line. The two red runs stay apart
    // because strips keep the drawing order and are not merged by colour.
    const uint32_t counts[3] = {2, 3, 1};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(strips[i].count, counts[i]) << i;
        for (int c = 0; c < 4; ++c) EXPECT_EQ(strips[i].colour[c], expected[i][c]) << i;
    }
    EXPECT_EQ(DebugDraw::GetOpenCount(), 0u);

    // Switched off, the colour still changes.
    on_ = false;
    DebugDraw::SetColor(0, 1, 1, 1);
    on_ = true;
    DebugDraw::DrawLine(Vector3(), Vector3(1, 1, 1));
    DebugDraw::CloseStrip();
    // The reference taken above sees the strip added since. Its cyan was set while drawing was
    // off, so the colour must not depend on the switch.
    EXPECT_EQ(strips.back().colour[0], 0.0f);
    EXPECT_EQ(strips.back().colour[2], 1.0f);
}

TEST_F(DebugDrawTest, ABoxRunsItsFacesThenItsEdgesFromTheFarSide) {
    // Half of the size (2, 4, 6) around x = 10 gives x from 9 to 11, y from -2 to 2 and z from -3
    // to 3. Segments 0 to 3 run round the face at z = -3, 4 to 7 the one at z = 3, and 8 to 11
    // join the two.
    DebugDraw::DrawBox(Vector3(), Vector3(10, 0, 0), Vector3(2, 4, 6));
    const auto& s = DebugDraw::GetSegments();
    ASSERT_EQ(s.size(), 12u);
    EXPECT_EQ(s[0].from, Vector3(11, 2, -3));
    EXPECT_EQ(s[0].to, Vector3(11, -2, -3));
    EXPECT_EQ(s[4].from, Vector3(11, 2, 3));
    EXPECT_EQ(s[8].from, Vector3(11, 2, 3));
    EXPECT_EQ(s[8].to, Vector3(11, 2, -3));
    EXPECT_EQ(s[11].from, Vector3(9, -2, 3));
}

// A body hands its rotation as a quaternion: the segments are those of the
// same rotation given as angles (for a sphere, whose seven circles add
// their turns to the angles, a turn about z).
TEST_F(DebugDrawTest, AQuaternionDrawsTheSegmentsOfTheSameEulerRotation) {
    struct Case {
        const char* what;
        Vector3 angles;
        bool sphere;
    };
    const Case cases[] = {{"box about x, y and z", {0.3f, -0.7f, 1.1f}, false},
                          {"circle about x, y and z", {1.2f, 0.4f, -0.2f}, false},
                          {"sphere about z", {0.0f, 0.0f, 0.8f}, true}};
    DebugDrawAdapter adapter;
    for (const Case& c : cases) {
        // Made from the matrix of the same angles, so both drawings start from one rotation.
        const Quaternion q = QuaternionRotationMatrix(DebugDraw::EulerRotation(c.angles));
        DebugDraw::Clear();
        if (c.sphere) {
            DebugDraw::DrawSphere(c.angles, Vector3(1, 2, 3), 5.0f);
        } else if (c.what[0] == 'b') {
            // The first letter of the case's name chooses the shape here and again below, so a
            // renamed case has to keep it.
            DebugDraw::DrawBox(c.angles, Vector3(1, 2, 3), Vector3(2, 3, 4));
        } else {
            DebugDraw::DrawCircle(c.angles, Vector3(1, 2, 3), 5.0f);
        }
        // Has to be a copy: the clear and the second drawing reuse the list behind GetSegments().
        // The second result can stay a reference, as nothing is drawn after it.
        const std::vector<DebugDraw::Segment> euler = DebugDraw::GetSegments();
        DebugDraw::Clear();
        if (c.sphere) {
            adapter.DrawSphere(q, Vector3(1, 2, 3), 5.0f);
        } else if (c.what[0] == 'b') {
            adapter.DrawBox(q, Vector3(1, 2, 3), Vector3(2, 3, 4));
        } else {
            DebugDraw::DrawCircle(q, Vector3(1, 2, 3), 5.0f);
        }
        const std::vector<DebugDraw::Segment>& turned = DebugDraw::GetSegments();
        // Stops the test on different sizes, since the loop below indexes both lists by the length
        // of one.
        ASSERT_EQ(turned.size(), euler.size()) << c.what;
        for (size_t i = 0; i < euler.size(); ++i) {
            EXPECT_NEAR(turned[i].from.x, euler[i].from.x, 1e-4f) << c.what << " " << i;
            EXPECT_NEAR(turned[i].from.y, euler[i].from.y, 1e-4f) << c.what << " " << i;
            EXPECT_NEAR(turned[i].from.z, euler[i].from.z, 1e-4f) << c.what << " " << i;
            EXPECT_NEAR(turned[i].to.x, euler[i].to.x, 1e-4f) << c.what << " " << i;
            EXPECT_NEAR(turned[i].to.y, euler[i].to.y, 1e-4f) << c.what << " " << i;
            EXPECT_NEAR(turned[i].to.z, euler[i].to.z, 1e-4f) << c.what << " " << i;
        }
    }
}

// Frames that are skipped flush nothing: what is drawn meanwhile stops
// being kept at the cap, and drawing resumes after a flush.
TEST_F(DebugDrawTest, SegmentsKeptWithoutAFlushStayBounded) {
    // Ten spheres more than fit whole, so over 9 * 112 = 1008 segments are dropped whatever the
    // cap's remainder by 112 is.
    const size_t spheres = DebugDraw::kMaxSegments / 112 + 10;
    // Compared as a difference, so drops counted before this test do not matter.
    const uint64_t droppedBefore = DebugDraw::GetDroppedCount();
    for (size_t i = 0; i < spheres; ++i) DebugDraw::DrawSphere(Vector3(), Vector3(), 1.0f);
    // Exactly the cap, so the sphere that crosses it is kept in part and not dropped as a whole.
    EXPECT_EQ(Segments(), DebugDraw::kMaxSegments);
    EXPECT_EQ(DebugDraw::GetDroppedCount() - droppedBefore,
              spheres * 112 - DebugDraw::kMaxSegments);
    DebugDraw::CloseStrip();
    uint64_t inStrips = 0;
    for (const auto& strip : DebugDraw::GetStrips()) inStrips += strip.count;
    // Dropped segments must not be counted in a strip either, or the strips would reach past the
    // end of the kept list.
    EXPECT_EQ(inStrips, DebugDraw::kMaxSegments);
    // The flush reports the frame's drops once, and a frame without drops
    // reports nothing.
    AssertRecorder recorder;
    DebugDraw::Clear();
    ASSERT_EQ(recorder.Count(), 1u);
    EXPECT_TRUE(recorder.Saw(std::to_string(spheres * 112 - DebugDraw::kMaxSegments) +
                             " debug lines were dropped"));
    DebugDraw::DrawLine(Vector3(), Vector3(1, 0, 0));
    EXPECT_EQ(Segments(), 1u);
    DebugDraw::Clear();
    // Still the one report from before: the second flush had no drops, so the number was reset and
    // not reported again.
    EXPECT_EQ(recorder.Count(), 1u);
}

}  // namespace
}  // namespace Vantorin
