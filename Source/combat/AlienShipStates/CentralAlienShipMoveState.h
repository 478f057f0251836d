#pragma once

#include "core/State.h"

namespace Vantorin {

class AIBot;
class Body;

namespace AlienShipStates {

// State 0 of an alien ship's movement machine: it only chooses. Its edges,
// polled in this order: to path finding (1) when the bot has no route or the
// route does not start at the bot's region; to movement (2) with a route
// while the bot is not near the route's first region; to the transfer (3)
// while it is. A ship sent home (mode 4) that is already in the home
// region, or has no home left, turns idle (mode 0) on entering.
class CentralAlienShipMoveState : public State {
public:
    void SetUp() override;
    // Looks up the owner's AIBot and Body; see above for a ship sent home.
    void Enter() override;

private:
    AIBot* bot_ = nullptr;
    Body* body_ = nullptr;
};

}  // namespace AlienShipStates
}  // namespace Vantorin
