#include <gtest/gtest.h>

#include <cmath>

#include "WeaponScene.h"
#include "combat/AIBot.h"
#include "combat/Health.h"
#include "combat/ThrusterWeapon.h"
#include "combat/VectorBullet.h"
#include "core/Connector.h"
#include "physics/CollisionMessage.h"
#include "rendering/Sprite.h"

namespace Vantorin {
namespace {

// Shipped pistol bullets ([DeathTime] 2, [ExplodeTime]0.5, [Damage] 10)
// fired by a pilot out in space, on the real factory, physics and events.
class VectorBulletTest : public WeaponScene {
protected:
    VectorBulletTest() { shooter_ = Make("Objects/Pilot.kvd", Vector3(-2000, 0, 0)); }
    ~VectorBulletTest() override { factory_.DestroyAll(); }

    // A pistol bullet at `at` flying along +x at `speed`.
    VectorBullet* Shoot(const Vector3& at, float speed = 300.0f) {
        const Handle<GameObject> shot = VectorBullet::Fire(ThrusterWeapon::kShotFile, at, speed,
                                                           Vector3(1, 0, 0), shooter_->GetId());
        return ComponentOf<VectorBullet>(shot.Get());
    }
    // A contact of the bullet with `other`, as physics reports it.
    static void Touch(VectorBullet* bullet, GameObject* other) {
        CollisionMessage contact;
        contact.handles_[0] = bullet->GetOwner()->GetHandle();
        contact.handles_[1] = other->GetHandle();
        bullet->HandleMessage(&contact);
    }
    bool Exists(uint32_t id) const { return factory_.Find(id) != nullptr; }

