/*
 * Decides in Update whether a ship aims, fires or closes in on its bot's target. Enter finds the
 * bot and ship that the later steps need, and Update narrows the case by mode, industry stack and
 * range before Fire sends a bullet along the aim it left. What the movement machine sees of this
 * is isChasing_, which its circling state reads while orbiting.
 */
#include "combat/AlienShipStates/AlienShipShooting.h"

#include "combat/AIBot.h"
#include "combat/AlienShip.h"
#include "combat/AlienShipStates/Shared.h"
#include "combat/Health.h"
#include "combat/VectorBullet.h"
#include "core/Edge.h"
#include "core/FrameTime.h"
#include "core/Transform.h"
#include "sound/Audio.h"
#include "world/Industry.h"

namespace Vantorin::AlienShipStates {

void AlienShipShooting::SetUp() {
    StateMachine* machine = ShootingMachineOf(owner_);
    AIBot* bot = ComponentOf<AIBot>(owner_.Get());
    if (machine == nullptr || bot == nullptr) return;
    AddEdge(Edge::Create(
        machine, [bot] { return !bot->target_.IsValid(); }, 0));
}

void AlienShipShooting::Enter() {
    GameObject* owner = owner_.Get();
    bot_ = ComponentOf<AIBot>(owner);
    ship_ = ComponentOf<AlienShip>(owner);
}

void AlienShipShooting::Update() {
    if (bot_ == nullptr || ship_ == nullptr || !AliensActive() || IsStillFrame()) return;
    GameObject* target = bot_->target_.Get();
    const AlienShip::Mode mode = ship_->mode_;
    if (target == nullptr || (mode != AlienShip::Mode::Attack && mode != AlienShip::Mode::Abduct)) {
        ship_->isChasing_ = false;
        return;
    }
    // The climb takes one industry an update and then returns, so the next update looks up the
    // parts of the new target. With three stacked and the lowest targeted, two updates pass before
    // aiming starts.
    if (const Industry* industry = targetIndustry_.Of(*target);
        industry != nullptr && mode == AlienShip::Mode::Attack) {
        GameObject* above =
            industry->GetNext() != nullptr ? industry->GetNext()->GetOwner() : nullptr;
        if (ComponentOf<Industry>(above) != nullptr) {
            bot_->target_ = above->GetHandle();
            return;
        }
    }
    const Transform* targetAt = targetTransform_.Of(*target);
    const Transform* shipBody = ship_->GetShipBodyTransform();
    if (targetAt == nullptr || shipBody == nullptr) return;
    aimVector_ = targetAt->position_ - shipBody->position_;
    // Ship body and target at one point leave no direction to normalize for a shot.
    if (aimVector_ == Vector3()) return;
    const bool inRange = aimVector_.LengthSquared() < kRangeSquared;
    if (mode == AlienShip::Mode::Abduct) {
        // Buildings stand above the rim the ship circles, out of its reach:
        // an abductor closes in as an attacker would, without firing.
        ship_->isChasing_ = inRange;
        return;
    }
    // The update that uses up the cooldown returns too, so a shot comes one update later at the
    // earliest. Meanwhile isChasing_ keeps its value, even when the target leaves the range.
    if (cooldown_ > 0.0f) {
        cooldown_ -= CoreFrameTime();
        return;
    }
    if (inRange && targetHealth_.Of(*target) != nullptr) {
        Fire();
        cooldown_ = ship_->weaponMultiplier_ * ship_->weaponCooldown_;
        ship_->isChasing_ = true;
    } else {
        ship_->isChasing_ = false;
    }
}

void AlienShipShooting::Fire() {
    GameObject* owner = owner_.Get();
    const Transform* shipBody = ship_->GetShipBodyTransform();
    if (owner == nullptr || shipBody == nullptr) return;
    if (Audio* audio = owner->GetComponent<Audio>()) audio->Play(kFireSound, false);
    aimVector_.Normalize();
    // Turned along its flight and kept out of gravity zones by Fire.
    VectorBullet::Fire(kBulletFile, shipBody->position_, kBulletSpeed, aimVector_, owner->GetId());
}

// Clearing the path also makes the circling state's edge to state 0 hold while that state is
// current, as it tests for an empty route.
void AlienShipShooting::Exit() {
    if (bot_ == nullptr || ship_ == nullptr || !owner_.IsValid()) return;
    ship_->isChasing_ = false;
    bot_->isSearching_ = true;
    ship_->mode_ = AlienShip::Mode::ReturnHome;
    bot_->ClearPath();
}

}  // namespace Vantorin::AlienShipStates
