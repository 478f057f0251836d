/*
 * Gathers the small steps the pause screens share, so that a screen can make, place, recognise and
 * drop its objects without testing each pointer itself. Objects come from Create already on the
 * menu's layer, are shifted by Move or MoveBeside, and go through Destroy, which also empties the
 * handle. A collision message passes through Touched and then IndexOf to become the number of the
 * item under the pointer. A missing singleton, object or component yields null, -1, the origin or
 * no action.
 */
#include "flow/PauseMenuState/Base.h"

#include "core/Connector.h"
#include "core/Edge.h"
#include "core/Factory.h"
#include "core/GameObject.h"
#include "core/Message.h"
#include "core/StateMachine.h"
#include "core/Transform.h"
#include "flow/PauseMenu.h"
#include "physics/Body.h"
#include "physics/CollisionMessage.h"
#include "rendering/Camera.h"
#include "rendering/Graphics.h"
#include "rendering/Sprite.h"
#include "rendering/Text.h"

namespace Vantorin::PauseMenuState {

PauseMenu* Base::Menu() {
    return PauseMenu::Exists() ? PauseMenu::Instance() : nullptr;
}

Vector3 Base::CameraPosition() {
    const Camera* camera = Graphics::Exists() ? Graphics::Instance()->GetActiveCamera() : nullptr;
    const Transform* eye = camera != nullptr ? camera->GetTransform() : nullptr;
    return eye != nullptr ? eye->position_ : Vector3();
}

namespace {

// The object's sprite and text onto the menu's layer, and those of the
// objects it owns (a page's text).
void OntoMenuLayer(GameObject* object) {
    // Ends the recursion when an owned object has gone, and covers a failed creation in Create.
    if (object == nullptr) return;
    if (Sprite* sprite = object->GetComponent<Sprite>()) sprite->layer_ = Base::kMenuLayer;
    if (Text* text = object->GetComponent<Text>()) text->layer_ = Base::kMenuLayer;
    if (const Connector* connector = object->GetComponent<Connector>())
        for (const Connector::Connection& owned : connector->GetOwned())
            OntoMenuLayer(owned.object_.Get());
}

}  // namespace

Handle<GameObject> Base::Create(const char* file, bool initialize) {
    if (!Factory::Exists()) return Handle<GameObject>();
    Handle<GameObject> object = Factory::Instance()->CreateObject(file, initialize, false);
    OntoMenuLayer(object.Get());
    return object;
}

void Base::Move(const Handle<GameObject>& object, const Vector3& by) {
    // The shift adds to the current position, so a second call moves the object again.
    if (Transform* transform = TransformOf(object)) transform->position_ += by;
}

void Base::MoveBeside(const Handle<GameObject>& object, const Vector3& by, const Vector3& camera) {
    Move(object, by);
    // Depth takes nothing from the camera: with the camera at (100, 50, -1200), an object at the
    // origin moved by (-75, -45, 0) ends at (25, 5, 0).
    Move(object, Vector3(camera.x, camera.y, 0.0f));
}

Transform* Base::TransformOf(const Handle<GameObject>& object) {
    return ComponentOf<Transform>(object.Get());
}

Text* Base::TextOf(const Handle<GameObject>& object) {
    return ComponentOf<Text>(object.Get());
}

void Base::Destroy(Handle<GameObject>& object) {
    if (GameObject* live = object.Get()) live->Destroy();
    // Cleared even if the object was already gone, so calling this twice is harmless.
    object = Handle<GameObject>();
}

const GameObject* Base::Touched(const Message* message) {
    // The type must be tested before the cast, since only a collision message has handles_.
    if (message == nullptr || message->type_ != MessageType::Collision) return nullptr;
    return static_cast<const CollisionMessage*>(message)->handles_[1].Get();
}

// Compares ids and returns the first match, so the caller's array order gives the result its
// meaning.
int Base::IndexOf(const Handle<GameObject>* objects, int count, const GameObject* object) {
    if (object == nullptr) return -1;
    for (int i = 0; i < count; ++i)
        if (objects[i].GetId() == object->GetId()) return i;
    return -1;
}

void Base::PlaySound(const char* name) {
    if (PauseMenu* menu = Menu()) menu->PlaySound(name);
}

Body* Base::PointerBody() const {
    return ComponentOf<Body>(owner_.Get());
}

void Base::AddEdgeWhile(const bool& flag, int target) {
    StateMachine* machine = ComponentOf<StateMachine>(owner_.Get());
    if (machine == nullptr) return;
    // The edge keeps the flag's address and reads it at every test, so the flag must live as long
    // as the edge; a screen passes its own member.
    const bool* watched = &flag;
    AddEdge(Edge::Create(
        machine, [watched] { return *watched; }, target));
}

}  // namespace Vantorin::PauseMenuState
