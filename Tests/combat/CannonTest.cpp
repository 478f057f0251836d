#include <gtest/gtest.h>

#include <cmath>

#include "CombatScene.h"
#include "combat/Cannon.h"
#include "combat/CannonShot.h"
#include "input/Controller.h"
#include "input/GameControl.h"
#include "physics/CollisionMessage.h"
#include "rendering/Model.h"
#include "world/BaseResource.h"
#include "world/ResourceKind.h"

namespace Vantorin {
namespace {

// Shipped cannons far from any planet (free resources), the first player's
// controller ("Objects/EconomyPlayer.kvd") and the cursor, whose contacts
// are sent by hand (the cursor stays out of the physics' reach).
class CannonTest : public CombatScene {
protected:
    CannonTest() {
        GameObject* player = Make("Objects/EconomyPlayer.kvd");
        controller_ = player->GetComponent<Controller>();
        cursor_ = Make("Objects/Cursor.kvd", Vector3(5000, 5000, 0));
    }
    ~CannonTest() override { factory_.DestroyAll(); }

    Cannon* MakeCannon(const Vector3& at) {
        GameObject* object = Make("Objects/Cannon.kvd", at);
        return object != nullptr ? object->GetComponent<Cannon>() : nullptr;
    }
    // The control goes down or up in the next frame.
    void Set(int control, bool held) {
        Controller* controller = controller_;
        window_.Queue(
            [controller, control, held] { controller->SetControl(control, held ? 1.0f : 0.0f); });
    }
    void Touch(Cannon* cannon) {
        CollisionMessage message;
        message.handles_[0] = cannon->GetOwner()->GetHandle();
        message.handles_[1] = cursor_->GetHandle();
        cannon->GetOwner()->SendMessage(&message);
    }
    void MoveCursor(const Vector3& at) { cursor_->GetComponent<Body>()->SetPosition(at); }
    static Model* ModelOf(GameObject* object) { return object->GetComponent<Model>(); }
    size_t Shots() const {
        size_t count = 0;
        for (const auto& pair : factory_.GetObjects())
            if (pair.second->GetComponent<CannonShot>() != nullptr) ++count;
        return count;
    }

    Controller* controller_ = nullptr;
    GameObject* cursor_ = nullptr;
};

// Press on the cannon, keep touching it (the cursor becomes its target once
// the charge passes 0.15 s), drag up and let go: the shot leaves the cannon
// upwards, the cannon squashes for 0.25 s and gets its size back, the shot
// grows by 0.5 a frame to 15 and no further; a second cannon in the way
// captures it (the first is passed), and the next firing reuses it.
TEST_F(CannonTest, PressDragAndReleaseThrowsTheShotToTheNextCannon) {
    Cannon* cannon = MakeCannon(Vector3(0, 0, 0));
    Cannon* catcher = MakeCannon(Vector3(0, 300, 0));
    ASSERT_NE(cannon, nullptr);
    EXPECT_EQ(cannon->GetKind(), ResourceKind::Cannon);
    EXPECT_EQ(cannon->GetOwner()->GetComponent<BaseResource>()->name_, "Cannon");
    const Vector3 size = cannon->GetModelSize();

    Set(GameControl::Select, true);
    Run(1);
    Touch(cannon);
    EXPECT_TRUE(cannon->IsAiming());
    EXPECT_FALSE(cannon->GetTarget().IsValid());
    Run(12);
    EXPECT_NEAR(cannon->GetCharge(), 12 * kFrame, 1e-4f);
    Touch(cannon);
    EXPECT_EQ(cannon->GetTarget(), cursor_->GetHandle());
    EXPECT_EQ(cannon->GetCharge(), 0.0f);

    MoveCursor(Vector3(0, 200, 0));
    Run(3);
    EXPECT_NEAR(cannon->GetAimDirection().y, 1.0f, 1e-6f);
    EXPECT_FALSE(cannon->GetShot().IsValid());
    Set(GameControl::Select, false);
    Run(1);
    EXPECT_FALSE(cannon->IsAiming());
    EXPECT_FALSE(cannon->GetTarget().IsValid());
    GameObject* shot = cannon->GetShot().Get();
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->GetComponent<CannonShot>()->cannonId_, cannon->GetOwner()->GetId());
    EXPECT_TRUE(ModelOf(shot)->visible_);
    EXPECT_FLOAT_EQ(ModelOf(shot)->size_.x, 2.5f);
    EXPECT_NEAR(shot->GetComponent<Body>()->velocity_.y, CannonShot::kSpeed, 1e-3f);
    EXPECT_NE(ModelOf(cannon->GetOwner())->size_, size);

