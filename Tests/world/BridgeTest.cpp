/*
 * Carries a bridge by mouse over a set of planets and checks what each click gives. A bridge is
 * lifted first, then takes one planet as its first end, then builds a path to a second planet and
 * is used up. Two tests drive this through simulated touches and clicks, while the refusal test
 * calls the bridge's own methods and reads their result codes. Most checks read state that
 * outlives a single call: the count of resources on the mouse, the last announcement and the
 * planets' path tables. Destroyed objects go only when the factory updates, so the tests run that
 * step by hand.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "WaysideFixture.h"
#include "core/Math.h"
#include "input/GameControl.h"
#include "world/Bridge.h"
#include "world/Pathway.h"

namespace Vantorin {
namespace {

class BridgeTest : public WaysideFixture {
protected:
    // Runs anew for each test, so no path or first end carries over. Fatal assertions cannot be
    // used in a constructor, so a missing Bridge component is caught in the tests.
    BridgeTest() {
        a_ = MakePlanet(Vector3(-300.0f, 100.0f, 0.0f), 70.0f, 70.0f);
        b_ = MakePlanet(Vector3(300.0f, 100.0f, 0.0f), 70.0f, 70.0f);
        c_ = MakePlanet(Vector3(-300.0f, -300.0f, 0.0f), 70.0f, 70.0f);
        bridgeObject_ = Make("Objects/Bridge.kvd", Vector3(0.0f, -200.0f, 0.0f));
        bridge_ = bridgeObject_->GetComponent<Bridge>();
    }
    GameObject* a_ = nullptr;
    GameObject* b_ = nullptr;
    GameObject* c_ = nullptr;
    GameObject* bridgeObject_ = nullptr;
    Bridge* bridge_ = nullptr;
};

TEST_F(BridgeTest, TheCursorLiftsItAtOnceWithoutAnActionAndTheBandStretchesFromTheFirstEnd) {
    ASSERT_NE(bridge_, nullptr);
    EXPECT_EQ(bridge_->GetKind(), ResourceKind::Bridge);
    EXPECT_EQ(ResourceOf(bridgeObject_), bridge_);
    // Hovering names it; a click lifts it on this peer, with no network id.
    Touch(bridgeObject_, cursor_);
    EXPECT_EQ(tooltip_, "Bridge");
    EXPECT_TRUE(bridge_->IsHovered());
    Click(bridgeObject_, cursor_);
    EXPECT_TRUE(bridge_->IsHeld());
    EXPECT_EQ(Economy().GetResourcesOnMouse(), 1);
    EXPECT_EQ(LastAnnounced(),
              "|0.0,0.0,1.0,1.0|Bridges|0.0,0.0,0.0,1.0| can connect two planets.");

    GameObject* band = bridge_->GetBand().Get();
    ASSERT_NE(band, nullptr);
    band->Update();
    EXPECT_EQ(band->GetComponent<Model>(), nullptr) << "the band shows its sprite only";
    Sprite* sprite = band->GetComponent<Sprite>();
    bridgeObject_->Update();
    // Before a first end the band is hidden by zero width alone, its alpha staying 1. After a
    // release it is the alpha that drops to 0.
    EXPECT_EQ(sprite->size_.x, 0.0f) << "no band before the first end";
    EXPECT_EQ(sprite->color_.w, 1.0f);

    // Touching a planet makes it glow; a click makes it the first end.
    Touch(bridgeObject_, a_);
    EXPECT_EQ(bridge_->GetFirstEnd(), nullptr);
    Click(bridgeObject_, a_);
    EXPECT_EQ(bridge_->GetFirstEnd(), PlanetIn(a_));
    bridgeObject_->Update();
    const Vector3 from = PositionOf(a_);
    const Vector3 to = PositionOf(bridgeObject_);
    // The band is centred between its ends and as wide as their distance. With ends at (-300, 100)
    // and (0, -200) that is a width of about 424.3, a middle of (-150, -50) and a turn of -45
    // degrees.
    EXPECT_NEAR(sprite->size_.x, (to - from).Length(), 1e-3f);
    const Vector3 middle = band->GetComponent<Transform>()->position_;
    EXPECT_NEAR((middle - (to + from) * 0.5f).Length(), 0.0f, 1e-3f);
    const Quaternion turn = TurnAboutZ(std::atan2(to.y - from.y, to.x - from.x));
    const Quaternion& rotation = band->GetComponent<Transform>()->rotation_;
    // A turn about Z has no x or y part, so z and w describe it fully.
    EXPECT_NEAR(rotation.z, turn.z, 1e-5f);
    EXPECT_NEAR(rotation.w, turn.w, 1e-5f);

    // The release control puts it back, locally, and hides the band.
    Press(GameControl::Release);
    // The bridge sees the release in its own Update, so this must run while the control is still
    // pressed.
    bridgeObject_->Update();
    Lift(GameControl::Release);
    EXPECT_FALSE(bridge_->IsHeld());
    EXPECT_EQ(Economy().GetResourcesOnMouse(), 0);
    bridgeObject_->Update();
    EXPECT_EQ(sprite->color_.w, 0.0f);
}

// The clicks on planets with the bridge carried, in order, and what each
// gives: the same planet twice changes nothing, a refusal keeps the first
// end, and a third planet is tried from it.
TEST_F(BridgeTest, ClicksOnPlanetsBuildFromTheFirstEndAfterRefusals) {
    // Lies 100 above b_, so a path to it from a_ leaves only about 9.5 degrees off the a_ to b_
    // path.
    GameObject* near = MakePlanet(Vector3(300.0f, 200.0f, 0.0f), 70.0f, 70.0f);
    ASSERT_EQ(PlanetIn(a_)->CreatePath(PlanetIn(b_)), Planet::PathCreated);
    ASSERT_TRUE(bridge_->Lift());
    // Counted after the path from a_ to b_ exists, so only a comet from the new path can raise it.
    const int comets = CountWith("Comet");
    struct Step {
        GameObject* planet;
        int result;
        const char* announced;
    };
    // The order matters: the first click sets the end the others are tried from, and the built one
    // must come last because it uses the bridge up.
    const Step steps[] = {
        {a_, Bridge::FirstEnd, nullptr},
        {a_, Bridge::SameEnd, nullptr},
        {b_, Bridge::Exists,
         "|0.0,0.0,0.0,1.0|There is already a |0.0,0.0,1.0,1.0|bridge|0.0,0.0,0.0,1.0| there!"},
        {near, Bridge::InTheWay,
         "|0.0,0.0,0.0,1.0|There is another |0.0,0.0,1.0,1.0|bridge|0.0,0.0,0.0,1.0| in the way!"},
        {c_, Bridge::Built, "|0.0,0.0,0.0,1.0|New |0.0,0.0,1.0,1.0|bridge|0.0,0.0,0.0,1.0| built!"},
    };
    for (const Step& step : steps) {
        // A null announcement in a step means nothing new is said, so the text from before the
        // click must still stand.
        const std::string before = LastAnnounced();
        EXPECT_EQ(bridge_->ClickPlanet(PlanetIn(step.planet)), step.result);
        EXPECT_EQ(LastAnnounced(), step.announced != nullptr ? step.announced : before);
        EXPECT_EQ(bridge_->GetFirstEnd(), PlanetIn(a_));
        if (step.result != Bridge::Built) {
            EXPECT_TRUE(bridge_->IsHeld());
            EXPECT_EQ(Economy().GetResourcesOnMouse(), 1);
        }
    }
    EXPECT_EQ(PlanetIn(a_)->GetPaths().count(PlanetIn(c_)->GetId()), 1u);
    EXPECT_EQ(PlanetIn(a_)->GetPaths().count(PlanetIn(near)->GetId()), 0u);
    EXPECT_EQ(CountWith("Comet"), comets + 1) << "the new path brings one comet";
    // Used up: the count drops once, not again when the object goes.
    EXPECT_EQ(Economy().GetResourcesOnMouse(), 0);
    // Building only queues the bridge, so it can still be read here; after the factory's update
    // neither pointer may be used.
    EXPECT_TRUE(factory_.IsQueuedForDestruction(bridgeObject_->GetId()));
    factory_.Update();
    EXPECT_EQ(Economy().GetResourcesOnMouse(), 0);
    EXPECT_EQ(CountWith("Bridge"), 0);
}

TEST_F(BridgeTest, AClickOnAPlanetBuildsOnlyWhileCarriedAndAGoneFirstEndIsForgotten) {
    Click(bridgeObject_, a_);
    EXPECT_EQ(bridge_->GetFirstEnd(), nullptr) << "a bridge not carried takes no end";
    ASSERT_TRUE(bridge_->Lift());
    Click(bridgeObject_, a_);
    ASSERT_EQ(bridge_->GetFirstEnd(), PlanetIn(a_));
    a_->Destroy();
    factory_.Update();
    // The end is already null before the bridge has had an Update of its own.
    EXPECT_EQ(bridge_->GetFirstEnd(), nullptr);
    bridgeObject_->Update();
    EXPECT_EQ(bridge_->GetBand()->GetComponent<Sprite>()->size_.x, 0.0f);
    // With a_ gone, b_ is taken as a new first end instead of being joined to anything.
    EXPECT_EQ(bridge_->ClickPlanet(PlanetIn(b_)), Bridge::FirstEnd);
    // Lifting it again starts without ends.
    Press(GameControl::Release);
    bridgeObject_->Update();
    Lift(GameControl::Release);
    ASSERT_TRUE(bridge_->Lift());
    // b_ was the first end when the bridge was released, so null here shows it did not survive
    // into the second lift.
    EXPECT_EQ(bridge_->GetFirstEnd(), nullptr);
}

}  // namespace
}  // namespace Vantorin
