#pragma once

#include <cstdint>
#include <vector>

#include "core/Handle.h"
#include "flow/BaseLevel.h"
#include "flow/MatchScreenRockets.h"
#include "flow/WeaponFight.h"

namespace Vantorin {

class GameObject;

// A short match that plays itself, opened with VANTORIN_START=MatchScreen:
// the end of a match, which the main level cannot reach while its players
// do not fight yet. A far planet with the announcer's notices popping up
// over it, and a near planet with two bots (a red one of team 0, a blue one
// of team 1) below the spawn points of their teams, a pilot flying out from
// it and back on his jet pack, and a player ("Objects/Player2.kvd") who hits a living,
// unprotected bot every kHitPeriod seconds. A bot dies at its fourth hit
// (announced, the kill credited to the player), waits sparkling at its
// team's spawn point and comes back there, protected for a while; at
// kScoreLimit kills the player's team wins, the win is announced and the
// screen fades to black before the main menu (or what stands in for it)
// follows. Above them, rockets, a medic and cannons play (MatchScreenRockets);
// beside them the weapons fight a scripted fight (WeaponFight).
class MatchScreen : public BaseLevel {
public:
    // Seconds between two of the player's hits.
    static constexpr float kHitPeriod = 0.3f;
    // The kills that win this short match (the game's limit is restored on leaving).
    static constexpr int32_t kScoreLimit = 3;
    // The pilot's flights on his jet pack, one every kFlightPeriod seconds,
    // held from kFlightStart to kFlightEnd: away from the planet, then back.
    static constexpr float kFlightPeriod = 4.0f;
    static constexpr float kFlightStart = 0.5f;
    static constexpr float kFlightEnd = 1.1f;

    MatchScreen() : BaseLevel("MatchScreen") {}

    void Initialize() override;
    void Update() override;
    void Free() override;

    const WeaponFight& GetFight() const { return fight_; }

private:
    void PopUp();
    // One hit by the player on the first bot alive and unprotected.
    void Hit();
    // The pilot's jet pack at this point of a flight, away from the planet
    // or back.
    void Fly(float previous, float now, bool outward);

    float time_ = 0.0f;
    float nextPopup_ = 0.0f;
    float nextHit_ = 0.0f;
    int32_t gameScoreLimit_ = 0;
    Handle<GameObject> hero_;
    Handle<GameObject> pilot_;
    std::vector<Handle<GameObject>> bots_;
    MatchScreenRockets rockets_;
    // The weapons' scripted fight beside the bots.
    WeaponFight fight_;
};

}  // namespace Vantorin
