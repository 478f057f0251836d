#pragma once

#include "core/Component.h"
#include "core/GameObject.h"
#include "core/Handle.h"
#include "core/Vector3.h"

namespace Vantorin {

class Body;

// The cursor: moves its object's body under the mouse and keeps the object
// last clicked. A left click (the first player's GameControl::Select) while
// the cursor touches an object with a Followable selects that object and
// makes its model glow; a right click (GameControl::Release) clears the
// selection. Other components react to the cursor by finding a Selector on
// the other object of a collision.
//
// Without a registered player clicks are ignored. While the game is paused
// the cursor neither follows the mouse nor takes a right click. No data-file
// values.
class Selector : public Component {
public:
    static constexpr const char* kTypeName = "Selector";

    void Serialize(Stream&) override {}
    void Deserialize(Stream&) override {}
    void Initialize() override {}
    // A collision with a followable object while the select control goes down.
    void HandleMessage(Message* message) override;
    // Step with the input system's mouse.
    void Update() override;
    // One frame with the mouse at `mouse` on the game plane, its ray starting
    // at z `rayOriginZ`: unless the game is paused, a right click clears the
    // selection, then the body is placed under a mouse that moved.
    void Step(const Vector3& mouse, float rayOriginZ);

    // Stops the glow of the object selected so far and makes `object` the
    // selection, glowing until it is cleared or replaced.
    void Select(Handle<GameObject> object);
    void ClearSelection();

    // The cursor's size on the plane for a mouse ray starting at z: it grows
    // as the camera moves away.
    static float CursorSize(float rayOriginZ);
    // The depth the cursor's body is held at.
    static constexpr float kCursorZ = -70.0f;

    Handle<GameObject> selected_;
    Vector3 lastMouse_;

private:
    // The cursor's body, found at the first step that has one; it lives as
    // long as the object, and so as long as this component.
    Body* body_ = nullptr;
};

}  // namespace Vantorin
