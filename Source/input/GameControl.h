#pragma once

#include "input/Controller.h"

namespace Vantorin {

// The game's controls: what each control of a player's controller does, by
// the one name that the player's bindings and every reader use (the values
// convert to the controller's int controls). The comments give the bindings,
// keyboard and mouse, then pad. The menu selector and the debug controller
// bind controls of their own.
namespace GameControl {

enum Control : int {
    // Space, A: take the oldest waiting building; jump off a ridden rocket.
    Take = Controller::PadA,
    // F, X: follow the train under the cursor.
    Follow = Controller::PadX,
    // Tab or 3, B: follow the next train.
    FollowNext = Controller::PadB,
    // 4, Y. While the player is dead the four face controls, Take to
    // FourthWeapon in order, choose the weapon of the next life.
    FourthWeapon = Controller::PadY,
    // The player's keys for the weapon's two controls, right and left
    // shoulder: fire; jet pack, ride a rocket, dig.
    Primary = Controller::Extra4,
    Secondary = Controller::Extra5,
    // Escape, Start.
    Pause = Controller::Start,
    // Left mouse button, right trigger: select, place, click a menu item.
    Select = Controller::RightTrigger,
    // Right mouse button, left trigger: put back, release; a thruster's
    // thrust.
    Release = Controller::LeftTrigger,
    // W, S, A, D, the left stick.
    MoveUp = Controller::LeftStickUp,
    MoveDown = Controller::LeftStickDown,
    MoveLeft = Controller::LeftStickLeft,
    MoveRight = Controller::LeftStickRight,
    // Up and Down, the wheel, the right stick up and down.
    ZoomIn = Controller::RightStickUp,
    ZoomOut = Controller::RightStickDown,
    // The right stick left and right: bound, and read by nothing yet.
    SpareLeft = Controller::RightStickLeft,
    SpareRight = Controller::RightStickRight,
};

}  // namespace GameControl

}  // namespace Vantorin
