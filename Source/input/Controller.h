#pragma once

#include <cstdint>
#include <unordered_map>

#include "core/Component.h"
#include "core/IntrusiveList.h"

namespace Vantorin {

class Gamepad;

// Maps a keyboard, a mouse and optionally one gamepad to 24 abstract controls,
// each holding a float. Game code binds physical inputs to controls and asks
// whether a control is pressed, was just triggered or was just released,
// never looking at keys or buttons itself. Every controller is listed by the
// input system, which hands it the window's key, button and wheel messages;
// the controller reads its gamepad itself in its update.
//
// Data file: "[MouseWheelSensitivity]" and one float.
class Controller : public Component, public IntrusiveList<Controller>::Node {
public:
    static constexpr const char* kTypeName = "Controller";
    // Named after their default bindings; the owner of a controller binds them.
    // Game code names a player's controls by what they do (GameControl, in
    // input/GameControl.h); these names serve the controller itself, the menu
    // selector and the debug controller.
    enum Control {
        PadA = 0,
        PadX = 1,
        PadB = 2,
        PadY = 3,
        Extra4 = 4,
        Extra5 = 5,
        Extra6 = 6,
        Extra7 = 7,
        Extra8 = 8,
        Start = 9,
        RightTrigger = 10,
        LeftTrigger = 11,
        LeftStickUp = 12,
        LeftStickDown = 13,
        LeftStickLeft = 14,
        LeftStickRight = 15,
        RightStickUp = 16,
        RightStickDown = 17,
        RightStickLeft = 18,
        RightStickRight = 19,
        DebugUp = 20,
        DebugDown = 21,
        DebugLeft = 22,
        DebugRight = 23,
        // An unbound input.
        None = 24
    };
    static constexpr int kControlCount = 24;

    // Which controllers accept changes: the game's, the debug controller, or
    // both. One value for the whole program.
    enum DebugInputMode : int32_t { GameOnly = 0, DebugOnly = 1, GameAndDebug = 2 };

    // Gamepad axis indices of BindGamepadAxis.
    enum Axis {
        AxisLeftTrigger = 0,
        AxisRightTrigger = 1,
        AxisLeftStickUp = 2,
        AxisLeftStickDown = 3,
        AxisLeftStickLeft = 4,
        AxisLeftStickRight = 5,
        AxisRightStickUp = 6,
        AxisRightStickDown = 7,
        AxisRightStickLeft = 8,
        AxisRightStickRight = 9
    };

    // The pad's own dead zones of the two sticks, and the trigger threshold.
    static constexpr int kLeftStickDeadZone = 7849;
    static constexpr int kRightStickDeadZone = 8689;
    static int triggerThreshold_;

    static int32_t debugInputMode_;

    Controller() = default;
    // Leaves the input system's list.
    ~Controller() override;

    void Serialize(Stream& stream) override;
    void Deserialize(Stream& stream) override;
    // Joins the back of the input system's list of controllers.
    void Initialize() override;
    // Key, mouse-button and wheel messages (types 0 to 2).
    void HandleMessage(Message* message) override;
    // Reads the bound gamepad into the controls.
    void Update() override;

    // The one place where input changes values. A control of None is
    // ignored, and so is every change the debug-input mode refuses this
    // controller.
    void SetControl(int control, float value);
    // Whether the debug-input mode lets changes reach this controller.
    bool AcceptsChanges() const;
    // Sets every control to 0, as if all it holds had been let go, whatever
    // the debug-input mode: for a controller the mode has just shut off, which
    // would never hear those releases.
    void ReleaseAll();
    bool IsPressed(int control, float threshold = 0.0f) const;
    // With threshold 0: true only in the first frame of a press.
    bool IsTriggered(int control, float threshold = 0.0f) const;
    // The control went from a positive value to 0 since the last frame step.
    bool IsReleased(int control) const;
    float GetValue(int control) const;

    // Binds to the bound gamepad (see gamepadIndex_): every controller on
    // the same gamepad shares its bindings. A pair the pad already holds is
    // not added again.
    void BindGamepadButton(int control, uint16_t mask);
    void BindGamepadAxis(int control, int axis);
    // The bound gamepad, or null after a report when there is none.
    Gamepad* GetGamepad() const;

    // Once per frame, by the input system: clears the released flags, then
    // works out which controls were triggered.
    void StepFrame();

    // The owner's bindings: key code -> control.
    std::unordered_map<uint8_t, int> keyBindings_;
    // Left, then right mouse button.
    int mouseButtonControls_[2] = {None, None};
    int wheelUpControl_ = None;
    int wheelDownControl_ = None;
    float wheelSensitivity_ = 1.5f;
    // Index into the input system's gamepads, -1 for none.
    int32_t gamepadIndex_ = -1;

private:
    Gamepad* FindGamepad() const;
    void Store(int control, float value);

    float values_[kControlCount] = {};
    // The value in the first frame a control is non-zero, -0.1 in every
    // further frame it stays non-zero, 0 while it is zero.
    float triggered_[kControlCount] = {};
    bool released_[kControlCount] = {};
};

}  // namespace Vantorin
