#pragma once

#include "core/CachedComponent.h"
#include "core/Handle.h"
#include "core/State.h"

namespace Vantorin {

class Controller;
class GameObject;

namespace MenuState {

// State 1 of the main menu's machine: the credits ("Objects/Credits.kvd", a
// screen-space page the pause menu shows too) until control 0 or 1 (Enter or
// a click, Backspace) is triggered; then back to the items (state 0).
class CreditsState : public State {
public:
    static constexpr const char* kScreenFile = "Objects/Credits.kvd";

    void SetUp() override;
    void Enter() override;
    void Update() override;
    void Exit() override;

    Handle<GameObject> screen_;
    bool backRequested_ = false;

private:
    // The owner's Controller, which every frame reads.
    CachedComponent<Controller> controller_;
};

}  // namespace MenuState
}  // namespace Vantorin
