#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "CombatScene.h"
#include "combat/Competitor.h"
#include "combat/Thruster.h"
#include "input/Controller.h"
#include "input/GameControl.h"
#include "rendering/Sparkle.h"
#include "sound/Sound.h"

namespace Vantorin {
namespace {

// The jet pack of the shipped pilot ("Objects/Pilot.kvd") by a planet of
// radius 70 at the origin, with the "jetpack" sound loaded (no sound device).
class ThrusterTest : public CombatScene {
protected:
    ThrusterTest() {
        sound_.LoadFile("Assets/Sounds/Effects/jetpack.ogg", false);
        planet_ = Make("Objects/RegularPlanet.kvd")->GetComponent<Body>();
    }
    ~ThrusterTest() override { factory_.DestroyAll(); }

    GameObject* Pilot(const Vector3& at) {
        GameObject* pilot = Make("Objects/Pilot.kvd", at);
        controller_ = pilot->GetComponent<Controller>();
        thrust_ = &pilot->GetComponent<Thruster>()->GetThrust();
        body_ = pilot->GetComponent<Body>();
        return pilot;
    }
    // The control goes down or up in the next frame.
    void Hold(bool held) {
        Controller* controller = controller_;
        window_.Queue([controller, held] {
            controller->SetControl(GameControl::Release, held ? 1.0f : 0.0f);
        });
    }
    bool Burning() const { return thrust_->GetFireSparkle()->emitting_; }
    bool Sounding() { return sound_.IsPlaying(Thrust::kSound); }

    Sound sound_{1.0f, 1.0f, AudioOutput::None};
    Body* planet_ = nullptr;
    Controller* controller_ = nullptr;
    Thrust* thrust_ = nullptr;
    Body* body_ = nullptr;
};

TEST_F(ThrusterTest, WithoutAControllerNothingIsBound) {
    GameObject* bot = Make("Objects/Bot.kvd");
    const size_t events = events_.GetEventCount();
    auto* thruster = static_cast<Thruster*>(
        factory_.CreateComponent("Thruster", "Components/Thrusters/Generic.kvd"));
    ASSERT_TRUE(bot->AddComponent(thruster));
    thruster->SetOwner(bot);
    thruster->Initialize();
    EXPECT_EQ(events_.GetEventCount(), events);
    EXPECT_FALSE(thruster->GetThrust().GetHeldEvent().IsValid());
    EXPECT_EQ(thruster->GetAbilities().Size(), 1);
    EXPECT_FLOAT_EQ(thruster->GetThrust().bodyThrustForce_, 2500.0f);
    EXPECT_FLOAT_EQ(thruster->GetThrust().planetThrustForce_, 750.0f);
}

// Held on the ground the pilot stands still, pressed to the planet, the
// planet pushed away (a rigid one stays), and aims outward; once off the
// ground the same hold flies it out that way, turned to face it.
TEST_F(ThrusterTest, OnAPlanetItAimsOutwardAndInTheAirItFlies) {
    for (bool rigidPlanet : {true, false}) {
        SCOPED_TRACE(rigidPlanet ? "rigid planet" : "loose planet");
        planet_->isRigid_ = rigidPlanet;
        planet_->SetPosition(Vector3());
        planet_->velocity_ = Vector3();
        const Vector3 start(48, 64, 0);  // 80 from the centre: touching
        GameObject* pilot = Pilot(start);
        body_->velocity_ = Vector3(18, 24, 0);
        Hold(true);
        Run(1);
        ASSERT_FALSE(body_->airborne_);
        EXPECT_EQ(body_->planet_.GetId(), planet_->GetOwner()->GetId());
        EXPECT_EQ(body_->velocity_, Vector3());
        const Vector3 offset = planet_->position_ - body_->position_;
        EXPECT_EQ(body_->force_, offset * 75.0f);
        EXPECT_EQ(planet_->force_, rigidPlanet ? Vector3() : offset * 750.0f);
        EXPECT_NEAR((thrust_->direction_ - Vector3(0.6f, 0.8f, 0)).Length(), 0.0f, 1e-5f);
        EXPECT_TRUE(Burning());
        EXPECT_TRUE(Sounding());
        const Vector3 fire = ComponentOf<Transform>(thrust_->fire_.Get())->position_;
        EXPECT_EQ(fire, body_->position_);

        // Lifted clear of the planet: thrust along the way out.
        body_->SetPosition(Vector3(120, 160, 0));
        planet_->SetPosition(Vector3());
        Run(1);
        ASSERT_TRUE(body_->airborne_);
        EXPECT_NEAR((body_->force_ - Vector3(0.6f, 0.8f, 0) * 2500.0f).Length(), 0.0f, 1e-2f);
        // The press against the ground still acts in the first step.
        Run(5);
        EXPECT_GT(Dot(body_->velocity_, Vector3(0.6f, 0.8f, 0)), 20.0f);
        EXPECT_NEAR((pilot->GetComponent<Competitor>()->facing_ - Vector3(0.6f, 0.8f, 0)).Length(),
                    0.0f, 1e-4f);
        factory_.Destroy(pilot);
        Hold(false);
        Run(1);
    }
}

TEST_F(ThrusterTest, ReleasingPutsTheFireAndTheSoundOutAndAPressRestartsThem) {
    Pilot(Vector3(400, 0, 0));
    EXPECT_FALSE(Burning());
    Hold(true);
    Run(2);
    EXPECT_TRUE(Burning());
    EXPECT_TRUE(Sounding());
    Hold(false);
    Run(1);
    EXPECT_FALSE(Burning());
    EXPECT_FALSE(Sounding());
    Hold(true);
    Run(1);
    EXPECT_TRUE(Burning());
    EXPECT_TRUE(Sounding());
}

// A pilot who dies with the control held: the fire and the sound go out and
// stay out while the hold lasts; back alive, the same hold burns again.
TEST_F(ThrusterTest, DeathPutsTheJetPackOutUntilTheRespawn) {
    GameObject* pilot = Pilot(Vector3(400, 0, 0));
    Competitor* competitor = pilot->GetComponent<Competitor>();
    Hold(true);
    Run(2);
    ASSERT_TRUE(Burning());
    ASSERT_TRUE(Sounding());

    competitor->Die(pilot->GetHandle());
    EXPECT_FALSE(Burning());
    EXPECT_FALSE(Sounding());
    Run(5);
    EXPECT_FALSE(Burning());
    EXPECT_FALSE(Sounding());

    competitor->Respawn();
    Run(1);
    EXPECT_TRUE(Burning());
    EXPECT_TRUE(Sounding());
}

TEST_F(ThrusterTest, ADestroyedThrusterLeavesNoEventAndNoFire) {
    const size_t events = events_.GetEventCount();
    GameObject* pilot = Pilot(Vector3(400, 0, 0));
    EXPECT_EQ(events_.GetEventCount(), events + 3);
    const Handle<GameObject> fire = thrust_->fire_;
    ASSERT_TRUE(fire.IsValid());
    Hold(true);
    factory_.Destroy(pilot);
    Run(2);
    EXPECT_EQ(events_.GetEventCount(), events);
    EXPECT_FALSE(fire.IsValid());
}

}  // namespace
}  // namespace Vantorin
