#pragma once

#include "core/Handle.h"
#include "core/Singleton.h"
#include "core/Vector3.h"
#include "flow/BaseLevel.h"

namespace Vantorin {

class GameObject;

// The main menu, "MainMenu": the state a won match changes to. Initialize
// loads "Levels/MainMenu/GameObjects.kvd" (its camera and backdrop), makes
// the menu selector ("Objects/MenuSelector.kvd", whose machine shows the
// items: see MenuState::MainMenu) and the cursor ("Objects/Mouse.kvd",
// drawn only as the graphics system's overlay, so over everything), and
// starts the menu's music, "MajesticSpace", which the "Start" fade lowers.
// Update keeps the cursor 0.1 below the pointer in clip space and shifts its
// colour. Free stops the music and the effects, ends the level, clears every
// event and takes the overlay back. Load and Unload have nothing to do.
class MainMenu : public Singleton<MainMenu>, public BaseLevel {
public:
    // The cursor sits this far below the pointer, in clip-space units.
    static constexpr float kCursorDrop = 0.1f;

    MainMenu() : BaseLevel("MainMenu") {}

    void Load() override {}
    void Initialize() override;
    void Update() override;
    void Free() override;
    void Unload() override {}

    // The cursor's place in clip space for the pointer at (x, y) of a back
    // buffer of width x height pixels.
    static Vector3 CursorPosition(float x, float y, float width, float height);
    // Puts a cursor object at the mouse and pulses its colour; the menus and
    // the network testing screen share it.
    static void StepCursor(GameObject* cursor);

    const Handle<GameObject>& GetMouse() const { return mouse_; }

private:
    Handle<GameObject> mouse_;
};

}  // namespace Vantorin
