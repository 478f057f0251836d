#pragma once

#include "core/Handle.h"
#include "flow/PauseMenuState/Base.h"

namespace Vantorin {

class GameObject;

namespace PauseMenuState {

// A page of the pause menu: one screen-space object from a file (a panel
// with its text as an object its Connector owns), shown
// until the select control is triggered, which plays "Back" and returns to
// the pause screen (state 0). The how-to-play and the credits screens are
// this one code with their files.
class PageState : public Base {
public:
    explicit PageState(const char* file) : file_(file) {}
    // Leaving first (see Exit).
    ~PageState() override;

    void SetUp() override;
    void Enter() override;
    void Update() override;
    // Destroys the page, while it still resolves, and clears the request.
    void Exit() override;

    // A page's texts (the object's own and those of the objects its
    // Connector owns) are lines: laid out from their left edge, every letter
    // drawn.
    static void LayOutPage(GameObject* page);

    Handle<GameObject> screen_;
    bool backRequested_ = false;

private:
    const char* file_;
};

}  // namespace PauseMenuState
}  // namespace Vantorin
