/*
 * Binds the shared page behaviour to one screen file; showing, closing and cleanup all come from
 * PageState.
 */
#pragma once

#include "flow/PauseMenuState/PageState.h"

namespace Vantorin::PauseMenuState {

// State 1: the game's controls.
class HowToPlayState : public PageState {
public:
    static constexpr const char* kScreenFile = "Objects/HowToScreen.kvd";
    HowToPlayState() : PageState(kScreenFile) {}
};

}  // namespace Vantorin::PauseMenuState
