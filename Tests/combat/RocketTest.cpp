#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "CombatScene.h"
#include "combat/AIBot.h"
#include "combat/AlienMind.h"
#include "combat/AlienShip.h"
#include "combat/Health.h"
#include "combat/Rocket.h"
#include "core/Connector.h"
#include "core/Transform.h"
#include "physics/CollisionMessage.h"
#include "physics/Shape.h"
#include "rendering/Model.h"
#include "sound/Sound.h"
#include "sound/SoundEntry.h"

namespace Vantorin {
namespace {

bool IsFinite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Shipped rockets ("Objects/Rocket.kvd": 30 damage, a 3 s fuse, a 40 radius
// blast over 0.2 s) and bots, far from any planet, with the "Explode" sound
// loaded (no sound device).
class RocketTest : public CombatScene {
protected:
    RocketTest() { sound_.LoadFile("Assets/Sounds/Effects/Explode.ogg", false); }
    ~RocketTest() override { factory_.DestroyAll(); }

    Rocket* MakeRocket(const Vector3& at) {
        GameObject* object = Make(Rocket::kObjectFile, at);
        return object != nullptr ? object->GetComponent<Rocket>() : nullptr;
    }
    // A bot coasting at `velocity` (no friction).
    GameObject* MovingBot(const Vector3& at, const Vector3& velocity) {
        GameObject* bot = Make("Objects/Bot.kvd", at);
        Body* body = bot->GetComponent<Body>();
        body->friction_ = 0.0f;
        body->velocity_ = velocity;
        return bot;
    }
    static void Touch(GameObject* to, GameObject* other) {
        CollisionMessage message;
        message.handles_[0] = to->GetHandle();
        message.handles_[1] = other->GetHandle();
        to->SendMessage(&message);
    }
    static Body* BodyOf(const Rocket* rocket) { return rocket->GetOwner()->GetComponent<Body>(); }

    Sound sound_{1.0f, 1.0f, AudioOutput::None};
};

// Launched at a bot coasting across its path, the rocket aims from its
// launch point at where the bot will be half a second on (from its place a
// frame before). Launched at one coming head-on, it hits it (the bot's
// Health loses the rocket's damage), explodes with its sound at a fifth of
// the volume, and is gone 0.2 s later.
TEST_F(RocketTest, ALaunchedRocketLeadsAMovingBotHitsItAndGoes) {
    const Vector3 origin(-300, 0, 0);
    Rocket* rocket = MakeRocket(origin);
    ASSERT_NE(rocket, nullptr);
    EXPECT_EQ(rocket->damage_, 30);
    const Vector3 start(0, -60, 0), velocity(0, 60, 0);
    GameObject* crossing = MovingBot(start, velocity);
    rocket->LaunchAt(origin, Vector3(1, 0, 0), crossing->GetHandle(), Handle<GameObject>());
    Run(1);
    const Vector3 expected = Vector3NormalizeOrZero(start + velocity * Rocket::kLeadTime - origin);
    EXPECT_NEAR(rocket->direction_.x, expected.x, 1e-4f);
    EXPECT_NEAR(rocket->direction_.y, expected.y, 1e-4f);
    // Later, the line still starts at the launch point, not at the rocket.
    Run(29);
    const Vector3 before = crossing->GetComponent<Transform>()->position_;
    Run(1);
    ASSERT_FALSE(rocket->IsExploding());
    const Vector3 later = Vector3NormalizeOrZero(before + velocity * Rocket::kLeadTime - origin);
    EXPECT_NEAR(rocket->direction_.x, later.x, 1e-4f);
    EXPECT_NEAR(rocket->direction_.y, later.y, 1e-4f);
    rocket->GetOwner()->Destroy();
    crossing->Destroy();

    rocket = MakeRocket(origin);
    GameObject* bot = MovingBot(Vector3(0, 0, 0), Vector3(-30, 0, 0));
    Health* health = bot->GetComponent<Health>();
    rocket->LaunchAt(origin, Vector3(1, 0, 0), bot->GetHandle(), Handle<GameObject>());
    const Handle<GameObject> object = rocket->GetOwner()->GetHandle();
    int frames = 0;
    while (!rocket->IsExploding() && frames++ < 120) Run(1);
    ASSERT_TRUE(rocket->IsExploding()) << "no hit";
    EXPECT_EQ(health->health_, 70);
    EXPECT_FALSE(rocket->GetOwner()->GetComponent<Model>()->visible_);
    EXPECT_TRUE(BodyOf(rocket)->isPassable_);
    EXPECT_TRUE(BodyOf(rocket)->isRigid_);
    EXPECT_EQ(BodyOf(rocket)->velocity_, Vector3());
    EXPECT_FALSE(rocket->GetFuse().IsValid());
    SoundEntry* explode = sound_.Find(Rocket::kExplodeSound);
    ASSERT_NE(explode, nullptr);
    EXPECT_TRUE(sound_.IsPlaying(*explode));
    EXPECT_FLOAT_EQ(sound_.GetDevice().GetVolume(explode->channel_), Rocket::kExplodeVolume);
    // The blast grows, and the rocket passes over further contacts.
    const float radius = BodyOf(rocket)->GetShape()->GetSize(0);
    Run(1);
    EXPECT_GT(BodyOf(rocket)->GetShape()->GetSize(0), radius);
    Touch(rocket->GetOwner(), bot);
    EXPECT_EQ(health->health_, 70);

    Run(10);
    EXPECT_TRUE(object.IsValid());
    Run(2);
    EXPECT_FALSE(object.IsValid());
    EXPECT_TRUE(bot->GetHandle().IsValid());
}

// Homing, the rocket faces its flight every frame: its angle about z is the
// heading of its velocity and its pose the one SetAxisRotation builds from
// it, bit for bit (the match's hash keeps every pose).
TEST_F(RocketTest, AHomingRocketFacesItsFlight) {
    Rocket* rocket = MakeRocket(Vector3(-300, 0, 0));
    ASSERT_NE(rocket, nullptr);
    GameObject* bot = MovingBot(Vector3(0, -60, 0), Vector3(0, 60, 0));
    rocket->LaunchAt(Vector3(-300, 0, 0), Vector3(1, 0, 0), bot->GetHandle(), Handle<GameObject>());
    // Unlaunched, it never turns of itself: the pose it takes is the call's.
    Body* reference = BodyOf(MakeRocket(Vector3(300, 0, 0)));
    for (int frame = 0; frame < 20; ++frame) {
        SCOPED_TRACE(frame);
        const Body* body = BodyOf(rocket);
        Run(1);
        ASSERT_FALSE(rocket->IsExploding());
        const float heading = std::atan2(body->velocity_.y, body->velocity_.x);
        reference->SetAxisRotation(Vector3(0, 0, 1), heading);
        EXPECT_EQ(std::memcmp(&body->angles_.z, &heading, sizeof(float)), 0);
        const Quaternion& pose = body->GetTransform()->rotation_;
        EXPECT_EQ(std::memcmp(&pose, &reference->GetTransform()->rotation_, sizeof(Quaternion)), 0);
    }
}

// Untouched, the rocket goes off by its fuse, lets its rider go, and is
// gone 0.2 s later; a paused frame in flight changes nothing and leaves no
// NaN anywhere.
TEST_F(RocketTest, TheFuseExplodesItAndAPauseLeavesNoNaN) {
    Rocket* rocket = MakeRocket(Vector3(0, 0, 0));
    GameObject* bot = MovingBot(Vector3(1000, 1000, 0), Vector3(10, 0, 0));
    GameObject* rider = Make("Objects/Pilot.kvd", Vector3(0, 50, 0));
    rocket->GetOwner()->GetComponent<Connector>()->AttachObject(rider->GetHandle(),
                                                                Vector3(0, 20, 0), Quaternion());
    rocket->LaunchAt(Vector3(), Vector3(0, 1, 0), bot->GetHandle(), Handle<GameObject>());
    const float fuse = rocket->lifetime_;
    ASSERT_FLOAT_EQ(fuse, 3.0f);
    Run(10);
    const Vector3 direction = rocket->direction_;
    core_.RunFrame();  // paused: no frame time
    EXPECT_EQ(rocket->direction_, direction);
    Run(1);
    EXPECT_TRUE(IsFinite(rocket->direction_));
    EXPECT_TRUE(IsFinite(BodyOf(rocket)->position_));
    EXPECT_TRUE(IsFinite(BodyOf(rocket)->velocity_));

    const Handle<GameObject> object = rocket->GetOwner()->GetHandle();
    // Made at game time 0.
    while (!rocket->IsExploding() && GameTime() < 10.0f) Run(1);
    EXPECT_NEAR(GameTime(), fuse, kFrame * 1.5f);
    EXPECT_TRUE(rocket->GetOwner()->GetComponent<Connector>()->GetAttached().empty());
    EXPECT_TRUE(rider->GetHandle().IsValid());
    RunSeconds(Rocket::kRemovalDelay + kFrame);
    EXPECT_FALSE(object.IsValid());
}

// Without a growing time the blast is whole at once (no division by zero);
// a rocket destroyed with its fuse or its removal pending runs neither.
TEST_F(RocketTest, AnInstantBlastAndNoCallAfterItIsGone) {
    Rocket* instant = MakeRocket(Vector3());
    instant->explodeTime_ = 0.0f;
    instant->Explode();
    core_.RunFrame();  // paused
    EXPECT_FLOAT_EQ(BodyOf(instant)->GetShape()->GetSize(0), instant->explodeRadius_);
    Run(1);
    EXPECT_FLOAT_EQ(BodyOf(instant)->GetShape()->GetSize(0), instant->explodeRadius_);

    Rocket* flying = MakeRocket(Vector3(200, 0, 0));
    Rocket* exploding = MakeRocket(Vector3(-200, 0, 0));
    exploding->Explode();
    const Handle<Event> fuse = flying->GetFuse();
    const Handle<Event> removal = exploding->GetRemoval();
    ASSERT_TRUE(fuse.IsValid());
    ASSERT_TRUE(removal.IsValid());
    flying->GetOwner()->Destroy();
    exploding->GetOwner()->Destroy();
    Run(1);
    EXPECT_FALSE(fuse.IsValid());
    EXPECT_FALSE(removal.IsValid());
    RunSeconds(4.0f);
}

// The contact rule: only a bot sets it off; a bot without Health takes
// nothing and still sets it off; the hidden half of a bot whose partner is
// gone is passed as if it were not there.
TEST_F(RocketTest, OnlyBotsSetItOff) {
    GameObject* planet = Make("Objects/RegularPlanet.kvd", Vector3(0, -500, 0));
    GameObject* pilot = Make("Objects/Pilot.kvd", Vector3(0, 500, 0));
    GameObject* bot = Make("Objects/Bot.kvd", Vector3(500, 0, 0));
    GameObject* bare = Make("Objects/Bot.kvd", Vector3(-500, 0, 0));
    std::unique_ptr<Component> removed(bare->RemoveComponent("Health"));
    GameObject* orphan = Make("Objects/Bot.kvd", Vector3(-500, 500, 0));
    GameObject* partner = Make("Objects/Bot.kvd", Vector3(-500, -500, 0));
    orphan->GetComponent<AIBot>()->partner_ = partner->GetHandle();
    partner->Destroy();
    // An alien ship is hit through its body: its logic object lets rockets by.
    GameObject* shipLogic = Make("Objects/Bot.kvd", Vector3(500, 500, 0));
    shipLogic->AddComponent(new AlienShip);
    Run(1);

    struct Case {
        const char* what;
        GameObject* other;
        bool explodes;
        int damage;
    };
    const Case cases[] = {{"planet", planet, false, 0},
                          {"player", pilot, false, 0},
                          {"bot whose partner is gone", orphan, false, 0},
                          {"alien ship's logic object", shipLogic, false, 0},
                          {"bot without Health", bare, true, 0},
                          {"bot", bot, true, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rocket* rocket = MakeRocket(Vector3(0, 0, 0));
        Health* health = c.other->GetComponent<Health>();
        const int before = health != nullptr ? health->health_ : 0;
        Touch(rocket->GetOwner(), c.other);
        EXPECT_EQ(rocket->IsExploding(), c.explodes);
        EXPECT_EQ(rocket->GetFuse().IsValid(), !c.explodes);
        if (health != nullptr) {
            EXPECT_EQ(before - health->health_, c.damage);
        }
        // The first bot hit ends the aliens' calm.
        EXPECT_EQ(logic_.GetAlienMind().IsCalm(), c.damage == 0) << c.what;
        rocket->GetOwner()->Destroy();
    }
}

}  // namespace
}  // namespace Vantorin
