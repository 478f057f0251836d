#pragma once

#include <cstdint>
#include <functional>

#include "core/Handle.h"
#include "core/State.h"
#include "core/Vector3.h"

namespace Vantorin {

class Body;
class GameObject;
class Message;
class PauseMenu;
class Text;
class Transform;

namespace PauseMenuState {

// Base of the pause menu's screens: what each of them does the same way.
// A screen is a state of the menu object's machine; the menu object's body
// is the pointer, so a collision message's other object is what the pointer
// touches. Screens make their objects uninitialized or initialized, not as
// level objects, and destroy them again on leaving. Their pictures and
// texts are drawn over every picture and text of the level, screen-space
// ones (the title logo, the fade-in's black cover) included.
class Base : public State {
public:
    // The layer of the screens' sprites and texts (Sprite::layer_).
    static constexpr int32_t kMenuLayer = 1;

protected:
    // The pause menu, or null.
    static PauseMenu* Menu();
    // The active camera's position, or the origin without one.
    static Vector3 CameraPosition();
    // Makes the object file, placed where its file puts it, its sprite and
    // text on the menu's layer.
    static Handle<GameObject> Create(const char* file, bool initialize = true);
    // Moves the object by `by`.
    static void Move(const Handle<GameObject>& object, const Vector3& by);
    // Moves the object by `by` and then by the camera's x and y.
    static void MoveBeside(const Handle<GameObject>& object, const Vector3& by,
                           const Vector3& camera);
    static Transform* TransformOf(const Handle<GameObject>& object);
    static Text* TextOf(const Handle<GameObject>& object);
    // Queues the object's destruction and forgets it.
    static void Destroy(Handle<GameObject>& object);
    // The object the pointer touches in a collision message; null for any
    // other message.
    static const GameObject* Touched(const Message* message);
    // Which of `count` handles names the object: -1 for none.
    static int IndexOf(const Handle<GameObject>* objects, int count, const GameObject* object);
    // Plays the sound as the pause screens do (see PauseMenu::PlaySound).
    static void PlaySound(const char* name);
    // The owner's (the pointer's) body.
    Body* PointerBody() const;
    // An edge of the owner's machine to `target` while `flag` is set.
    void AddEdgeWhile(const bool& flag, int target);
};

}  // namespace PauseMenuState
}  // namespace Vantorin