    // 0.25 s from the firing (a frame later when the sum of frame times
    // falls short): back to its size.
    Run(static_cast<int>(Cannon::kSquashTime / kFrame) - 1);
    EXPECT_NE(ModelOf(cannon->GetOwner())->size_, size);
    Run(2);
    EXPECT_EQ(ModelOf(cannon->GetOwner())->size_, size);
    Run(60);
    EXPECT_FLOAT_EQ(ModelOf(shot)->size_.x, Cannon::kShotMostSize);
    EXPECT_FLOAT_EQ(cannon->GetShotSize(), Cannon::kShotMostSize);

    // Still flying up, past the cannon it left: the catcher takes it.
    int frames = 0;
    while (catcher->GetShot().GetId() == 0 && frames++ < 300) Run(1);
    ASSERT_EQ(catcher->GetShot().GetId(), shot->GetId());
    EXPECT_FALSE(ModelOf(shot)->visible_);
    EXPECT_EQ(shot->GetComponent<Body>()->velocity_, Vector3());
    EXPECT_EQ(shot->GetComponent<Body>()->position_, catcher->GetBody()->position_);

    catcher->Fire();
    EXPECT_EQ(catcher->GetShot().GetId(), shot->GetId());
    EXPECT_EQ(shot->GetComponent<CannonShot>()->cannonId_, catcher->GetOwner()->GetId());
    EXPECT_TRUE(ModelOf(shot)->visible_);
    EXPECT_EQ(Shots(), 1u);
}

// The release control cancels aiming without a shot; a cannon with no
// target fires along the zero aim direction.
TEST_F(CannonTest, ReleaseCancelsAndNoTargetFiresStill) {
    Cannon* cannon = MakeCannon(Vector3(0, 0, 0));
    Set(GameControl::Select, true);
    Run(1);
    Touch(cannon);
    Run(5);
    Set(GameControl::Release, true);
    Run(1);
    EXPECT_FALSE(cannon->IsAiming());
    Set(GameControl::Select, false);
    Set(GameControl::Release, false);
    Run(2);
    EXPECT_FALSE(cannon->GetShot().IsValid());

    cannon->Fire();
    Run(1);
    ASSERT_TRUE(cannon->GetShot().IsValid());
    EXPECT_EQ(cannon->GetShot()->GetComponent<Body>()->velocity_, Vector3());
}

// A paused match takes no control: a press on the cannon does not aim it,
// and one aimed before the pause neither charges, is called off nor fires
// while the pause lasts; the press let go in the pause fires in the first
// frame of play.
TEST_F(CannonTest, APausedMatchTakesNoControl) {
    Cannon* cannon = MakeCannon(Vector3(0, 0, 0));
    logic_.SetPaused(true);
    Set(GameControl::Select, true);
    Run(1);
    Touch(cannon);
    Run(3);
    EXPECT_FALSE(cannon->IsAiming());
    EXPECT_EQ(cannon->GetCharge(), 0.0f);

    logic_.SetPaused(false);
    Touch(cannon);
    Run(5);
    ASSERT_TRUE(cannon->IsAiming());
    const float charge = cannon->GetCharge();
    ASSERT_GT(charge, 0.0f);
    logic_.SetPaused(true);
    Run(3);
    EXPECT_EQ(cannon->GetCharge(), charge);
    Set(GameControl::Release, true);
    Run(2);
    EXPECT_TRUE(cannon->IsAiming());
    Set(GameControl::Release, false);
    Set(GameControl::Select, false);
    Run(3);
    EXPECT_TRUE(cannon->IsAiming());
    EXPECT_FALSE(cannon->GetShot().IsValid());

    logic_.SetPaused(false);
    Run(1);
    EXPECT_FALSE(cannon->IsAiming());
    EXPECT_TRUE(cannon->GetShot().IsValid());
}

// A cannon destroyed with its firing's calls pending runs none of them; a
// shot whose component goes alone takes its object along, and one whose
// object goes is not queued a second time.
TEST_F(CannonTest, GoneBeforeItsDeadlinesRunsNothing) {
    Cannon* cannon = MakeCannon(Vector3(0, 0, 0));
    cannon->Fire();
    const Handle<GameObject> shot = cannon->GetShot();
    const size_t events = events_.GetEventCount();
    cannon->GetOwner()->Destroy();
    Run(1);
    EXPECT_LT(events_.GetEventCount(), events);
    RunSeconds(1.5f);
    ASSERT_TRUE(shot.IsValid());

    quiet_.Clear();
    shot->Destroy();
    Run(1);
    EXPECT_FALSE(shot.IsValid());
    EXPECT_FALSE(quiet_.Saw("does not exist"));

    GameObject* alone = factory_.CreateObject(Cannon::kShotFile).Get();
    ASSERT_NE(alone, nullptr);
    const Handle<GameObject> handle = alone->GetHandle();
    alone->QueueComponentRemoval(CannonShot::kTypeName);
    Run(2);
    EXPECT_FALSE(handle.IsValid());
    EXPECT_FALSE(quiet_.Saw("does not exist"));
}

}  // namespace
}  // namespace Vantorin
