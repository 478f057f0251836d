#include <gtest/gtest.h>

#include <cmath>

#include "WaysideFixture.h"
#include "combat/PlayerHud.h"
#include "core/Random.h"
#include "network/SelectCometMessage.h"
#include "world/Comet.h"

namespace Vantorin {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

class CometTest : public WaysideFixture {
protected:
    // A comet launched from `start` towards `target`.
    Comet* Launch(const Vector3& start, const Vector3& target) {
        GameObject* object = Make("Objects/Comet.kvd", Vector3());
        Comet* comet = object->GetComponent<Comet>();
        comet->Launch(start, target);
        return comet;
    }
    // Frames of the comet then physics, until `done` or `limit` frames.
    template <class Done>
    int Fly(Comet* comet, int limit, Done done) {
        int frames = 0;
        for (; frames < limit && !done(); ++frames) {
            comet->Step(kFrame);
            physics_.Step(kFrame);
        }
        return frames;
    }
    void SelectComet(Comet* comet) {
        auto* message = offline_.GetNetwork().CreateMessage<SelectCometMessage>();
        message->cometId_ = IdOf(comet->GetOwner());
        offline_.GetRouter().RouteMessage(NetworkMessageBundleConst{message, -1});
    }
    size_t HudItems() const { return player_->GetComponent<PlayerHud>()->GetItems().size(); }
};

TEST_F(CometTest, TheCurveRunsFromTheStartOverTheMiddlePointToTheTarget) {
    RandomSeed(7);
    const Vector3 start(-100.0f, 200.0f, -1000.0f), target(300.0f, -50.0f, 0.0f);
    Comet* comet = Launch(start, target);
    const Vector3 middle = comet->GetPoint(1);
    EXPECT_NEAR(middle.x - (start.x + target.x) / 2.0f, 0.0f, 50.0f);
    EXPECT_NEAR(middle.y - (start.y + (start.y - target.y) / 2.0f), 0.0f, 25.0f);
    EXPECT_EQ(middle.z, target.z);
    EXPECT_GE(comet->GetSpeed(), 250);
    EXPECT_LE(comet->GetSpeed(), 349);
    const Vector3 points[3] = {start, middle, target};
    EXPECT_EQ(Comet::CurvePoint(points, 0.0f), start);
    EXPECT_EQ(Comet::CurvePoint(points, 1.0f), target);
    const Vector3 half = Comet::CurvePoint(points, 0.5f);
    EXPECT_NEAR((half - (start * 0.25f + middle * 0.5f + target * 0.25f)).Length(), 0.0f, 1e-3f);
    // t grows by speed / |start z| a second.
    comet->Step(0.5f);
    EXPECT_NEAR(comet->GetT(), comet->GetSpeed() * 0.5f / 1000.0f, 1e-5f);
    EXPECT_NEAR((PositionOf(comet->GetOwner()) - Comet::CurvePoint(points, comet->GetT())).Length(),
                0.0f, 1e-3f);
}

// A start on the plane would divide by nothing, one behind it fly back.
TEST_F(CometTest, AStartNotInFrontOfThePlaneFliesAsFromTheFallbackDepth) {
    for (float z : {0.0f, -0.5f, 40.0f}) {
        Comet* comet = Launch(Vector3(0.0f, 0.0f, z), Vector3(500.0f, 0.0f, 0.0f));
        comet->Step(1.0f);
        EXPECT_TRUE(std::isfinite(comet->GetT())) << z;
        EXPECT_NEAR(comet->GetT(), comet->GetSpeed() / -Comet::kFallbackDepth, 1e-5f) << z;
    }
}

TEST_F(CometTest, ItLandsOnceOnTheFirstPlanetItTouchesAndSpinsThere) {
    GameObject* planet = MakePlanet(Vector3(0.0f, 0.0f, 0.0f), 80.0f, 80.0f);
    Comet* comet = Launch(Vector3(-150.0f, 100.0f, -1000.0f), PositionOf(planet));
    Sparkle* trail = comet->GetOwner()->GetComponent<Sparkle>();
    ASSERT_NE(trail, nullptr);
    EXPECT_TRUE(trail->emitting_);
    const int frames = Fly(comet, 2000, [&] { return comet->HasLanded(); });
    ASSERT_TRUE(comet->HasLanded()) << "after " << frames << " frames";
    EXPECT_FALSE(trail->emitting_);
    EXPECT_LT(comet->GetT(), 1.0f) << "it lands on the planet's rim, short of the centre";
    const Vector3 landedAt = PositionOf(comet->GetOwner());
    const float t = comet->GetT();
    // Later touches change nothing; it spins where it landed (its last
    // flying step set the angle to one step).
    Fly(comet, 60, [] { return false; });
    EXPECT_EQ(comet->GetT(), t);
    EXPECT_NEAR((PositionOf(comet->GetOwner()) - landedAt).Length(), 0.0f, 1e-3f);
    EXPECT_NEAR(comet->GetSpinAngle(), 61 * Comet::kSpinStep, 1e-3f);
    EXPECT_FALSE(factory_.IsQueuedForDestruction(comet->GetOwner()->GetId()));
}

// A landed comet spins by game time: a second at 60 or at 20 frames a
// second turns it alike, and frames that take no time (a paused game) turn
// it not at all.
TEST_F(CometTest, ALandedCometSpinsByGameTimeNotByFrames) {
    struct Case {
        int frames;
        float frameTime;
        float turn;
    };
    const Case cases[] = {{60, 1.0f / 60.0f, 60 * Comet::kSpinStep},
                          {20, 1.0f / 20.0f, 60 * Comet::kSpinStep},
                          {30, 0.0f, 0.0f}};
    for (const Case& c : cases) {
        GameObject* planet = MakePlanet(Vector3(0.0f, 0.0f, 0.0f), 80.0f, 80.0f);
        Comet* comet = Launch(Vector3(-150.0f, 100.0f, -1000.0f), PositionOf(planet));
        Fly(comet, 2000, [&] { return comet->HasLanded(); });
        ASSERT_TRUE(comet->HasLanded());
        const float landed = comet->GetSpinAngle();
        for (int i = 0; i < c.frames; ++i) comet->Step(c.frameTime);
        EXPECT_NEAR(comet->GetSpinAngle() - landed, c.turn, 1e-3f) << c.frames;
        planet->Destroy();
        comet->GetOwner()->Destroy();
        factory_.Update();
    }
}

TEST_F(CometTest, OneThatMissesEveryPlanetFliesOnAndNeverGoesByItself) {
    Comet* comet = Launch(Vector3(0.0f, 0.0f, -1000.0f), Vector3(2000.0f, 0.0f, 0.0f));
    Fly(comet, 60 * 10, [] { return false; });
    factory_.Update();
    EXPECT_FALSE(comet->HasLanded());
    EXPECT_GT(comet->GetT(), 2.0f) << "past the dismissal value, yet not dismissed";
    EXPECT_FALSE(comet->IsDismissed());
    EXPECT_FALSE(factory_.IsQueuedForDestruction(comet->GetOwner()->GetId()));
}

// Clicks: on a flying comet nothing; on a landed one with a resource on the
// mouse nothing; hovering a landed one shows "Comet"; a click gives the cart
// through the routed action, once, and the comet goes at its next update.
TEST_F(CometTest, AClickOnALandedCometGivesACartThroughTheRouterOnce) {
    GameObject* planet = MakePlanet(Vector3(0.0f, 0.0f, 0.0f), 80.0f, 80.0f);
    Comet* comet = Launch(Vector3(-150.0f, 100.0f, -1000.0f), PositionOf(planet));
    GameObject* object = comet->GetOwner();
    comet->SetCartFile("Objects/Housing.kvd");

    Touch(object, cursor_);
    Click(object, cursor_);
    EXPECT_EQ(tooltip_, "") << "a flying comet shows nothing";
    EXPECT_FALSE(comet->IsDismissed());

    Touch(object, planet);
    ASSERT_TRUE(comet->HasLanded());
    GameObject* held = Make("Objects/Housing.kvd", Vector3(0.0f, -400.0f, 0.0f));
    Select(held);
    ASSERT_EQ(Economy().GetResourcesOnMouse(), 1);
    Touch(object, cursor_);
    Click(object, cursor_);
    EXPECT_EQ(tooltip_, "");
    EXPECT_FALSE(comet->IsDismissed()) << "not while a resource is on the mouse";
    Release(held);
    const size_t queued = HudItems();

    Touch(object, cursor_);
    EXPECT_EQ(tooltip_, "Comet");
    Click(object, cursor_);
    EXPECT_TRUE(comet->IsDismissed());
    EXPECT_EQ(comet->GetT(), Comet::kDismissed);
    ASSERT_EQ(HudItems(), queued + 1);
    GameObject* cart = player_->GetComponent<PlayerHud>()->GetItems().back().Get();
    ASSERT_NE(cart, nullptr);
    EXPECT_EQ(cart->GetArchetypeFile(), comet->GetCartFile());
    EXPECT_NEAR((PositionOf(cart) - PositionOf(object)).Length(), 0.0f, 1e-3f);

    // The same action again (a repeat from a peer) gives nothing more.
    SelectComet(comet);
    EXPECT_EQ(HudItems(), queued + 1);
    comet->Step(kFrame);
    EXPECT_TRUE(factory_.IsQueuedForDestruction(object->GetId()));
}

}  // namespace
}  // namespace Vantorin
