#pragma once

#include "core/State.h"

namespace Vantorin {

class AIBot;
class AlienShip;
class GameObject;

namespace AlienShipStates {

// State 1 of an alien ship's shooting machine: an attacking or abducting ship
// (mode 1 or 2) looks at the first resource of the planet whose region it is
// in, every frame. A resource with a Health and no AIBot becomes the bot's
// target (the top of an industry stack instead of its bottom) and the search
// ends: the one edge leads back to state 0 once the bot is no longer
// searching.
class AlienFindTargetState : public State {
public:
    void SetUp() override;
    void Enter() override;
    void Update() override;

    // The object a ship aims at for the planet's first resource `first`:
    // itself, or for an industry the top industry of its stack; null when it
    // has no Health or is a bot.
    static GameObject* TargetFor(GameObject* first);

private:
    AIBot* bot_ = nullptr;
    AlienShip* ship_ = nullptr;
};

}  // namespace AlienShipStates
}  // namespace Vantorin
