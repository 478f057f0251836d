/*
 * Turns contacts with the suction range into beams that last one frame. HandleMessage collects a
 * link per accepted contact, and the next Update stretches the beams, destroys them and empties
 * the list, so links_ holds just the contacts since the last update. Start must supply weapon and
 * medic first; without a medic contacts are ignored.
 */
#include "combat/MedicBullet.h"

#include <cmath>

#include "combat/Competitor.h"
#include "combat/LifeOSuction.h"
#include "core/Factory.h"
#include "core/Math.h"
#include "core/Stream.h"
#include "core/Transform.h"
#include "physics/CollisionMessage.h"
#include "rendering/Sprite.h"
#include "sound/Audio.h"

namespace Vantorin {

void MedicBullet::Serialize(Stream& stream) {
    stream.Write("[Damage] ").Write(damage_).Write("\n");
    stream.Write("[ForcePerFrame] ").Write(forcePerFrame_).Write("\n");
    stream.Write("[Knockback] ").Write(lifetime_).Write("\n");
}

void MedicBullet::Deserialize(Stream& stream) {
    // How long it flies is written under "[Knockback]".
    stream.ReadChecked(damage_, "[Damage]", kNotNegative)
        .ReadChecked(forcePerFrame_, "[ForcePerFrame]")
        .ReadChecked(lifetime_, "[Knockback]", kNotNegative);
}

void MedicBullet::Start(LifeOSuction* weapon, const Handle<GameObject>& medic) {
    weapon_ = weapon;
    shooter_ = medic;
}

void MedicBullet::DropLinks() {
    for (const Link& link : links_)
        if (GameObject* beam = link.beam.Get()) beam->Destroy();
    // Emptied here so that the next Update finds no links to handle.
    links_.clear();
    StopSound();
}

void MedicBullet::StopSound() {
    if (Audio* audio = medicAudio_.Of(shooter_)) audio->Stop(kSound);
}

void MedicBullet::HandleMessage(Message* message) {
    if (message == nullptr || message->type_ != MessageType::Collision) return;
    GameObject* other = static_cast<CollisionMessage*>(message)->handles_[1].Get();
    GameObject* medic = shooter_.Get();
    if (other == nullptr || medic == nullptr) return;
    // Read at each contact, so releasing the control takes effect with the next one, which also
    // ends the sound without waiting for Update.
    if (weapon_ == nullptr || !weapon_->IsSucking()) {
        StopSound();
        return;
    }
    if (other == medic || other->GetComponent<Competitor>() == nullptr || !Factory::Exists())
        return;
    if (Audio* audio = medicAudio_.Of(*medic)) audio->Play2D(kSound, false, true);
    links_.push_back({other->GetHandle(), Factory::Instance()->CreateObject(kBeamFile)});
}

void MedicBullet::Update() {
    const Transform* medic = medicTransform_.Of(shooter_);
    for (const Link& link : links_) {
        GameObject* beam = link.beam.Get();
        if (beam == nullptr) continue;
        const Transform* target = ComponentOf<Transform>(link.target.Get());
        Transform* transform = beam->GetComponent<Transform>();
        if (medic != nullptr && target != nullptr && transform != nullptr) {
            // With the medic at (10, 0) and the target at (10, 80), the beam is centred at (10,
            // 40), 80 long and turned a quarter circle.
            const Vector3 d = target->position_ - medic->position_;
            transform->position_ = (target->position_ + medic->position_) * 0.5f;
            transform->rotation_ = TurnAboutZ(std::atan2(d.y, d.x));
            if (Sprite* sprite = beam->GetComponent<Sprite>())
                sprite->size_ = Vector2(d.Length(), kBeamHeight);
        }
        // Also reached when the beam could not be placed, for instance because the target went, so
        // no beam is carried over into another frame.
        beam->Destroy();
    }
    // Must come before the clear: tested afterwards, the list would be empty in every update and
    // the sound would stop while sucking goes on.
    if (links_.empty()) StopSound();
    links_.clear();
}

}  // namespace Vantorin
