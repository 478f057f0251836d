#pragma once

#include "core/CachedComponent.h"
#include "core/State.h"
#include "core/Vector3.h"

namespace Vantorin {

class AIBot;
class AlienShip;
class Health;
class Industry;
class Transform;

namespace AlienShipStates {

// State 2 of an alien ship's shooting machine. An attacking ship (mode 1)
// moves its aim up an industry stack to the industry on top, then, once its
// cooldown ran out, fires a pistol bullet ("Objects/PistolBullet.kvd", speed
// 5, "spaceShipFire") from the ship body at a target with a Health closer
// than the square root of 3000, and chases it (AlienShip::isChasing_) while
// it fires; the cooldown is then weaponCooldown_ x weaponMultiplier_. An
// abductor (mode 2) keeps the target without firing and closes in on it while
// in that range, so that it can carry it off; any other mode only keeps the
// target. The one edge leads back to
// state 0 once the target is gone; leaving ends the chase, searches again,
// and sends the ship home (mode 4) along a new route.
class AlienShipShooting : public State {
public:
    static constexpr const char* kBulletFile = "Objects/PistolBullet.kvd";
    static constexpr const char* kFireSound = "spaceShipFire";
    static constexpr float kBulletSpeed = 5.0f;
    static constexpr float kRangeSquared = 3000.0f;

    void SetUp() override;
    void Enter() override;
    // Nothing while the aliens are stopped.
    void Update() override;
    void Exit() override;

    float GetCooldown() const { return cooldown_; }

private:
    void Fire();

    AIBot* bot_ = nullptr;
    AlienShip* ship_ = nullptr;
    // What every update reads of the bot's target.
    CachedComponent<Industry> targetIndustry_;
    CachedComponent<Transform> targetTransform_;
    CachedComponent<Health> targetHealth_;
    Vector3 aimVector_;
    float cooldown_ = 0.0f;
};

}  // namespace AlienShipStates
}  // namespace Vantorin
