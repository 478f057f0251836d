#include <gtest/gtest.h>

#include <cmath>

#include "WeaponScene.h"
#include "combat/AssaultRifle.h"
#include "combat/Competitor.h"
#include "combat/ThrusterWeapon.h"
#include "combat/VectorBullet.h"
#include "core/Math.h"
#include "core/Quaternion.h"
#include "input/GameControl.h"
#include "physics/Body.h"
#include "rendering/Sparkle.h"

namespace Vantorin {
namespace {

constexpr const char* kGenericThrusterWeapon =
    "Components/ThrusterWeapons/GenericThrusterWeapon.kvd";

// The shipped gunner, armed by its data with the generic thruster weapon
// (cooldown 0.25 s, speed 600), its muzzle 30 ahead.
class ThrusterWeaponTest : public WeaponScene {
protected:
    ThrusterWeaponTest() {
        sound_.LoadFile("Assets/Sounds/Effects/pistol.ogg", false);
        sound_.LoadFile("Assets/Sounds/Effects/jetpack.ogg", false);
    }
    ThrusterWeapon* ArmedFighter(const Vector3& at = Vector3(400, 0, 0)) {
        fighter_ = Make("Objects/Gunner.kvd", at);
        controller_ = fighter_->GetComponent<Controller>();
        return dynamic_cast<ThrusterWeapon*>(Weapon::Of(fighter_));
    }
    // The newest pistol bullet, or null.
    VectorBullet* NewestBullet() const {
        const auto bullets = ObjectsOf(ThrusterWeapon::kShotFile);
        return bullets.empty() ? nullptr : bullets.back()->GetComponent<VectorBullet>();
    }

