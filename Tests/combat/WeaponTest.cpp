#include <gtest/gtest.h>

#include <string>

#include "WeaponScene.h"
#include "combat/AIBot.h"
#include "combat/AssaultRifle.h"
#include "combat/Competitor.h"
#include "combat/Weapon.h"
#include "core/TempFolder.h"
#include "core/TextStream.h"
#include "input/GameControl.h"

namespace Vantorin {
namespace {

constexpr const char* kRifleFile = "Components/AssaultRifles/AssaultRifle.kvd";

// The shipped pilot armed with the shipped rifle (cooldown 0.5 s), out in
// space.
class WeaponTest : public WeaponScene {
protected:
    AssaultRifle* Arm(GameObject* fighter) {
        return WeaponScene::Arm<AssaultRifle>(fighter, kRifleFile);
    }
    int Cubes() const { return Count(AssaultRifle::kShotFile); }
};

TEST_F(WeaponTest, TheGateOpensAtOrBelowZeroAndTheTimerKeepsFalling) {
    AssaultRifle rifle;
    rifle.weaponCooldown_ = 0.5f;
    struct Step {
        float frameTime;
        bool fires;
        float timerAfter;
    };
    // Ready at creation; closed while the cooldown runs (a closed gate
    // changes nothing); open again at exactly 0; idle, the timer goes on
    // falling, and the next shot restarts it at the cooldown.
    const Step steps[] = {{0.0f, true, 0.5f}, {0.3f, false, 0.2f}, {0.1f, false, 0.1f},
                          {0.1f, true, 0.5f}, {0.5f, true, 0.5f},  {2.0f, false, -1.5f}};
    for (const Step& step : steps) {
        rifle.Step(step.frameTime);
        const bool idle = step.frameTime == 2.0f;
        EXPECT_EQ(idle ? rifle.IsReady() : rifle.PassGate(), idle || step.fires);
        EXPECT_NEAR(rifle.cooldownTimer_, step.timerAfter, 1e-5f);
    }
    EXPECT_TRUE(rifle.PassGate());
    EXPECT_FLOAT_EQ(rifle.cooldownTimer_, 0.5f);
}

// Holding the primary control drops a cube at once and then one every
// cooldown, each at the fighter's place and turn; after a long pause the
// first press fires at once.
TEST_F(WeaponTest, HoldingTheRifleDropsACubeAtOnceThenOneACooldown) {
    GameObject* fighter = Fighter();
    ASSERT_NE(Arm(fighter), nullptr);
    Transform* transform = fighter->GetComponent<Transform>();
    transform->rotation_ = Quaternion(0, 0, 0.6f, 0.8f);
    Hold(GameControl::Primary, true);
    Run(1);
    EXPECT_EQ(Cubes(), 1);
    Run(29);  // 0.5 s after the first: the gate is at 0 at the frame's start
    EXPECT_EQ(Cubes(), 1);
    Run(1);
    EXPECT_EQ(Cubes(), 2);
    Run(60);
    EXPECT_EQ(Cubes(), 4);
    for (const auto& pair : factory_.GetObjects()) {
        if (pair.second->GetArchetypeFile() != AssaultRifle::kShotFile) continue;
        const Transform* cube = pair.second->GetComponent<Transform>();
        EXPECT_EQ(cube->position_, transform->position_);
        EXPECT_EQ(cube->rotation_, transform->rotation_);
    }
    Hold(GameControl::Primary, false);
    Run(180);
    EXPECT_EQ(Cubes(), 4);
    Hold(GameControl::Primary, true);
    Run(1);
    EXPECT_EQ(Cubes(), 5);
}

// A cooldown the rifle cannot use is refused as the file is read: held for
// a second, the rifle fires as a rifle without the value would, not every
// frame.
TEST_F(WeaponTest, ARifleWithAnUnusableCooldownStillWaitsBetweenShots) {
    const TempFolder folder;
    for (const char* cooldown : {"nan", "-5", "abc"}) {
        SCOPED_TRACE(cooldown);
        const std::string file =
            folder.Write(std::string("Rifle-") + cooldown + ".kvd",
                         std::string("[WeaponCooldown] ") + cooldown +
                             " [PlayerCooldown] 0 [Knockback] 0 [Ammo] 0 [WeaponSpeed] 0\n");
        GameObject* fighter = Fighter();
        ASSERT_NE(WeaponScene::Arm<AssaultRifle>(fighter, file), nullptr);
        const int before = Cubes();
        Hold(GameControl::Primary, true);
        Run(60);
        EXPECT_EQ(Cubes() - before, 2);
        Hold(GameControl::Primary, false);
        Run(1);
        Kill(fighter);
    }
}

TEST_F(WeaponTest, OnlyAPlayersCompetitorGetsControlEvents) {
    struct Case {
        const char* name;
        const char* file;
        bool addBot;
        bool events;
    };
    const Case cases[] = {{"player", "Objects/Pilot.kvd", false, true},
                          {"bot without a controller", "Objects/Bot.kvd", false, false},
                          {"bot with a controller", "Objects/Pilot.kvd", true, false},
                          {"no competitor", "Objects/TestCube.kvd", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t start = events_.GetEventCount();
        GameObject* owner = Make(c.file, Vector3(400, 0, 0));
        if (c.addBot) {
            auto* bot = new AIBot;
            ASSERT_TRUE(owner->AddComponent(bot));
            bot->SetOwner(owner);
        }
        const size_t before = events_.GetEventCount();
        Weapon* rifle = Arm(owner);
        ASSERT_NE(rifle, nullptr);
        EXPECT_EQ(events_.GetEventCount(), before + (c.events ? 4 : 0));
        EXPECT_EQ(rifle->GetEvent(Weapon::PrimaryHeld).IsValid(), c.events);
        if (Competitor* competitor = owner->GetComponent<Competitor>()) {
            for (int slot = 0; slot < Weapon::kEventCount; ++slot)
                EXPECT_EQ(competitor->weaponEvents_[slot], rifle->GetEvent(slot));
        }
        factory_.Destroy(owner);
        Run(1);
        EXPECT_EQ(events_.GetEventCount(), start);
    }
}

TEST_F(WeaponTest, TheControlsRestWhileTheCompetitorIsDead) {
    GameObject* fighter = Fighter();
    Competitor* competitor = fighter->GetComponent<Competitor>();
    Arm(fighter);
    competitor->Die(fighter->GetHandle());
    Hold(GameControl::Primary, true);
    Run(2);
    EXPECT_EQ(Cubes(), 0);
    // Armed while dead (as a player's dead state arms it), still resting.
    Weapon* rifle = Arm(fighter);
    EXPECT_FALSE(rifle->GetEvent(Weapon::PrimaryHeld)->IsEnabled());
    Run(2);
    EXPECT_EQ(Cubes(), 0);
    competitor->Respawn();
    Run(1);
    EXPECT_EQ(Cubes(), 1);
}

// Each swap destroys the events the competitor held; the weapons swapped
// out destroy only their own (already gone), so one set works.
TEST_F(WeaponTest, TwoSwapsInAFrameLeaveOneWorkingSetOfEvents) {
    GameObject* fighter = Fighter();
    const size_t before = events_.GetEventCount();
    Arm(fighter);
    Hold(GameControl::Primary, true);
    Run(1);
    ASSERT_EQ(Cubes(), 1);
    Arm(fighter);
    Weapon* last = Arm(fighter);
    EXPECT_EQ(events_.GetEventCount(), before + 4);
    Run(1);
    EXPECT_EQ(Cubes(), 2);  // the new rifle is ready at once
    Competitor* competitor = fighter->GetComponent<Competitor>();
    for (int slot = 0; slot < Weapon::kEventCount; ++slot) {
        EXPECT_TRUE(last->GetEvent(slot).IsValid());
        EXPECT_EQ(competitor->weaponEvents_[slot], last->GetEvent(slot));
    }
}

// An object destroyed while its control is held takes its weapon's events
// with it; nothing runs on the freed weapon (the sanitizers watch).
TEST_F(WeaponTest, AWeaponDestroyedWithItsControlHeldLeavesNoEvent) {
    const size_t before = events_.GetEventCount();
    GameObject* fighter = Fighter();
    Arm(fighter);
    Hold(GameControl::Primary, true);
    Hold(GameControl::Secondary, true);
    Run(1);
    factory_.Destroy(fighter);
    Run(3);
    EXPECT_EQ(events_.GetEventCount(), before);
}

// Each shipped weapon and shot file reads into its component, which writes
// the labels back in their order: the speed's label is the weapon's own,
// and the vector bullet's last two labels end without a blank.
TEST_F(WeaponTest, TheShippedFilesReadAndWriteBackUnderTheirLabels) {
    struct Case {
        const char* type;
        const char* file;
        const char* written;
    };
    const Case cases[] = {
        {"ThrusterWeapon", "Components/ThrusterWeapons/GenericThrusterWeapon.kvd",
         "[WeaponCooldown]  0.25 \n[PlayerCooldown]  0 \n[Knockback]  0 \n[Ammo]  0 \n"
         "[InitialWeaponSpeed]  600 \n"},
        {"Burrower", "Components/Burrowers/GenericBurrower.kvd",
         "[WeaponCooldown]  0.8 \n[PlayerCooldown]  0 \n[Knockback]  0 \n[Ammo]  0 \n"
         "[WeaponSpeed]  500 \n"},
        {"AssaultRifle", kRifleFile,
         "[WeaponCooldown]  0.5 \n[PlayerCooldown]  0 \n[Knockback]  0 \n[Ammo]  0 \n"
         "[WeaponSpeed]  0 \n"},
        {"VectorBullet", "Components/VectorBullets/PistolBullet.kvd",
         "[Damage]  10 \n[ForcePerFrame]  400 \n[DeathTime]  2 \n[ExplodeTime] 0.5 \n"
         "[ExplosionSize] 20 \n"},
        {"VectorBullet", "Components/VectorBullets/ShotgunBullet.kvd",
         "[Damage]  5 \n[ForcePerFrame]  350 \n[DeathTime]  0.6 \n[ExplodeTime] 0.3 \n"
         "[ExplosionSize] 12 \n"}};
    const TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Component* component = factory_.CreateComponent(c.type, c.file);
        ASSERT_NE(component, nullptr);
        {
            TextStream out;
            ASSERT_TRUE(out.Open(Stream::CREATE, folder.Path("Written.kvd")));
            component->Serialize(out);
        }
        // The writer puts a blank after every token: a label's own trailing
        // blank shows as a second one.
        EXPECT_EQ(folder.Read("Written.kvd"), c.written);
        delete component;
    }
}

}  // namespace
}  // namespace Vantorin
