#pragma once

#include "core/GameObject.h"
#include "core/Handle.h"

namespace Vantorin {

class Factory;

// The rockets, cannons and medic of the match screen, over its fight, each
// played by the screen's script through the weapons' own operations:
// - a rocketeer (its launcher from its data file) charging and firing a
//   rocket every kRocketPeriod seconds, sent on at a target bot the way a
//   turret launches one: it homes on the bot and blows up on it;
// - a medic (its life-o-suction from its data file) sucking all the time at
//   a patient beside it, a beam joining them, and throwing a grab arm every
//   kArmPeriod seconds at a second bot, which it catches and pulls back;
// - two cannons throwing their shot to each other, one every kCannonPeriod
//   seconds, each catching what the other threw.
class MatchScreenRockets {
public:
    static constexpr float kRocketPeriod = 2.5f;
    static constexpr float kRocketCharge = 0.4f;
    static constexpr float kArmPeriod = 2.5f;
    static constexpr float kCannonPeriod = 2.5f;

    // Places everyone.
    void Start(Factory& factory);
    // The script from game time `previous` to `now` (seconds on the screen).
    void Step(float previous, float now);

private:
    void FireRocket();

    Handle<GameObject> rocketeer_;
    Handle<GameObject> target_;
    Handle<GameObject> medic_;
    Handle<GameObject> patient_;
    Handle<GameObject> grabbed_;
    Handle<GameObject> cannons_[2];
};

}  // namespace Vantorin
