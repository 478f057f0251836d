/*
 * Flies a shot by its body's velocity and ends it by a hit or by age. Fire makes the object,
 * places it and passes it to Launch; Update then renews the cruising velocity until a collision
 * message leads to Explode or the death timer leads to Expire. The delayed calls capture the
 * bullet itself, so their handles, timer_ and finishCall_, are kept for cancelling, and exploding_
 * shuts off flight and further hits.
 */
#include "combat/VectorBullet.h"

#include <cmath>

#include "combat/AIBot.h"
#include "combat/Health.h"
#include "core/Assert.h"
#include "core/Connector.h"
#include "core/Events.h"
#include "core/Factory.h"
#include "core/FrameTime.h"
#include "core/Message.h"
#include "core/Quaternion.h"
#include "core/Random.h"
#include "core/Stream.h"
#include "core/Timer.h"
#include "core/Transform.h"
#include "physics/Body.h"
#include "physics/CollisionMessage.h"
#include "rendering/Sprite.h"

namespace Vantorin {

VectorBullet::~VectorBullet() {
    Cancel(timer_);
    // Gone before its explosion ended: the explosion goes with it.
    if (finishCall_.IsValid() && Factory::Exists() && !Factory::Instance()->IsDestroyingAll())
        if (GameObject* explosion = explosion_.Get()) Factory::Instance()->Destroy(explosion);
    // The explosion is looked up before this line because Cancel empties finishCall_, whose
    // validity tells that Explode scheduled an end.
    Cancel(finishCall_);
}

// The handle is emptied even when Events is gone, so a later IsValid test sees nothing pending;
// HandleMessage relies on that for timer_.
void VectorBullet::Cancel(Handle<Event>& call) {
    if (Events::Exists() && call.IsValid()) Events::Instance()->Remove(call);
    call = Handle<Event>();
}

void VectorBullet::Serialize(Stream& stream) {
    stream.Write("[Damage] ").Write(hitDamage_).Write("\n");
    stream.Write("[ForcePerFrame] ").Write(forcePerFrame_).Write("\n");
    stream.Write("[DeathTime] ").Write(lifetime_).Write("\n");
    stream.Write("[ExplodeTime]").Write(explodeTime_).Write("\n");
    stream.Write("[ExplosionSize]").Write(explosionSize_).Write("\n");
}

// The labels are read in the order Serialize writes them. Only forcePerFrame_ is read without the
// kNotNegative check.
void VectorBullet::Deserialize(Stream& stream) {
    stream.ReadChecked(hitDamage_, "[Damage]", kNotNegative)
        .ReadChecked(forcePerFrame_, "[ForcePerFrame]")
        .ReadChecked(lifetime_, "[DeathTime]", kNotNegative)
        .ReadChecked(explodeTime_, "[ExplodeTime]", kNotNegative);
    stream.ReadChecked(explosionSize_, "[ExplosionSize]", kNotNegative);
}

void VectorBullet::Initialize() {
    body_ = ComponentOf<Body>(owner_);
    sprite_ = ComponentOf<Sprite>(owner_);
    VANTORIN_ASSERT(AssertWarning, body_ == nullptr || sprite_ == nullptr,
                    "A vector bullet needs a Body and a Sprite (%s).",
                    owner_ != nullptr ? owner_->GetArchetypeFile().c_str() : "no object");
    if (sprite_ != nullptr) {
        // The data size has to be saved before the sprite is shrunk, since Update grows the sprite
        // back to spriteSize_.
        spriteSize_ = sprite_->size_;
        sprite_->size_ = Vector2(0.0f, 0.0f);
    }
    // A timer already pending is kept, so a repeated call starts no second one. The delay is fixed
    // here: changing lifetime_ later does not move it.
    if (Events::Exists() && !timer_.IsValid())
        timer_ = Timer::CallAfter(lifetime_, false, [this] { Expire(); });
}

void VectorBullet::Launch(float speed, const Vector3& direction, uint32_t shooterId) {
    if (body_ != nullptr) {
        // The direction is not normalized, so its length scales the speed: speed 10 along (0, 2,
        // 0) asks for 20 units a second.
        Vector3 velocity = direction * speed;
        body_->ClampVelocity(velocity);
    }
    direction_ = direction;
    shooter_ = HandleOf(shooterId);
}

Handle<GameObject> VectorBullet::Fire(const std::string& file, const Vector3& start, float speed,
                                      const Vector3& direction, uint32_t shooterId) {
    if (!Factory::Exists()) return Handle<GameObject>();
    Factory* factory = Factory::Instance();
    Handle<GameObject> shot = factory->CreateObject(file);
    GameObject* object = shot.Get();
    auto* bullet = ComponentOf<VectorBullet>(object);
    if (VANTORIN_FAILED(bullet == nullptr, "%s makes no vector bullet.", file.c_str())) {
        // The file may have made an object of another kind; it is destroyed so that a failed shot
        // leaves nothing in the world.
        if (object != nullptr) factory->Destroy(object);
        return Handle<GameObject>();
    }
    if (bullet->body_ != nullptr)
        bullet->body_->SetPosition(start);
    else if (Transform* transform = object->GetComponent<Transform>())
        transform->position_ = start;
    bullet->Launch(speed, direction, shooterId);
    if (bullet->body_ != nullptr) {
        // A positive speed does not change the angle: direction (0, 1, 0) at speed 10 gives
        // atan2(10, 0), a quarter turn. A negative speed turns the bullet half round, along its
        // real flight.
        bullet->body_->SetAxisRotation(Vector3(0, 0, 1),
                                       std::atan2(speed * direction.y, speed * direction.x));
        bullet->body_->attenuate_ = false;
    }
    return shot;
}

void VectorBullet::Update() {
    if (fading_ && sprite_ != nullptr) DecreaseTowards(&sprite_->color_.w, 0.0f, kFadeRate);
    if (exploding_ || body_ == nullptr) return;
    velocity_ = body_->velocity_;
    body_->SetAxisRotation(Vector3(0, 0, 1), std::atan2(velocity_.y, velocity_.x));
    // The course is taken from the present velocity, so a deflection lasts. At zero velocity the
    // last direction stays, which avoids normalizing a zero vector and lets a stopped bullet set
    // off again. With velocity (30, 40, 0) the direction is (0.6, 0.8, 0), and a forcePerFrame_ of
    // 100 asks for (60, 80, 0).
    if (Dot(velocity_, velocity_) > 0.0f) direction_ = velocity_.GetNormalized();
    if (sprite_ != nullptr) {
        // Width and height grow separately at the same rate: a 150 by 75 sprite has its full
        // height after one second and its full width after two.
        MoveTowards(&sprite_->size_.x, spriteSize_.x, kGrowthRate);
        MoveTowards(&sprite_->size_.y, spriteSize_.y, kGrowthRate);
    }
    Vector3 velocity = direction_ * forcePerFrame_;
    body_->ClampVelocity(velocity);
}

void VectorBullet::HandleMessage(Message* message) {
    if (message == nullptr || message->type_ != MessageType::Collision) return;
    GameObject* other = static_cast<CollisionMessage*>(message)->handles_[1].Get();
    if (other == nullptr || exploding_) return;
    const GameObject* shooter = shooter_.Get();
    if (shooter == nullptr) return;
    const Connector* gun = shooter->GetComponent<Connector>();
    // The shot starts at the gun, so without this test touching it could end the flight at once.
    // Ids are compared, and only the first owned object is excepted.
    if (gun != nullptr && !gun->GetOwned().empty() &&
        gun->GetOwned().front().object_.GetId() == other->GetId())
        return;
    if (!timer_.IsValid()) return;
    const Body* hit = other->GetComponent<Body>();
    if (hit != nullptr && hit->isPassable_) return;

    // The damage goes to the Health of the bot's chosen target, not to the
    // object hit.
    if (const AIBot* bot = other->GetComponent<AIBot>())
        if (Health* health = ComponentOf<Health>(bot->target_.Get()))
            health->TakeDamage(hitDamage_);
    // While the bullet fades, timer_ holds the delayed destroy instead of the death timer;
    // cancelling it lets the bullet last until FinishExplosion.
    Cancel(timer_);
    Explode();
}

void VectorBullet::Explode() {
    if (sprite_ != nullptr) sprite_->color_ = Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    if (body_ != nullptr) {
        body_->isPassable_ = true;
        body_->isRigid_ = true;
        body_->ClearForces();
        body_->velocity_ = Vector3();
    }
    exploding_ = true;
    if (Factory::Exists()) {
        explosion_ = Factory::Instance()->CreateObject(kExplosionFile);
        if (Transform* at = ComponentOf<Transform>(explosion_.Get())) {
            if (body_ != nullptr) at->position_ = body_->position_;
            // The random share of a full turn is converted to radians: a share of one half gives
            // 180 degrees, about 3.1416.
            const float degrees = static_cast<float>(Random()) / kRandomMax * 360.0f;
            at->rotation_ = QuaternionRotationAxis(Vector3(0, 0, 1), degrees * 0.017453292f);
        }
    }
    if (!Events::Exists()) return;
    Cancel(finishCall_);
    finishCall_ = Timer::CallAfter(explodeTime_, false, [this] { FinishExplosion(); });
}

void VectorBullet::FinishExplosion() {
    if (!Factory::Exists()) return;
    Factory* factory = Factory::Instance();
    // The explosion goes first, because destroying the owner can end this bullet and its
    // explosion_ handle with it.
    if (GameObject* explosion = explosion_.Get()) factory->Destroy(explosion);
    if (owner_ != nullptr) factory->Destroy(owner_);
}

void VectorBullet::Expire() {
    fading_ = true;
    if (body_ != nullptr) body_->velocity_ = body_->velocity_ * kFadeSlowdown;
    if (!Events::Exists()) return;
    // Storing the destroy call in timer_ keeps the handle valid, so a fading bullet can still hit.
    // The fade has its own pace: from alpha 1 at 2.5 a second it takes 0.4 seconds, whatever
    // explodeTime_ is.
    timer_ = Timer::CallAfter(explodeTime_, false, [this] {
        if (owner_ != nullptr) owner_->Destroy();
    });
}

}  // namespace Vantorin