    GameObject* shooter_ = nullptr;
};

// The launch speed holds for the first step only; then the bullet cruises
// at its own speed, turned along its flight, its sprite growing to size.
TEST_F(VectorBulletTest, ItFliesItsFirstFrameAtTheLaunchSpeedThenCruises) {
    VectorBullet* bullet = Shoot(Vector3(0, 0, 0), 300.0f);
    ASSERT_NE(bullet, nullptr);
    bullet->forcePerFrame_ = 150.0f;
    Body* body = bullet->body_;
    EXPECT_FALSE(body->attenuate_);
    EXPECT_EQ(bullet->sprite_->size_.x, 0.0f);
    Run(1);
    EXPECT_NEAR(body->position_.x, 300.0f * kFrame, 1e-3f);
    EXPECT_NEAR(body->velocity_.x, 150.0f, 1e-3f);
    EXPECT_NEAR(bullet->sprite_->size_.x, 75.0f * kFrame, 1e-4f);
    Run(1);
    EXPECT_NEAR(body->position_.x, 450.0f * kFrame, 1e-3f);
    // Deflected, it keeps its new course at its own speed.
    body->velocity_ = Vector3(0, 40, 0);
    Run(1);
    EXPECT_NEAR((body->velocity_ - Vector3(0, 150, 0)).Length(), 0.0f, 1e-3f);
    EXPECT_NEAR((bullet->direction_ - Vector3(0, 1, 0)).Length(), 0.0f, 1e-5f);
    Run(60);
    EXPECT_EQ(bullet->sprite_->size_.x, 26.0f);
    EXPECT_EQ(bullet->sprite_->size_.y, 10.0f);
}

// With a life of 2 s and an explosion time of 0.5 s, a bullet that hits
// nothing fades from 2 s (slowed once, then back at its speed) and is gone
// at 2.5 s; one that hits something 0.1 s before its death timer never
// fades and goes 0.5 s after the hit, with its explosion.
TEST_F(VectorBulletTest, ItFadesAtItsDeathTimeOrGoesAnExplosionTimeAfterAHit) {
    VectorBullet* alone = Shoot(Vector3(0, 500, 0));
    VectorBullet* hitting = Shoot(Vector3(0, -500, 0));
    const uint32_t aloneId = alone->GetOwner()->GetId();
    const uint32_t hittingId = hitting->GetOwner()->GetId();
    const float start = GameTime();
    Run(static_cast<int>(1.9f / kFrame));
    GameObject* wall = Make("Objects/Bot.kvd");
    Touch(hitting, wall);
    ASSERT_TRUE(hitting->IsExploding());
    EXPECT_FALSE(hitting->GetTimer().IsValid());
    const uint32_t explosion = hitting->GetExplosion().GetId();
    ASSERT_TRUE(Exists(explosion));
    EXPECT_EQ(hitting->sprite_->color_.w, 0.0f);
    EXPECT_TRUE(hitting->body_->isPassable_);
    EXPECT_EQ(hitting->body_->velocity_, Vector3());
    const float hitTime = GameTime();

    while (!alone->IsFading()) Run(1);
    EXPECT_NEAR(GameTime() - start, 2.0f, 1.5f * kFrame);
    EXPECT_NEAR(alone->body_->velocity_.Length(), 400.0f * 0.75f, 1e-2f);
    EXPECT_FALSE(hitting->IsFading());
    Run(1);
    EXPECT_NEAR(alone->body_->velocity_.Length(), 400.0f, 1e-2f);
    EXPECT_LT(alone->sprite_->color_.w, 1.0f);

    while (Exists(hittingId)) Run(1);
    EXPECT_NEAR(GameTime() - hitTime, 0.5f, 1.5f * kFrame);
    EXPECT_FALSE(Exists(explosion));
    while (Exists(aloneId)) Run(1);
    EXPECT_NEAR(GameTime() - start, 2.5f, 2.5f * kFrame);
}

// The hit rule, contact by contact: what is passed over, and where the
// damage goes (the Health of the bot's chosen target, not the bot's own).
TEST_F(VectorBulletTest, TheHitRulePassesOverSomeContactsAndDamagesTheBotsTarget) {
    GameObject* target = Make("Objects/Bot.kvd", Vector3(0, 3000, 0));
    Health* targetHealth = target->GetComponent<Health>();
    const int full = targetHealth->health_;
    GameObject* bot = Make("Objects/Bot.kvd", Vector3(0, -3000, 0));
    Health* botHealth = bot->GetComponent<Health>();
    GameObject* ghost = Make("Objects/Bot.kvd", Vector3(3000, 0, 0));
    ghost->GetComponent<Body>()->isPassable_ = true;
    GameObject* gun = Make("Objects/Bot.kvd", Vector3(-3000, 0, 0));
    auto* connector = new Connector;
    ASSERT_TRUE(shooter_->AddComponent(connector));
    connector->SetOwner(shooter_);
    connector->Initialize();
    connector->AddOwnedObject(gun->GetHandle(), Vector3(0, 20, 0), Quaternion());

    VectorBullet* bullet = Shoot(Vector3(0, 0, 0));
    Touch(bullet, ghost);
    Touch(bullet, gun);
    EXPECT_FALSE(bullet->IsExploding());

    // A bot without a target: exploding, no damage anywhere.
    Touch(bullet, bot);
    EXPECT_TRUE(bullet->IsExploding());
    EXPECT_EQ(botHealth->health_, botHealth->startHealth_);

    // A bot whose target lives: the target's Health pays.
    bot->GetComponent<AIBot>()->target_ = target->GetHandle();
    VectorBullet* second = Shoot(Vector3(0, 100, 0));
    Touch(second, bot);
    EXPECT_TRUE(second->IsExploding());
    EXPECT_EQ(targetHealth->health_, full - second->hitDamage_);
    EXPECT_EQ(botHealth->health_, botHealth->startHealth_);
    // Exploding, it takes no more hits.
    Run(10);
    Touch(second, bot);
    EXPECT_EQ(targetHealth->health_, full - second->hitDamage_);

    // Its shooter gone, a bullet passes over everything.
    VectorBullet* orphan = Shoot(Vector3(0, 200, 0));
    Kill(shooter_);
    Touch(orphan, bot);
    EXPECT_FALSE(orphan->IsExploding());
}

// Destroyed while its death timer, its destroy timer or its explosion's end
// is pending, nothing runs on the freed bullet (the sanitizers watch).
TEST_F(VectorBulletTest, ABulletDestroyedBeforeItsDeadlinesLeavesNoCall) {
    const size_t events = events_.GetEventCount();
    VectorBullet* flying = Shoot(Vector3(0, 0, 0));
    VectorBullet* fading = Shoot(Vector3(0, 100, 0));
    VectorBullet* exploding = Shoot(Vector3(0, 200, 0));
    Touch(exploding, Make("Objects/Bot.kvd", Vector3(0, 3000, 0)));
    const uint32_t explosion = exploding->GetExplosion().GetId();
    Run(20);
    factory_.Destroy(flying->GetOwner());
    factory_.Destroy(exploding->GetOwner());
    while (!fading->IsFading()) Run(1);
    factory_.Destroy(fading->GetOwner());
    Run(90);
    EXPECT_EQ(events_.GetEventCount(), events);
    // The explosion went with its bullet.
    EXPECT_FALSE(Exists(explosion));
}

}  // namespace
}  // namespace Vantorin
