#pragma once

#include "core/State.h"

namespace Vantorin::PlayerState {

// What the player's three states share: each acts on the person's input
// only while the match runs. In a paused frame (Player::ControlsAct false:
// the pause menu is open) none acts, so keys pressed in the menu neither
// push, steer, boost off a rocket nor choose a weapon, and the player stands
// with the world.
class Base : public State {
public:
    // The state's Act, unless the match is paused.
    void Update() final;

protected:
    // The state's frame while the match runs.
    virtual void Act() = 0;
};

}  // namespace Vantorin::PlayerState
