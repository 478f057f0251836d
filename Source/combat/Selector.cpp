#include "combat/Selector.h"

#include "combat/CombatRegistry.h"
#include "combat/Followable.h"
#include "core/Message.h"
#include "input/Controller.h"
#include "input/GameControl.h"
#include "input/Input.h"
#include "physics/Body.h"
#include "physics/CollisionMessage.h"
#include "physics/Shape.h"
#include "rendering/Model.h"

namespace Vantorin {

void Selector::HandleMessage(Message* message) {
    if (message == nullptr || message->type_ != MessageType::Collision) return;
    Controller* controller =
        CombatRegistry::Current() ? CombatRegistry::Current()->GetFirstPlayerController() : nullptr;
    if (controller == nullptr || !controller->IsTriggered(GameControl::Select)) return;
    const Handle<GameObject>& other = static_cast<CollisionMessage*>(message)->handles_[1];
    GameObject* object = other.Get();
    if (object != nullptr && object->GetComponent<Followable>() != nullptr) Select(other);
}

void Selector::Update() {
    // Without the input system the mouse never moves.
    if (!Input::Exists()) return Step(lastMouse_, 0.0f);
    const Input* input = Input::Instance();
    Step(input->GetMousePoint(), input->GetMouseRayOrigin().z);
}

void Selector::Step(const Vector3& mouse, float rayOriginZ) {
    // The clicks of a paused match are the pause menu's, not the world's.
    if (CombatRegistry::Current() && CombatRegistry::Current()->IsPaused()) return;
    Controller* controller =
        CombatRegistry::Current() ? CombatRegistry::Current()->GetFirstPlayerController() : nullptr;
    if (controller != nullptr && controller->IsTriggered(GameControl::Release)) ClearSelection();

    // A still mouse leaves the body where physics put it.
    if (mouse == lastMouse_) return;
    if (body_ == nullptr && owner_ != nullptr) body_ = owner_->GetComponent<Body>();
    Body* body = body_;
    if (body == nullptr) return;
    body->fixedZ_ = kCursorZ;
    // Drawn in front, it touches what lies under the pointer at any depth.
    body->contactsInPlane_ = true;
    body->SetPosition(mouse);
    lastMouse_ = mouse;
    if (Shape* shape = body->GetShape()) {
        const float size = CursorSize(rayOriginZ);
        shape->SetSize(0, size);
        shape->SetSize(1, size);
    }
}

float Selector::CursorSize(float rayOriginZ) {
    return 3.88f - 0.00222f * rayOriginZ;
}

void Selector::Select(Handle<GameObject> object) {
    Model::StopObjectGlow(selected_);
    selected_ = object;
    Model::StartObjectGlow(selected_);
}

void Selector::ClearSelection() {
    Model::StopObjectGlow(selected_);
    selected_ = Handle<GameObject>();
}

}  // namespace Vantorin