    GameObject* fighter_ = nullptr;
};

// Released, the pistol fires along the facing at the weapon's speed, with
// its sound; a release while the cooldown runs fires nothing and is not
// remembered.
TEST_F(ThrusterWeaponTest, ReleasingThePrimaryFiresAPistolBulletOncePerCooldown) {
    ThrusterWeapon* weapon = ArmedFighter();
    ASSERT_NE(weapon, nullptr);
    EXPECT_EQ(fighter_->GetComponent<Competitor>()->weaponKind_, 3);
    EXPECT_FLOAT_EQ(weapon->weaponSpeed_, 600.0f);
    // Turned a quarter to the left: the fighter faces -x.
    fighter_->GetComponent<Transform>()->rotation_ =
        QuaternionRotationAxis(Vector3(0, 0, 1), kHalfPi);
    Click(GameControl::Primary);
    ASSERT_EQ(Count(ThrusterWeapon::kShotFile), 1);
    VectorBullet* bullet = NewestBullet();
    EXPECT_NEAR((bullet->body_->velocity_ - Vector3(-600, 0, 0)).Length(), 0.0f, 1e-2f);
    EXPECT_NEAR(std::fabs(bullet->body_->angles_.z), kPi, 1e-4f);
    EXPECT_EQ(bullet->shooter_.GetId(), fighter_->GetId());
    EXPECT_TRUE(sound_.IsPlaying(ThrusterWeapon::kShotSound));

    Click(GameControl::Primary);  // 1/60 s later: still cooling down
    EXPECT_EQ(Count(ThrusterWeapon::kShotFile), 1);
    Run(15);
    EXPECT_EQ(Count(ThrusterWeapon::kShotFile), 1);
    Click(GameControl::Primary);
    EXPECT_EQ(Count(ThrusterWeapon::kShotFile), 2);
}

// The pistol aims along the facing, normalized; with no facing, along the
// owner's turned y axis. It starts at the muzzle, the first object the
// owner's Connector owns, or at the owner without one.
TEST_F(ThrusterWeaponTest, ThePistolAimsAlongTheFacingOrTheOwnersTurnFromTheMuzzle) {
    ThrusterWeapon* weapon = ArmedFighter();
    Transform* transform = fighter_->GetComponent<Transform>();
    transform->rotation_ = QuaternionRotationAxis(Vector3(0, 0, 1), -kHalfPi);  // faces +x
    Run(1);
    const Vector3 muzzle = weapon->GetMuzzle()->position_;
    EXPECT_NEAR((muzzle - (transform->position_ + Vector3(30, 0, 0))).Length(), 0.0f, 1e-3f);
    struct Case {
        Vector3 facing;
        Vector3 direction;
    };
    const Case cases[] = {{Vector3(0, 0, 0), Vector3(1, 0, 0)},
                          {Vector3(0, 2, 0), Vector3(0, 1, 0)},
                          {Vector3(-3, 4, 0), Vector3(-0.6f, 0.8f, 0)}};
    for (const Case& c : cases) {
        weapon->competitor_->facing_ = c.facing;
        weapon->FirePistol();
        VectorBullet* bullet = NewestBullet();
        EXPECT_NEAR((bullet->body_->velocity_ - c.direction * 600.0f).Length(), 0.0f, 1e-2f)
            << c.facing.x << ", " << c.facing.y;
        EXPECT_EQ(bullet->body_->position_, muzzle);
    }

    GameObject* bare = Fighter(Vector3(-400, 0, 0));
    Arm<ThrusterWeapon>(bare, kGenericThrusterWeapon)->FirePistol();
    EXPECT_EQ(NewestBullet()->body_->position_, Vector3(-400, 0, 0));
}

// Held on a planet the pack stops the fighter and presses it with 75 times
// its offset to the centre; in the air it thrusts out along the stored
// way; released, fire and sound go out. The fire object goes with the
// weapon, so a swap leaves none behind.
TEST_F(ThrusterWeaponTest, TheJetPackPressesOnAPlanetFliesOutAndGoesWithTheWeapon) {
    Body* planet = Make("Objects/RegularPlanet.kvd")->GetComponent<Body>();
    planet->isRigid_ = true;
    ThrusterWeapon* weapon = ArmedFighter(Vector3(48, 64, 0));  // 80 from the centre
    Body* body = fighter_->GetComponent<Body>();
    Thrust& pack = weapon->GetThrust();
    const Handle<GameObject> fire = pack.fire_;
    ASSERT_TRUE(fire.IsValid());
    EXPECT_FALSE(pack.GetFireSparkle()->emitting_);
    body->velocity_ = Vector3(5, 5, 0);
    Hold(GameControl::Secondary, true);
    Run(1);
    ASSERT_FALSE(body->airborne_);
    EXPECT_EQ(body->velocity_, Vector3());
    EXPECT_EQ(body->force_, (planet->position_ - body->position_) * 75.0f);
    EXPECT_NEAR((pack.direction_ - Vector3(0.6f, 0.8f, 0)).Length(), 0.0f, 1e-3f);
    EXPECT_TRUE(pack.GetFireSparkle()->emitting_);
    EXPECT_TRUE(sound_.IsPlaying(Thrust::kSound));

    body->SetPosition(Vector3(120, 160, 0));
    Run(1);
    ASSERT_TRUE(body->airborne_);
    EXPECT_NEAR((body->force_ - Vector3(0.6f, 0.8f, 0) * 2500.0f).Length(), 0.0f, 2.5f);
    Hold(GameControl::Secondary, false);
    Run(1);
    EXPECT_FALSE(pack.GetFireSparkle()->emitting_);
    EXPECT_FALSE(sound_.IsPlaying(Thrust::kSound));

    Arm<AssaultRifle>(fighter_, "Components/AssaultRifles/AssaultRifle.kvd");
    Run(1);
    EXPECT_FALSE(fire.IsValid());
}

// A thruster weapon swapped for another leaves the new one's events alone
// (the old one destroys only its own).
TEST_F(ThrusterWeaponTest, ASwapForAnotherThrusterWeaponKeepsTheNewEvents) {
    ThrusterWeapon* first = ArmedFighter();
    const Handle<Event> old = first->GetEvent(Weapon::PrimaryReleased);
    ThrusterWeapon* second = Arm<ThrusterWeapon>(fighter_, kGenericThrusterWeapon);
    EXPECT_FALSE(old.IsValid());
    for (int slot = 0; slot < Weapon::kEventCount; ++slot)
        EXPECT_TRUE(second->GetEvent(slot).IsValid());
    Click(GameControl::Primary);
    EXPECT_EQ(Count(ThrusterWeapon::kShotFile), 1);
}

}  // namespace
}  // namespace Vantorin
