#pragma once

#include "flow/PauseMenuState/PageState.h"

namespace Vantorin::PauseMenuState {

// State 3: the credits, the page the main menu shows too.
class CreditsState : public PageState {
public:
    static constexpr const char* kScreenFile = "Objects/Credits.kvd";
    CreditsState() : PageState(kScreenFile) {}
};

}  // namespace Vantorin::PauseMenuState
