#pragma once

#include "combat/PlayerState/Base.h"

namespace Vantorin {

class Competitor;
class Player;

namespace PlayerState {

// The player's state while dead (index 2 of its machine, and the first
// state of every player), where the weapon to come back with is chosen.
// Edge: to 0 (Normal) once the countdown is at or below 0 with a weapon
// chosen; leaving respawns the competitor.
//
// Entering: the countdown starts at kCountdown; the competitor begins its
// death (a spawn point of its team, the body rigid and passable,
// protected) and is dead; a ride is let go of; unless it holds the
// thruster weapon (kind 3) it is given that one.
//
// Each frame (Step): of the face controls (GameControl::Take, Follow,
// FollowNext, FourthWeapon) triggered this frame, the last one
// chooses (0 rocket launcher, 1 life-o-suction, 2 thruster weapon, 3
// burrower): the weapon held already ends the frame; another is swapped in
// at once, the old one out before the new one is made, so exactly one
// weapon with one set of control events remains whatever was pressed. Then
// the countdown falls by the frame time.
class Dead : public Base {
public:
    static constexpr float kCountdown = 0.1f;

    // The edge on the owner's machine; none, with a report, when the owner
    // has no Player or Competitor.
    void SetUp() override;
    void Enter() override;
    void Exit() override;

    void Step(float frameTime);

    float GetCountdown() const { return countdown_; }
    bool IsWeaponChosen() const { return weaponChosen_; }

private:
    // Step with the core's frame time.
    void Act() override;
    // Swaps in the weapon of that kind (1 to 4).
    void Arm(int kind);

    Player* player_ = nullptr;
    Competitor* competitor_ = nullptr;
    float countdown_ = 0.0f;
    bool weaponChosen_ = false;
};

}  // namespace PlayerState
}  // namespace Vantorin
