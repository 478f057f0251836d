/*
 * Shows the credits page while its state is current: Enter creates the page and lays it out,
 * Update turns a triggered press into backRequested_, the edge made in SetUp reads that flag to
 * return to state 0, and Exit destroys the page.
 */
#include "flow/MenuState/CreditsState.h"

#include "core/Edge.h"
#include "core/Factory.h"
#include "core/GameObject.h"
#include "core/StateMachine.h"
#include "flow/PauseMenuState/PageState.h"
#include "input/Controller.h"

namespace Vantorin::MenuState {

void CreditsState::SetUp() {
    GameObject* owner = owner_.Get();
    StateMachine* machine = owner != nullptr ? owner->GetComponent<StateMachine>() : nullptr;
    if (machine != nullptr)
        AddEdge(Edge::Create(
            machine, [this] { return backRequested_; }, 0));
}

void CreditsState::Enter() {
    if (Factory::Exists()) screen_ = Factory::Instance()->CreateObject(kScreenFile);
    PauseMenuState::PageState::LayOutPage(screen_.Get());
}

// The press that chose the credits was triggered in an earlier frame, so it
// does not leave them again.
void CreditsState::Update() {
    const Controller* controller = controller_.Of(owner_);
    if (controller != nullptr &&
        (controller->IsTriggered(Controller::PadA) || controller->IsTriggered(Controller::PadX)))
        backRequested_ = true;
}

void CreditsState::Exit() {
    if (GameObject* screen = screen_.Get()) screen->Destroy();
    screen_ = Handle<GameObject>();
    // Left set, the flag would make the edge fire at once the next time the credits are opened.
    backRequested_ = false;
}

}  // namespace Vantorin::MenuState
