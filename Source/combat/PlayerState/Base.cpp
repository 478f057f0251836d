/*
 * Forwards a state's update to its Act while controls act.
 */
#include "combat/PlayerState/Base.h"

#include "combat/Player.h"

namespace Vantorin::PlayerState {

void Base::Update() {
    if (Player::ControlsAct()) Act();
}

}  // namespace Vantorin::PlayerState
