/*
 * Turns key, mouse and wheel messages and a polled gamepad into an array of control values, and
 * derives press and release edges from it. HandleMessage and Update both write through SetControl,
 * which filters by range and debug-input mode before Store records the value and notes a release.
 * StepFrame then compares the values with the previous step's triggers, so a press shows in
 * IsTriggered only after the next step, while a release shows from the moment it is stored until
 * that step clears it.
 */
#include "input/Controller.h"

#include <algorithm>
#include <vector>

#include "core/Core.h"
#include "core/Stream.h"
#include "core/WindowMessages.h"
#include "input/Gamepad.h"
#include "input/Input.h"

namespace Vantorin {

// Compared with a strict greater-than against the raw reading, so at 0 the lightest trigger pull
// counts.
int Controller::triggerThreshold_ = 0;
int32_t Controller::debugInputMode_ = Controller::GameAndDebug;

namespace {

bool IsControl(int control) {
    return control >= 0 && control < Controller::kControlCount;
}

// A stick reading beyond the dead zone, scaled to 0..1; 0 inside it.
float StickValue(int reading, int deadZone) {
    // The range is not stretched to start at the dead zone's edge: with a dead zone of 7849 a
    // reading of 7849 gives 0, and 7850 gives about 0.24.
    return reading > deadZone ? static_cast<float>(reading) / 32767.0f : 0.0f;
}

// Each stick axis serves two opposite directions. The reading is negated for down and left, so a
// deflection is positive for one direction and falls inside the dead zone for the other.
float AxisValue(const GamepadState& state, int axis) {
    const int lx = state.thumbLX, ly = state.thumbLY;
    const int rx = state.thumbRX, ry = state.thumbRY;
    const int left = Controller::kLeftStickDeadZone;
    const int right = Controller::kRightStickDeadZone;
    switch (axis) {
        case Controller::AxisLeftTrigger:
            return state.leftTrigger > Controller::triggerThreshold_ ? state.leftTrigger / 255.0f
                                                                     : 0.0f;
        case Controller::AxisRightTrigger:
            return state.rightTrigger > Controller::triggerThreshold_ ? state.rightTrigger / 255.0f
                                                                      : 0.0f;
        case Controller::AxisLeftStickUp:
            return StickValue(ly, left);
        case Controller::AxisLeftStickDown:
            return StickValue(-ly, left);
        case Controller::AxisLeftStickLeft:
            return StickValue(-lx, left);
        case Controller::AxisLeftStickRight:
            return StickValue(lx, left);
        case Controller::AxisRightStickUp:
            return StickValue(ry, right);
        case Controller::AxisRightStickDown:
            return StickValue(-ry, right);
        case Controller::AxisRightStickLeft:
            return StickValue(-rx, right);
        case Controller::AxisRightStickRight:
            return StickValue(rx, right);
        default:
            return 0.0f;
    }
}

// Merges the values of several bindings on one control: the largest wins.
class Merge {
public:
    void Add(int control, float value) {
        if (!IsControl(control)) return;
        if (!met_[control] || value > values_[control]) values_[control] = value;
        met_[control] = true;
    }
    // Controls without a binding on this pad are not written, so values that came from keys or the
    // mouse stay.
    void Apply(Controller& controller) const {
        for (int c = 0; c < Controller::kControlCount; ++c)
            if (met_[c]) controller.SetControl(c, values_[c]);
    }

private:
    float values_[Controller::kControlCount] = {};
    // Marks a control as bound even when its value is 0; without it a pad button let go would
    // never write the 0 that releases the control.
    bool met_[Controller::kControlCount] = {};
};

// A pad's record outlives the controllers bound to it, and every level's
// players bind the same pairs again. A second copy of a pair would read the
// same value as the first, so it is left out rather than piled up.
void AddBinding(std::vector<Gamepad::BindingPair>& bindings, int control, int input) {
    const Gamepad::BindingPair binding(control, input);
    if (std::find(bindings.begin(), bindings.end(), binding) == bindings.end())
        bindings.push_back(binding);
}

}  // namespace

// The list is found through the node itself; a controller that never joined one has nothing to
// leave.
Controller::~Controller() {
    if (IntrusiveList<Controller>* list = static_cast<IntrusiveList<Controller>*>(GetList()))
        list->Remove(this);
}

void Controller::Serialize(Stream& stream) {
    // The tag has to match the one Deserialize passes, or saved files no longer read back.
    stream.Write("[MouseWheelSensitivity]").Write(wheelSensitivity_).Write("\n");
}

void Controller::Deserialize(Stream& stream) {
    stream.ReadChecked(wheelSensitivity_, "[MouseWheelSensitivity]");
}

void Controller::Initialize() {
    // An object file may name a controller where no input system runs (a
    // tool, a test): it is then driven by nothing.
    if (Input::Exists()) Input::Instance()->AddController(this);
}

void Controller::HandleMessage(Message* message) {
    switch (message->type_) {
        case MessageType::VirtualKey: {
            const VirtualKey* key = static_cast<const VirtualKey*>(message);
            auto binding = keyBindings_.find(key->key_);
            if (binding != keyBindings_.end())
                SetControl(binding->second, key->down_ ? 1.0f : 0.0f);
            break;
        }
        case MessageType::MouseButton: {
            const MouseButton* button = static_cast<const MouseButton*>(message);
            // The number indexes a two-element array, so other buttons are dropped here.
            if (button->button_ < 0 || button->button_ > 1) break;
            const int control = mouseButtonControls_[button->button_];
            if (control == None) break;
            float value = 0.0f;
            // The bits above the low byte are tested first: 0x0101 gives 2, 0x0001 gives 1 and 0
            // releases. Both non-zero values count as pressed by default; a threshold of 1 singles
            // out the 2.
            if (button->state_ >> 8)
                value = 2.0f;
            else if (button->state_ & 0xFF)
                value = 1.0f;
            SetControl(control, value);
            break;
        }
        case MessageType::MouseWheel: {
            const int32_t delta = static_cast<const MouseWheel*>(message)->delta_;
            // One notch (120) gives the sensitivity.
            const float notch = 120.0f / wheelSensitivity_;
            // With the default sensitivity of 1.5 a notch is 80, so a delta of 120 stores 1.5 and
            // 240 stores 3. The value stays until a message with delta 0 arrives.
            if (delta > 0 && wheelUpControl_ != None) {
                SetControl(wheelUpControl_, static_cast<float>(delta) / notch);
            } else if (delta < 0 && wheelDownControl_ != None) {
                SetControl(wheelDownControl_, static_cast<float>(-delta) / notch);
            } else if (delta == 0) {
                // The wheel stopped.
                if (wheelUpControl_ != None) SetControl(wheelUpControl_, 0.0f);
                if (wheelDownControl_ != None) SetControl(wheelDownControl_, 0.0f);
            }
            break;
        }
        default:
            break;
    }
}

void Controller::Update() {
    Gamepad* pad = FindGamepad();
    if (pad == nullptr) return;

    Merge buttons;
    // The value is the masked bits themselves, so a held button with mask 0x1000 stores 4096, not
    // 1.
    for (const Gamepad::BindingPair& binding : pad->buttonBindings_)
        buttons.Add(binding.first, static_cast<float>(pad->state_.buttons & binding.second));
    buttons.Apply(*this);

    Merge axes;
    for (const Gamepad::BindingPair& binding : pad->axisBindings_)
        axes.Add(binding.first, AxisValue(pad->state_, binding.second));
    axes.Apply(*this);

    if (pad->vibrating_) {
        // Counted in the core's frame time, so a frame with a dt of 0 does not shorten the
        // vibration.
        pad->vibrationTimeLeft_ -= Core::Instance()->GetDt();
        if (pad->vibrationTimeLeft_ <= 0.0f) pad->StopVibration();
    }
}

bool Controller::AcceptsChanges() const {
    // Without an input system no controller counts as the debug one, so DebugOnly then refuses
    // them all.
    const bool isDebug = Input::Exists() && &Input::Instance()->GetDebugController() == this;
    if (debugInputMode_ == GameOnly) return !isDebug;
    if (debugInputMode_ == DebugOnly) return isDebug;
    return true;
}

void Controller::SetControl(int control, float value) {
    if (!IsControl(control)) return;
    if (!AcceptsChanges()) return;
    Store(control, value);
}

// Calls Store directly because SetControl would refuse a controller the mode has shut off.
// Controls already at 0 are skipped: storing 0 again would clear a release noted earlier in the
// frame.
void Controller::ReleaseAll() {
    for (int c = 0; c < kControlCount; ++c)
        if (values_[c] != 0.0f) Store(c, 0.0f);
}

void Controller::Store(int control, float value) {
    // Must come before the new value is written, since it compares against the old one.
    released_[control] = values_[control] > 0.0f && value == 0.0f;
    values_[control] = value;
}

bool Controller::IsPressed(int control, float threshold) const {
    // The range check comes first because None is 24, one past the end of the arrays.
    return IsControl(control) && values_[control] > threshold;
}

// The threshold is tested against the first frame's value only: a press that starts at 0.3 and
// later rises to 1 never passes a threshold of 0.5.
bool Controller::IsTriggered(int control, float threshold) const {
    return IsControl(control) && triggered_[control] > threshold;
}

bool Controller::IsReleased(int control) const {
    return IsControl(control) && released_[control];
}

float Controller::GetValue(int control) const {
    return IsControl(control) ? values_[control] : 0.0f;
}

// gamepadIndex_ has to be set before this call; without a pad the binding is dropped after the
// report.
void Controller::BindGamepadButton(int control, uint16_t mask) {
    if (Gamepad* pad = GetGamepad()) AddBinding(pad->buttonBindings_, control, mask);
}

void Controller::BindGamepadAxis(int control, int axis) {
    if (Gamepad* pad = GetGamepad()) AddBinding(pad->axisBindings_, control, axis);
}

// The quiet lookup, for Update, where having no pad is normal; GetGamepad adds the report for
// callers that need one.
Gamepad* Controller::FindGamepad() const {
    if (gamepadIndex_ < 0 || !Input::Exists()) return nullptr;
    const std::vector<Gamepad*>& pads = Input::Instance()->GetGamepads();
    if (static_cast<size_t>(gamepadIndex_) >= pads.size()) return nullptr;
    return pads[gamepadIndex_];
}

Gamepad* Controller::GetGamepad() const {
    Gamepad* pad = FindGamepad();
    // The condition names the failure: the report comes when it is true, the reverse of the
    // standard assert.
    VANTORIN_ASSERT(AssertError, pad == nullptr, "Controller not bound to a gamepad.");
    return pad;
}

// Values of 0, 1, 1, 0 over four steps give triggers of 0, 1, -0.1, 0. The -0.1 is non-zero, so a
// held control is not taken for a new press, and negative, so it fails the default threshold.
void Controller::StepFrame() {
    for (int c = 0; c < kControlCount; ++c) {
        released_[c] = false;
        if (values_[c] == 0.0f)
            triggered_[c] = 0.0f;
        else
            triggered_[c] = triggered_[c] == 0.0f ? values_[c] : -0.1f;
    }
}

}  // namespace Vantorin
