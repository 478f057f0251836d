#include <gtest/gtest.h>

#include <cmath>

#include "CombatScene.h"
#include "combat/Competitor.h"
#include "combat/Rocket.h"
#include "combat/RocketLauncher.h"
#include "core/Connector.h"
#include "core/Math.h"
#include "physics/Shape.h"
#include "rendering/Model.h"
#include "sound/Sound.h"

namespace Vantorin {
namespace {

// The shipped rocketeer ("Objects/Rocketeer.kvd": a Competitor, a Connector
// owning its muzzle 16 above it, the generic launcher: cooldown 0.5 s,
// charge up to 1.5 s), out in space, played by calling its launcher's
// operations as its controls would, once a frame.
class RocketLauncherTest : public CombatScene {
protected:
    RocketLauncherTest() {
        rocketeer_ = Make("Objects/Rocketeer.kvd", Vector3(100, 0, 0));
        launcher_ = rocketeer_->GetComponent<RocketLauncher>();
        competitor_ = rocketeer_->GetComponent<Competitor>();
    }
    ~RocketLauncherTest() override { factory_.DestroyAll(); }

    // Frames with the controls held, in each frame where the controls' events would act.
    void Hold(int frames, bool primary, bool secondary) {
        RocketLauncher* launcher = launcher_;
        for (int frame = 0; frame < frames; ++frame) {
            window_.Queue([launcher, primary, secondary] {
                if (primary) launcher->OnPrimaryHeld();
                if (secondary) launcher->OnSecondaryHeld();
            });
            Run(1);
        }
    }
    int Rockets() const {
        int count = 0;
        for (const auto& pair : factory_.GetObjects())
            if (pair.second->GetComponent<Rocket>() != nullptr) ++count;
        return count;
    }

