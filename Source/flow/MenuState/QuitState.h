#pragma once

#include "core/State.h"

namespace Vantorin {
namespace MenuState {

// State 2 of the main menu's machine: entering it ends the program, as
// closing the window does (a quit message through the core's broadcast; the
// loop stops after this frame).
class QuitState : public State {
public:
    void Enter() override;
};

}  // namespace MenuState
}  // namespace Vantorin
