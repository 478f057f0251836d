/*
 * Applies the jet pack's forces on each OnHeld call, choosing between take-off and flight by the
 * body's airborne_ flag. The grounded branch stores the outward direction in direction_, and the
 * airborne branch of later calls pushes along it. OnReleased ends only the flame and the sound;
 * the body keeps its velocity.
 */
#include "combat/Thrust.h"

#include <cmath>

#include "combat/Competitor.h"
#include "core/Factory.h"
#include "core/Math.h"
#include "core/Transform.h"
#include "physics/Body.h"
#include "rendering/Sparkle.h"
#include "sound/Audio.h"

namespace Vantorin {

Thrust::~Thrust() {
    GameObject* fire = fire_.Get();
    if (fire != nullptr && Factory::Exists()) Factory::Instance()->Destroy(fire);
}

void Thrust::Initialize() {
    competitor_ = ComponentOf<Competitor>(owner_);
    if (Factory::Exists()) fire_ = Factory::Instance()->CreateObject(kFireFile);
    if (Sparkle* sparkle = GetFireSparkle()) sparkle->emitting_ = false;
}

Body* Thrust::GetBody() const {
    if (competitor_ != nullptr && competitor_->body_ != nullptr) return competitor_->body_;
    return ownBody_.Of(owner_);
}

Sparkle* Thrust::GetFireSparkle() const {
    return fireSparkle_.Of(fire_);
}

void Thrust::OnHeld() {
    if (competitor_ != nullptr && competitor_->dead_) return;
    if (Sparkle* sparkle = GetFireSparkle()) sparkle->emitting_ = true;
    if (Audio* audio = audio_.Of(owner_)) audio->Play2D(kSound, true, true);
    Body* body = GetBody();
    if (body == nullptr) return;
    if (body->airborne_) {
        body->AddForce(direction_ * bodyThrustForce_);
        // atan2 measures from the x axis, while the local y axis must face the thrust, hence the
        // quarter turn less: direction (0, 1) gives a rotation of 0.
        body->SetAxisRotation(Vector3(0, 0, 1), std::atan2(direction_.y, direction_.x) - kHalfPi);
    } else {
        body->velocity_ = Vector3();
        Body* planet = planetBody_.Of(body->planet_);
        if (planet != nullptr && planet != body) {
            // Not normalised: the farther from the centre, the harder both push.
            const Vector3 offset = planet->position_ - body->position_;
            // The offset points from the body to the planet, so both forces point that way, the
            // body's at a tenth. At a distance of 10 with a force of 750, the planet gets 7500 and
            // the body 750.
            planet->AddForce(offset * planetThrustForce_);
            body->AddForce(offset * (planetThrustForce_ * 0.1f));
            direction_ = Vector3NormalizeOrZero(body->position_ - planet->position_);
        }
    }
    if (Transform* transform = fireTransform_.Of(fire_)) transform->position_ = body->position_;
}

void Thrust::OnReleased() {
    if (Sparkle* sparkle = GetFireSparkle()) sparkle->emitting_ = false;
    if (Audio* audio = audio_.Of(owner_)) audio->Stop(kSound);
}

}  // namespace Vantorin
