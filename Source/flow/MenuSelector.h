#pragma once

#include "core/Component.h"
#include "core/Vector3.h"

namespace Vantorin {

class Body;
class Controller;
class StateMachine;

// The main menu's pointer: a component of the selector object
// ("Objects/MenuSelector.kvd", which also carries a Body whose shape is a
// line, a Controller and a StateMachine). It binds the menu's keys (Enter
// and the left button to control 0, Backspace to 1, the arrows to 12 to 15),
// fills the machine with the menu's states (MenuState::MainMenu, current,
// then its credits and quit states) and keeps the line on the mouse ray: the
// items it touches get the collision messages that pick them.
//
// No data-file values.
class MenuSelector : public Component {
public:
    static constexpr const char* kTypeName = "MenuSelector";

    void Serialize(Stream&) override {}
    void Deserialize(Stream&) override {}
    void Initialize() override;
    // Follows the input system's mouse ray, seen from the active camera,
    // unless the keys chose an item and the pointer has not moved since.
    void Update() override;

    // The keys put the line on an item: it stays there until the pointer
    // moves. (The ray's origin also moves with the camera, which the
    // developer arrow keys shift while the same arrows choose items.)
    void KeepUntilPointerMoves();

    // When the ray's origin moved since the last call: the body goes to the
    // origin at the camera's depth and its line points along the ray, long
    // enough to end a fifth of the way beyond the plane z = 0, where the
    // items lie.
    void Follow(const Vector3& rayOrigin, const Vector3& rayDirection, float cameraZ);

    Body* body_ = nullptr;
    Controller* controller_ = nullptr;
    StateMachine* stateMachine_ = nullptr;
    Vector3 lastRayOrigin_;
    // Where the pointer was when the keys chose, while the choice holds.
    bool kept_ = false;
    float keptMouseX_ = 0.0f;
    float keptMouseY_ = 0.0f;
};

}  // namespace Vantorin
