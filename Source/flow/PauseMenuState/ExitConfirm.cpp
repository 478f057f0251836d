/*
 * Asks for a yes or no before the level restarts or the program quits. Enter builds the box and
 * two button bodies and preselects No; collision messages then move the selection, and a click on
 * a button goes to Answer. No raises backRequested_, which the edge from SetUp watches, while Yes
 * acts on the menu's restartRequested_. Messages and Update share hovering_ and moveSoundArmed_,
 * so that resting on a button sounds only once.
 */
#include "flow/PauseMenuState/ExitConfirm.h"

#include "core/Core.h"
#include "core/GameObject.h"
#include "core/Message.h"
#include "core/Transform.h"
#include "flow/GameLogic.h"
#include "flow/MainLevel1.h"
#include "flow/PauseMenu.h"
#include "physics/Body.h"
#include "physics/Shape.h"
#include "rendering/Animation2D.h"

namespace Vantorin::PauseMenuState {

ExitConfirm::~ExitConfirm() {
    // Covers destruction while the screen is still showing; after a normal exit box_ is empty and
    // nothing is destroyed twice.
    Exit();
}

void ExitConfirm::SetUp() {
    AddEdgeWhile(backRequested_, PauseMenu::kPauseScreen);
}

void ExitConfirm::Enter() {
    const Vector3 c = CameraPosition();
    // The box is a screen-space picture, drawn where its file puts it.
    box_ = Create("Objects/ConfirmBox.kvd");
    yesButton_ = Create("Objects/PauseMenuBody.kvd");
    MoveBeside(yesButton_, Vector3(-75.0f, -45.0f, 0.0f), c);
    noButton_ = Create("Objects/PauseMenuBody.kvd");
    MoveBeside(noButton_, Vector3(95.0f, -40.0f, 0.0f), c);
    for (const Handle<GameObject>* button : {&yesButton_, &noButton_}) {
        Body* body = ComponentOf<Body>(button->Get());
        if (Shape* shape = body != nullptr ? body->GetShape() : nullptr) {
            shape->SetSize(0, kButtonSize);
            shape->SetSize(1, kButtonSize);
        }
    }
    // Must follow the creation and placing of the buttons, because it puts the pointer at No's
    // position.
    SelectNo();
    ShowRow(selected_);
}

void ExitConfirm::SelectNo() {
    selected_ = kNo;
    // Counts as a touch, so the first Update does not see the pointer as off the buttons.
    hovering_ = true;
    moveSoundArmed_ = true;
    const Transform* no = TransformOf(noButton_);
    if (Body* pointer = PointerBody(); pointer != nullptr && no != nullptr)
        pointer->SetPosition(no->position_);
}

void ExitConfirm::ShowRow(int32_t row) {
    if (Animation2D* sheet = ComponentOf<Animation2D>(box_.Get())) sheet->SelectRow(row);
}

void ExitConfirm::Answer(int choice) {
    if (choice == kNo) {
        backRequested_ = true;
        return;
    }
    PauseMenu* menu = Menu();
    // The same screen serves both questions: with restartRequested_ set Yes restarts the level,
    // otherwise it quits.
    if (menu != nullptr && menu->restartRequested_ && GameLogic::Exists()) {
        GameLogic& logic = *GameLogic::Instance();
        // The menu and whatever it was opened over (the level editor) go
        // first, so the level starts again as the one state on the stack.
        logic.RequestReplaceAllStates(&logic.GetMainLevel1());
        return;
    }
    if (Core::Exists()) {
        Message quit(MessageType::Quit);
        Core::Instance()->Broadcast(&quit);
    }
}

void ExitConfirm::HandleMessage(Message* message) {
    const GameObject* other = Touched(message);
    if (other == nullptr) return;
    // The order must match kYes and kNo, as the index found here is compared with them and stored
    // in selected_.
    const Handle<GameObject> buttons[2] = {yesButton_, noButton_};
    const int index = IndexOf(buttons, 2, other);
    // Only a click on a button sounds (the pointer touches other bodies too).
    if (index >= 0 && PauseMenu::SelectTriggered()) {
        PlaySound("pop");
        // Yes ends here, while No goes on to update the selection and the picture's row.
        if (index == kYes) return Answer(kYes);
        if (index == kNo) Answer(kNo);
    }
    if (index < 0) return;
    // Touching a button over several updates plays "Move" at the first touch only; the sound is
    // armed again by an Update that had no touch since the one before.
    if (moveSoundArmed_) {
        PlaySound("Move");
        moveSoundArmed_ = false;
    }
    selected_ = index;
    hovering_ = true;
    ShowRow(index);
}

void ExitConfirm::Update() {
    if (!hovering_) moveSoundArmed_ = true;
    ShowRow(selected_);
    // Cleared after the test above, so each Update judges only the touches since the last one.
    hovering_ = false;
}

void ExitConfirm::Exit() {
    if (box_.IsValid()) {
        Destroy(box_);
        Destroy(yesButton_);
        Destroy(noButton_);
    }
    // Left set, it would fire the edge back to the pause screen as soon as this screen was entered
    // again.
    backRequested_ = false;
}

}  // namespace Vantorin::PauseMenuState
