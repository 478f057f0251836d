/*
 * Checks the queue of objects waiting on the player's HUD, from joining it to being taken onto the
 * mouse. Objects join at the back, and the tests call the HUD's update by hand, once per simulated
 * frame. An update with the take control down moves the front item to the mouse if the mouse is
 * free, and items still waiting are spun and made weightless. The tests then read the queue, the
 * economy's count of resources on the mouse, and each object's transform and body.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "AssertRecorder.h"
#include "combat/PlayerHud.h"
#include "input/GameControl.h"
#include "rendering/Sparkle.h"
#include "world/EconomyFixture.h"

namespace Vantorin {
namespace {

// The first player's HUD over the shipped buildings: the fixture's player
// is the first registered one, its GameControl::Take the take control.
class PlayerHudTest : public EconomyFixture {
protected:
    // Carts carry sparkles.
    PlayerHudTest() { factory_.AddCreator<Sparkle>(); }
    PlayerHud& Hud() { return *player_->GetComponent<PlayerHud>(); }
    GameObject* Waiting(const char* file, const Vector3& at) {
        GameObject* object = Make(file, at);
        logic_->AddToPlayerHud(object->GetHandle());
        return object;
    }
    // Ids come out in queue order, front first, so one comparison checks both which items wait and
    // in what order.
    std::vector<uint32_t> Items() {
        std::vector<uint32_t> ids;
        for (const Handle<GameObject>& item : Hud().GetItems()) ids.push_back(item.GetId());
        return ids;
    }
};

TEST_F(PlayerHudTest, HoldingTheTakeControlTakesTheOldestAndTheNextOnlyOnceTheMouseIsFree) {
    // The planet plays no part in the queue; it is there so that the first house can be placed
    // later and free the mouse.
    GameObject* planet = MakePlanet(Vector3(0.0f, 300.0f, 0.0f), 70.0f, 70.0f);
    GameObject* a = Waiting("Objects/Housing.kvd", Vector3(-100.0f, 0.0f, 0.0f));
    GameObject* b = Waiting("Objects/Industry.kvd", Vector3(0.0f, 0.0f, 0.0f));
    GameObject* c = Waiting("Objects/Housing.kvd", Vector3(100.0f, 0.0f, 0.0f));

    Hud().Update();
    EXPECT_EQ(Items(), (std::vector<uint32_t>{a->GetId(), b->GetId(), c->GetId()}))
        << "nothing is taken without the control";

    Press(GameControl::Take);
    // The control stays down for the rest of the test. Five updates still take one item, because
    // the held house blocks the next.
    for (int frame = 0; frame < 5; ++frame) Hud().Update();
    EXPECT_TRUE(ResourceIn(a)->IsHeld());
    EXPECT_FALSE(ResourceIn(b)->IsHeld());
    EXPECT_EQ(Economy().GetResourcesOnMouse(), 1);
    EXPECT_EQ(Items(), (std::vector<uint32_t>{b->GetId(), c->GetId()}));

    // Placed, the first leaves the mouse: the next is taken.
    Place(a, planet, -1.5f);
    // If the placing failed, the house would still occupy the mouse and the checks below would
    // tell nothing about the queue.
    ASSERT_TRUE(ResourceIn(a)->IsPlaced());
    Hud().Update();
    EXPECT_TRUE(ResourceIn(b)->IsHeld());
    EXPECT_EQ(Items(), std::vector<uint32_t>{c->GetId()});

    // Let go of, it waits again at the back; the control, still held,
    // takes the one that waited longer.
    Release(b);
    EXPECT_EQ(Items(), (std::vector<uint32_t>{c->GetId(), b->GetId()}));
    Hud().Update();
    EXPECT_TRUE(ResourceIn(c)->IsHeld());
    EXPECT_EQ(Items(), std::vector<uint32_t>{b->GetId()});
    EXPECT_EQ(Economy().GetResourcesOnMouse(), 1);
}

TEST_F(PlayerHudTest,
       WaitingItemsSpinFloatAtTheirDepthAndWeighNothingPassengerCartsKeepTheirDepth) {
    GameObject* house = Waiting("Objects/Housing.kvd", Vector3(10.0f, 20.0f, 0.0f));
    GameObject* cart = Waiting("Objects/PassengerCart.kvd", Vector3(60.0f, 20.0f, 0.0f));
    // A nonzero angle gives the spin axis both an x and a y part, so each is checked.
    ResourceIn(house)->SetAngle(0.5f);
    for (int frame = 0; frame < 3; ++frame) Hud().Update();
    physics_.Step(1.0f / 60.0f);

    // Three frames: 0.3 radians about (cos 0.5, sin 0.5, 0).
    const Quaternion& turn = house->GetComponent<Transform>()->rotation_;
    // A quaternion stores half the turn: 3 updates of 0.1 make 0.3, hence 0.15 here, with x about
    // 0.131 and w about 0.989.
    EXPECT_NEAR(turn.x, std::cos(0.5f) * std::sin(0.15f), 1e-5f);
    EXPECT_NEAR(turn.y, std::sin(0.5f) * std::sin(0.15f), 1e-5f);
    EXPECT_NEAR(turn.z, 0.0f, 1e-5f);
    EXPECT_NEAR(turn.w, std::cos(0.15f), 1e-5f);
    Body* body = house->GetComponent<Body>();
    EXPECT_FLOAT_EQ(PositionOf(house).z, PlayerHud::kWaitingDepth);
    EXPECT_FLOAT_EQ(body->position_.z, PlayerHud::kWaitingDepth);
    EXPECT_FLOAT_EQ(body->fixedZ_, PlayerHud::kWaitingDepth);
    EXPECT_FLOAT_EQ(body->mass_, 0.0f);

    EXPECT_FLOAT_EQ(PositionOf(cart).z, 0.0f);
    EXPECT_FLOAT_EQ(cart->GetComponent<Body>()->fixedZ_, 0.0f);
    EXPECT_FLOAT_EQ(cart->GetComponent<Body>()->mass_, 0.0f);
    EXPECT_NE(cart->GetComponent<Transform>()->rotation_, Quaternion()) << "carts spin too";
}

TEST_F(PlayerHudTest, GoneItemsLeaveQuietlyAndAnItemThatIsNoResourceLeavesWithOneReport) {
    GameObject* gone = Waiting("Objects/Housing.kvd", Vector3(-100.0f, 0.0f, 0.0f));
    GameObject* stranger = Make("Objects/TestSprite.kvd", Vector3());
    Hud().AddItem(stranger->GetHandle());
    GameObject* kept = Waiting("Objects/Industry.kvd", Vector3(100.0f, 0.0f, 0.0f));
    // The factory's update completes the removal, so the HUD meets a handle that is already
    // invalid.
    factory_.Destroy(gone);
    factory_.Update();

    AssertRecorder recorder;
    Press(GameControl::Take);
    // Three updates but one expected report: the stranger must leave the queue when first
    // reported, or it would be reported again each frame.
    for (int frame = 0; frame < 3; ++frame) Hud().Update();
    EXPECT_TRUE(Items().empty());
    EXPECT_TRUE(ResourceIn(kept)->IsHeld()) << "the oldest item still there is taken";
    // Reports are counted in development builds only; the queue checks above hold in every build.
    if (VANTORIN_DEVELOPMENT) {
        EXPECT_EQ(recorder.Count(), 1u);
        EXPECT_TRUE(recorder.Saw("is no resource"));
    }
}

}  // namespace
}  // namespace Vantorin