    Sound sound_{1.0f, 1.0f, AudioOutput::None};
    GameObject* rocketeer_ = nullptr;
    RocketLauncher* launcher_ = nullptr;
    Competitor* competitor_ = nullptr;
};

// The charge counts once a frame whichever controls are held, never while
// the gate is closed, and up to the charge length (a frame past it at
// most); the rocket's model grows by 2/3 of its size per second of charge,
// and firing spends the charge.
TEST_F(RocketLauncherTest, ChargeTable) {
    ASSERT_NE(launcher_, nullptr);
    EXPECT_EQ(competitor_->weaponKind_, RocketLauncher::kWeaponKind);
    const float length = launcher_->rocketChargeLength_;
    ASSERT_FLOAT_EQ(length, 1.5f);
    // The first update ends the ride that initialize starts, and skips
    // that frame's reset of the charge flag: charging begins after it.
    Run(1);
    struct Case {
        const char* what;
        int frames;
        bool primary, secondary;
        float cooldown;  // the timer when holding starts
        float charge;
    };
    const Case cases[] = {
        {"primary, 30 frames", 30, true, false, 0.0f, 30 * kFrame},
        {"both controls charge once a frame", 30, true, true, 0.0f, 30 * kFrame},
        {"secondary alone", 12, false, true, 0.0f, 12 * kFrame},
        {"in cooldown nothing", 20, true, true, 5.0f, 0.0f},
        {"the full length", 90, true, false, 0.0f, 1.5f},
        {"longer: a frame past it at most", 150, true, false, 0.0f, 1.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        launcher_->cooldownTimer_ = c.cooldown;
        Hold(c.frames, c.primary, c.secondary);
        EXPECT_GE(launcher_->GetCharge(), c.charge - 1e-4f);
        EXPECT_LT(launcher_->GetCharge(), c.charge + kFrame + 1e-4f);
        if (c.charge < length) {
            EXPECT_NEAR(launcher_->GetCharge(), c.charge, 1e-4f);
        }

        const float charge = launcher_->GetCharge();
        launcher_->cooldownTimer_ = 0.0f;
        launcher_->OnPrimaryReleased();
        GameObject* rocket = competitor_->rocket_.Get();
        ASSERT_NE(rocket, nullptr);
        EXPECT_NEAR(rocket->GetComponent<Model>()->size_.x, 16.0f * (1.0f + charge * 0.6666667f),
                    1e-4f);
        EXPECT_EQ(launcher_->GetCharge(), 0.0f);
        rocket->Destroy();
    }
}

// A primary release fires a rocket at the muzzle, turned to where the
// rocketeer faces, with no push; the gate spaces two releases.
TEST_F(RocketLauncherTest, AFiredRocketStartsAtTheMuzzleFacingTheWayAndStill) {
    Run(1);
    rocketeer_->GetComponent<Body>()->SetAxisRotation(Vector3(0, 0, 1), kHalfPi);  // faces -x
    Run(1);
    launcher_->OnPrimaryReleased();
    launcher_->OnPrimaryReleased();
    EXPECT_EQ(Rockets(), 1);
    GameObject* rocket = competitor_->rocket_.Get();
    ASSERT_NE(rocket, nullptr);
    const Vector3 muzzle = rocketeer_->GetComponent<Connector>()
                               ->GetOwned()[0]
                               .object_->GetComponent<Transform>()
                               ->position_;
    EXPECT_EQ(rocket->GetComponent<Transform>()->position_, muzzle);
    EXPECT_NEAR(launcher_->GetFireDirection().x, -1.0f, 1e-5f);
    Run(10);
    EXPECT_EQ(rocket->GetComponent<Body>()->velocity_, Vector3());
    EXPECT_FALSE(launcher_->IsRiding());
}

// Riding: a secondary release fires a rocket and puts the rocketeer on it
// (above it by its radius and 5, the rocket passable); the next release
// lets go and fires nothing. When the ridden rocket explodes the rider is
// let go, the next update ends the ride, and the next release rides again.
// Destroying the launcher while riding takes the ridden rocket along before
// its fuse, not a rocket fired with the primary control.
TEST_F(RocketLauncherTest, RideJumpOffExplodeUnderTheRiderAndGoWhileRiding) {
    Run(1);
    EXPECT_FALSE(launcher_->IsRiding());  // set by initialize, cleared: no rocket
    launcher_->OnSecondaryReleased();
    ASSERT_TRUE(launcher_->IsRiding());
    EXPECT_TRUE(competitor_->riding_);
    GameObject* rocket = launcher_->GetRocket().Get();
    ASSERT_NE(rocket, nullptr);
    EXPECT_EQ(competitor_->rocket_, launcher_->GetRocket());
    EXPECT_TRUE(rocket->GetComponent<Body>()->isPassable_);
    const auto& attached = rocket->GetComponent<Connector>()->GetAttached();
    ASSERT_EQ(attached.size(), 1u);
    EXPECT_EQ(attached[0].object_.GetId(), rocketeer_->GetId());
    EXPECT_EQ(attached[0].offset_.position_, Vector3(0, 12 + RocketLauncher::kRideGap, 0));
    rocket->GetComponent<Body>()->SetPosition(Vector3(-50, 40, 0));
    Run(1);
    const Vector3 rider = rocketeer_->GetComponent<Transform>()->position_;
    EXPECT_NEAR((rider - rocket->GetComponent<Transform>()->position_).Length(), 17.0f, 0.5f);

    launcher_->cooldownTimer_ = 0.0f;
    launcher_->OnSecondaryReleased();
    EXPECT_FALSE(launcher_->IsRiding());
    EXPECT_FALSE(competitor_->riding_);
    EXPECT_TRUE(rocket->GetComponent<Connector>()->GetAttached().empty());
    EXPECT_EQ(Rockets(), 1);

    // Ride a new one and let it explode under the rider.
    RunSeconds(0.5f);
    launcher_->OnSecondaryReleased();
    rocket = launcher_->GetRocket().Get();
    ASSERT_TRUE(launcher_->IsRiding());
    rocket->GetComponent<Rocket>()->Explode();
    EXPECT_TRUE(rocket->GetComponent<Connector>()->GetAttached().empty());
    RunSeconds(Rocket::kRemovalDelay + 2 * kFrame);
    EXPECT_FALSE(launcher_->IsRiding());
    EXPECT_FALSE(competitor_->riding_);
    launcher_->cooldownTimer_ = 0.0f;
    launcher_->OnSecondaryReleased();
    EXPECT_TRUE(launcher_->IsRiding());

    const Handle<GameObject> ridden = launcher_->GetRocket();
    const Handle<Event> fuse = ridden->GetComponent<Rocket>()->GetFuse();
    launcher_->cooldownTimer_ = 0.0f;
    launcher_->OnPrimaryReleased();
    // Fired while riding: the ride stays on its rocket.
    EXPECT_EQ(competitor_->rocket_, ridden);
    Handle<GameObject> loose;
    for (const auto& pair : factory_.GetObjects())
        if (pair.second->GetComponent<Rocket>() != nullptr) loose = pair.second->GetHandle();
    ASSERT_NE(loose, ridden);
    rocketeer_->QueueComponentRemoval(RocketLauncher::kTypeName);
    Run(2);
    EXPECT_FALSE(ridden.IsValid());
    EXPECT_FALSE(fuse.IsValid());
    EXPECT_TRUE(loose.IsValid());
    RunSeconds(3.5f);
    EXPECT_FALSE(loose.IsValid());  // its own fuse
}

}  // namespace
}  // namespace Vantorin
