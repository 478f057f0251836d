#pragma once

#include <cstdint>

#include "core/Handle.h"
#include "flow/PauseMenuState/Base.h"

namespace Vantorin {

class GameObject;

namespace PauseMenuState {

// State 4 of the pause menu: the question before Restart and Exit. A
// screen-space box ("Objects/ConfirmBox.kvd", whose Animation2D sheet has a
// row with Yes highlighted and a row with No) over two button bodies (80 by
// 80) beside the camera where the box shows its answers. It opens on No with
// the pointer there. The select control on No plays "pop" and goes back to
// the pause screen; on Yes it restarts the main level when the pause menu
// asked for Restart (every state over the level popped, the menu first,
// then the level's change to itself),
// otherwise it ends the program (a quit message, type 7).
class ExitConfirm : public Base {
public:
    static constexpr int kYes = 0;
    static constexpr int kNo = 1;
    static constexpr float kButtonSize = 80.0f;

    // Leaving first (see Exit).
    ~ExitConfirm() override;

    void SetUp() override;
    void HandleMessage(Message* message) override;
    void Enter() override;
    void Update() override;
    // Destroys the box and the buttons, while the box still resolves, and
    // clears the request.
    void Exit() override;

    // Selects No and puts the pointer on it.
    void SelectNo();

    Handle<GameObject> box_;
    Handle<GameObject> yesButton_;
    Handle<GameObject> noButton_;
    int32_t selected_ = kNo;
    bool hovering_ = false;
    bool moveSoundArmed_ = true;
    bool backRequested_ = false;

private:
    // The box's sheet shows the row of the choice.
    void ShowRow(int32_t row);
    void Answer(int choice);
};

}  // namespace PauseMenuState
}  // namespace Vantorin
