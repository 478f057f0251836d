/*
 * Binds the menu's keys and fills the state machine once, in Initialize, then moves the selector's
 * body and line onto the mouse ray frame by frame. Update gathers the ray and the camera's depth
 * and hands them to Follow, unless KeepUntilPointerMoves has stored a pointer position that is
 * still current. Follow relies on the body_ that Initialize looked up and does nothing without it.
 */
#include "flow/MenuSelector.h"

#include "core/Assert.h"
#include "core/GameObject.h"
#include "core/KeyCodes.h"
#include "core/StateMachine.h"
#include "core/Transform.h"
#include "flow/MenuState/CreditsState.h"
#include "flow/MenuState/MainMenu.h"
#include "flow/MenuState/QuitState.h"
#include "input/Controller.h"
#include "input/Input.h"
#include "physics/Body.h"
#include "physics/Line.h"
#include "physics/Shape.h"
#include "rendering/Camera.h"
#include "rendering/Graphics.h"

namespace Vantorin {

namespace {

// How far the line reaches, in units of the distance from the ray's origin
// to the plane of the items.
constexpr float kReachBeyondPlane = -1.2f;

}  // namespace

void MenuSelector::Initialize() {
    if (owner_ == nullptr) return;
    body_ = owner_->GetComponent<Body>();
    controller_ = owner_->GetComponent<Controller>();
    stateMachine_ = owner_->GetComponent<StateMachine>();
    // The bindings and the states below use these pointers unchecked, so an object lacking one of
    // the three must not get past this point.
    VANTORIN_FAIL_RETURN(body_ == nullptr || controller_ == nullptr || stateMachine_ == nullptr,
                         "The menu selector \"%s\" needs a Body, a Controller and a StateMachine.",
                         owner_->GetArchetypeFile().c_str());

    controller_->keyBindings_[KeyCode::Return] = Controller::PadA;
    controller_->mouseButtonControls_[0] = Controller::PadA;
    controller_->keyBindings_[KeyCode::Backspace] = Controller::PadX;
    controller_->keyBindings_[KeyCode::Up] = Controller::LeftStickUp;
    controller_->keyBindings_[KeyCode::Down] = Controller::LeftStickDown;
    controller_->keyBindings_[KeyCode::Left] = Controller::LeftStickLeft;
    controller_->keyBindings_[KeyCode::Right] = Controller::LeftStickRight;

    // In index order: the edges of the menu name the credits by 1 and the
    // way out by 2.
    stateMachine_->AddState(new MenuState::MainMenu);
    stateMachine_->AddState(new MenuState::CreditsState);
    stateMachine_->AddState(new MenuState::QuitState);
    stateMachine_->SetInitialState(0);
}

void MenuSelector::Update() {
    if (!Input::Exists()) return;
    const Camera* camera = Graphics::Exists() ? Graphics::Instance()->GetActiveCamera() : nullptr;
    const Transform* eye = camera != nullptr ? camera->GetTransform() : nullptr;
    if (eye == nullptr) return;
    const Input& input = *Input::Instance();
    // Both coordinates are compared exactly: a move along either axis ends the hold, and the line
    // goes back to the mouse ray.
    if (kept_ && input.GetMouseX() == keptMouseX_ && input.GetMouseY() == keptMouseY_) return;
    kept_ = false;
    Follow(input.GetMouseRayOrigin(), input.GetMouseRayDirection(), eye->position_.z);
}

void MenuSelector::KeepUntilPointerMoves() {
    if (!Input::Exists()) return;
    kept_ = true;
    keptMouseX_ = Input::Instance()->GetMouseX();
    keptMouseY_ = Input::Instance()->GetMouseY();
}

void MenuSelector::Follow(const Vector3& rayOrigin, const Vector3& rayDirection, float cameraZ) {
    if (body_ == nullptr) return;
    // Only the origin decides whether there is work: a new direction or camera depth with the same
    // origin leaves body and line as they are.
    if (rayOrigin.x == lastRayOrigin_.x && rayOrigin.y == lastRayOrigin_.y &&
        rayOrigin.z == lastRayOrigin_.z)
        return;
    body_->fixedZ_ = cameraZ;
    body_->SetPosition(rayOrigin);
    lastRayOrigin_ = rayOrigin;
    // The factor is negative so that an origin at negative z gives a positive reach: from z =
    // -1500 it is -1.2 * -1500 = 1800, which is 300 past the plane. The shape type is checked
    // first because the cast to Line is unchecked.
    if (body_->GetShapeType() == ShapeLine && body_->GetShape() != nullptr)
        static_cast<Line*>(body_->GetShape())->Aim(rayDirection, kReachBeyondPlane * rayOrigin.z);
}

}  // namespace Vantorin
