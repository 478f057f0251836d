#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/Math.h"
#include "world/CartMotion.h"
#include "world/Pathway.h"

namespace Vantorin {
namespace {

// A rail starting at (x1, y1) and running (dx, dy).
Pathway::Side Rail(float x1, float y1, float dx, float dy) {
    Pathway::Side side;
    side.x1 = x1;
    side.y1 = y1;
    side.dx = dx;
    side.dy = dy;
    side.x2 = x1 + dx;
    side.y2 = y1 + dy;
    return side;
}

TEST(CartMotionTest, CirclingStepsTowardsTheDeparture) {
    // A circle of radius 4 at the origin; its rail leaves at angle 0.
    const Circle circle{0, 0, 4};
    const Pathway::Side rail = Rail(4, 0, 0, -100);
    struct Case {
        const char* what;
        float progress;
        bool fullTurn;
        float distance;
        float progressAfter;
        float distanceAfter;
        float swept;
        bool departs;
    };
    const Case cases[] = {
        {"standing at the departure after landing: a full turn", 0, true, 4, -1, 0, 1, false},
        {"the full turn done, the rest goes on", 0, true, 4 * kTwoPi + 3, 0, 3, kTwoPi, true},
        {"standing at the departure having moved: leaves at once", 0, false, 4, 0, 4, 0, true},
        {"a step ending at the departure stays", 0.5f, false, 2, 0, 0, 0.5f, false},
        {"one step beyond it leaves with the rest", 0.5f, false, 3, 0, 1, 0.5f, true},
        {"-3.0 less 0.5 wraps", -3.0f, false, 2, -3.5f + kTwoPi, 0, 0.5f, false},
    };
    for (const Case& c : cases) {
        CartPlace place;
        place.progress = c.progress;
        place.fullTurn = c.fullTurn;
        float distance = c.distance;
        const CircleStep step = CartMotion::AroundPlanet(place, rail, circle, distance);
        EXPECT_NEAR(place.progress, c.progressAfter, 1e-5f) << c.what;
        EXPECT_NEAR(distance, c.distanceAfter, 1e-4f) << c.what;
        EXPECT_NEAR(step.swept, c.swept, 1e-5f) << c.what;
        EXPECT_FLOAT_EQ(step.start, c.progress) << c.what;
        EXPECT_EQ(step.reachedDeparture, c.departs) << c.what;
        EXPECT_TRUE(place.onPlanet) << c.what;
        // Only a step that stays on the circle clears the full turn.
        if (!c.departs) {
            EXPECT_FALSE(place.fullTurn) << c.what;
        }
    }
}

TEST(CartMotionTest, RidingEndsExactlyAtTheRailsEndAndLandsOnTheNextStep) {
    const Circle departure{0, 0, 10};
    const Pathway::Side rail = Rail(0, 10, 10, 0);
    CartPlace place;
    place.onPlanet = false;
    place.progress = 0.5f;
    float distance = 5;
    EXPECT_FALSE(CartMotion::AlongRail(place, rail, departure, distance));
    EXPECT_FLOAT_EQ(place.progress, 1.0f);
    EXPECT_FALSE(place.onPlanet);
    EXPECT_EQ(distance, 0.0f);

    distance = 1;
    EXPECT_TRUE(CartMotion::AlongRail(place, rail, departure, distance));
    EXPECT_FLOAT_EQ(distance, 1.0f);
    EXPECT_TRUE(place.onPlanet);
    EXPECT_TRUE(place.fullTurn);
    // The angle where the rail touches the circle it left.
    EXPECT_FLOAT_EQ(place.progress, kHalfPi);
}

TEST(CartMotionTest, ACartLandsWhereTheRailTouchesOnEitherSide) {
    const Circle a{0, 0, 50};
    const Circle b{300, 0, 50};
    const Pathway pathway(a, b);
    for (int side = 0; side < 2; ++side) {
        const Pathway::Side& rail = pathway.GetSide(side);
        const Circle& from = side == 0 ? a : b;
        const Circle& to = side == 0 ? b : a;
        CartPlace place;
        place.onPlanet = false;
        place.progress = 0.0f;
        float distance = 1000.0f;
        ASSERT_TRUE(CartMotion::AlongRail(place, rail, from, distance)) << side;
        EXPECT_NEAR(distance, 700.0f, 1e-3f) << side;
        // The landing angle points from the arrival planet's centre at the
        // rail's end, as it does from the departure's at its start.
        EXPECT_NEAR(std::cos(place.progress) * to.radius + to.x, rail.x2, 1e-3f) << side;
        EXPECT_NEAR(std::sin(place.progress) * to.radius + to.y, rail.y2, 1e-3f) << side;
        EXPECT_NEAR(std::cos(place.progress) * from.radius + from.x, rail.x1, 1e-3f) << side;
    }
    // The two sides run on opposite sides of the line between the centres.
    EXPECT_LT(pathway.GetSide(0).y1 * pathway.GetSide(1).y1, 0.0f);
}

TEST(CartMotionTest, CirclesAndRailsWithoutSizeUseNoDistance) {
    CartPlace place;
    place.fullTurn = true;
    place.progress = 1.0f;
    float distance = 10;
    const CircleStep step =
        CartMotion::AroundPlanet(place, Rail(0, 0, 10, 0), Circle{0, 0, 0}, distance);
    EXPECT_TRUE(step.reachedDeparture);
    EXPECT_EQ(distance, 10.0f);
    EXPECT_FALSE(std::isnan(place.progress));

    CartPlace riding;
    riding.onPlanet = false;
    riding.progress = 0.2f;
    EXPECT_TRUE(CartMotion::AlongRail(riding, Rail(5, 0, 0, 0), Circle{0, 0, 5}, distance));
    EXPECT_EQ(distance, 10.0f);
    EXPECT_FALSE(std::isnan(riding.progress));
}

TEST(CartMotionTest, AResourceAtTheStartIsPassedOneAtTheEndIsNot) {
    struct Case {
        float start, swept, angle;
        bool passed;
    };
    const Case cases[] = {
        {1.0f, 0.5f, 1.0f, true},    // at the start
        {1.0f, 0.5f, 0.5f, false},   // at the end
        {1.0f, 0.5f, 0.75f, true},   // between
        {1.0f, 0.5f, 1.25f, false},  // behind
        {-3.0f, 0.5f, 3.0f, true},   // across the wrap at pi
        {0.0f, kTwoPi, 2.0f, true},  // a full turn passes everything
        {0.0f, 0.0f, 0.0f, false},   // a step that sweeps nothing passes nothing
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CartMotion::Passes(c.start, c.swept, c.angle), c.passed)
            << c.start << " " << c.swept << " " << c.angle;
        EXPECT_EQ(CartMotion::PassedMask(c.start, c.swept, &c.angle, 1), c.passed ? 1u : 0u)
            << c.start << " " << c.swept << " " << c.angle;
    }
}

TEST(CartMotionTest, ARunOfResourcesIsPassedAsEachOneIs) {
    // 31 angles: whole groups of four and a few over, with the ends of the
    // sweeps and both sides of the wrap among them.
    for (float start : {-3.0f, -0.3f, 0.0f, 1.0f, kPi}) {
        for (float swept : {0.0f, 0.01f, 0.5f, 3.5f, kTwoPi}) {
            std::vector<float> angles = {start, start - swept, -kPi, kPi, 0.0f, -0.0f};
            for (int k = 0; angles.size() < 31; ++k) angles.push_back(-kPi + 0.23f * float(k));
            const uint32_t mask =
                CartMotion::PassedMask(start, swept, angles.data(), angles.size());
            for (size_t k = 0; k < angles.size(); ++k)
                EXPECT_EQ((mask >> k) & 1u, CartMotion::Passes(start, swept, angles[k]) ? 1u : 0u)
                    << start << " " << swept << " " << angles[k];
            EXPECT_EQ(mask >> angles.size(), 0u);
        }
    }
}

}  // namespace
}  // namespace Vantorin
