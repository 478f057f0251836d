#pragma once

#include "core/State.h"

namespace Vantorin {

class AIBot;
class Body;

namespace AlienShipStates {

// State 0 of an alien ship's shooting machine: it only chooses. Its edges,
// in this order: to the target search (1) while the bot is searching, to
// shooting (2) while it is not.
class CentralAlienShipShootState : public State {
public:
    void SetUp() override;
    // Looks up the owner's AIBot and Body.
    void Enter() override;

private:
    AIBot* bot_ = nullptr;
    Body* body_ = nullptr;
};

}  // namespace AlienShipStates
}  // namespace Vantorin
