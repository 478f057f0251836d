#pragma once

#include <functional>
#include <vector>

#include "core/GameObject.h"
#include "core/Handle.h"
#include "core/Math.h"
#include "core/Vector3.h"

namespace Vantorin {

// The match screen's scripted fight of the weapons, which calls the weapons'
// operations itself (a player chooses and fires them with his controls): a
// gunner (thruster weapon) hovering beside the arena shoots pistol bullets
// at the first living target and flies up and back on his jet pack; a
// digger (burrower) on the arena's top digs in to its centre, surfaces and
// fires a shotgun burst. Both are of team 1 and score nothing. A second
// digger (the dasher, team 1) drops in kDropHeight above a red bot of its
// own (team 0, which every dash hurts) beside the digger, holds its
// secondary control while in the air and dashes down onto it: the bot dies
// under it, credited to the dasher. The bots of the match are never in its
// way. The script repeats every kPeriod seconds from kStart.
class WeaponFight {
public:
    // Makes an object of the file at a place, its competitor in the team.
    using Place = std::function<GameObject*(const char* file, const Vector3& at, int team)>;

    static constexpr float kPeriod = 6.0f;
    // The script starts this late: the shots' explosions draw random
    // numbers, and the bots' first death (its spawn point a random draw)
    // comes before it as it did before there was a fight.
    static constexpr float kStart = 1.5f;
    // A pistol shot every kShotPeriod seconds.
    static constexpr float kShotPeriod = 0.5f;
    // The digger fires a burst every kBurstPeriod from kFirstBurst to
    // kDigStart, then holds its secondary control from kDigStart to kDigEnd
    // (it burrows half a second in and reaches the centre), and rises back
    // to the surface from the release (about 1.4 s at 60 frames a second).
    static constexpr float kFirstBurst = 0.3f;
    static constexpr float kBurstPeriod = 0.9f;
    static constexpr float kDigStart = 2.5f;
    static constexpr float kDigEnd = 3.9f;
    // The gunner's jet pack: up from kFlightUp, down from kFlightDown, each
    // for kFlightLength seconds.
    static constexpr float kFlightUp = 0.5f;
    static constexpr float kFlightDown = 1.6f;
    static constexpr float kFlightLength = 0.25f;
    // The dasher drops in at kDashStart (after the match's first two kills)
    // and keeps its dash armed while in the air until kDashEnd.
    static constexpr float kDashStart = 1.4f;
    static constexpr float kDashEnd = 2.4f;
    static constexpr float kDropHeight = 120.0f;
    // Where the dasher's bot stands on the arena (radians from +x): between
    // the digger on the top and the blue bot.
    static constexpr float kDashTargetAngle = 0.4f * kPi;

    // The gunner and the digger, by the arena planet at `arena`, whose
    // competitors rest `restingRadius` from its centre.
    void SetUp(const Place& place, const Vector3& arena, float restingRadius);
    // The script from `previous` to `now` seconds of the screen.
    void Step(float previous, float now, const std::vector<Handle<GameObject>>& targets);

    const Handle<GameObject>& GetDasher() const { return dasher_; }
    const Handle<GameObject>& GetDashTarget() const { return dashTarget_; }

private:
    void Shoot(const std::vector<Handle<GameObject>>& targets);
    // The dasher's part of the cycle, from `before` to `at` seconds into it.
    void Dash(float before, float at);

    Vector3 arena_;
    Handle<GameObject> gunner_;
    Handle<GameObject> digger_;
    Handle<GameObject> dasher_;
    Handle<GameObject> dashTarget_;
};

}  // namespace Vantorin
