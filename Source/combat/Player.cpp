#include "combat/Player.h"

#include <vector>

#include "combat/CombatRegistry.h"
#include "core/GameObject.h"
#include "core/KeyCodes.h"
#include "core/Stream.h"
#include "input/Controller.h"
#include "input/Gamepad.h"
#include "input/Input.h"
#include "platform/GamepadPorts.h"

namespace Vantorin {

namespace {

// The pad on the port when one answers now, else null.
Gamepad* ConnectedPad(int32_t port) {
    if (port < 0 || !Input::Exists()) return nullptr;
    const std::vector<Gamepad*>& pads = Input::Instance()->GetGamepads();
    if (static_cast<size_t>(port) >= pads.size() || pads[port] == nullptr) return nullptr;
    return pads[port]->Poll() ? pads[port] : nullptr;
}

}  // namespace

Player::~Player() {
    if (CombatRegistry* combat = combat_.Get()) combat->RemovePlayer(this);
}

void Player::Serialize(Stream& stream) {
    stream.Write("[MoveForce]").Write(moveForce_).Write("\n");
    stream.Write("[ZoomForce]").Write(zoomForce_).Write("\n");
}

void Player::Deserialize(Stream& stream) {
    stream.Read(moveForce_).Read(zoomForce_);
}

void Player::Initialize() {
    CombatRegistry* registry = CombatRegistry::Current();
    playerIndex_ = registry ? static_cast<int32_t>(registry->GetPlayers().size()) : 0;
    gamepadPort_ = playerIndex_ - 1;
    controller_ = owner_ ? owner_->GetComponent<Controller>() : nullptr;

    if (controller_) {
        if (ConnectedPad(gamepadPort_)) {
            BindGamepad();
        } else if (gamepadPort_ == -1) {
            BindKeyboardAndMouse();
        }
        // A later player without a pad gets no bindings.
    }

    if (registry) {
        registry->AddPlayer(this);
        combat_.Join(registry);
    }
}

void Player::BindGamepad() {
    controller_->gamepadIndex_ = gamepadPort_;
    controller_->BindGamepadButton(Controller::PadA, GamepadButton::A);
    controller_->BindGamepadButton(Controller::PadX, GamepadButton::X);
    controller_->BindGamepadButton(Controller::PadB, GamepadButton::B);
    controller_->BindGamepadButton(Controller::PadY, GamepadButton::Y);
    controller_->BindGamepadButton(Controller::Start, GamepadButton::Start);
    struct AxisBinding {
        int control;
        int axis;
    };
    const AxisBinding axes[] = {
        {Controller::LeftStickUp, Controller::AxisLeftStickUp},
        {Controller::LeftStickLeft, Controller::AxisLeftStickLeft},
        {Controller::LeftStickDown, Controller::AxisLeftStickDown},
        {Controller::LeftStickRight, Controller::AxisLeftStickRight},
        {Controller::RightStickUp, Controller::AxisRightStickUp},
        {Controller::RightStickLeft, Controller::AxisRightStickLeft},
        {Controller::RightStickDown, Controller::AxisRightStickDown},
        {Controller::RightStickRight, Controller::AxisRightStickRight},
        {Controller::LeftTrigger, Controller::AxisLeftTrigger},
        {Controller::RightTrigger, Controller::AxisRightTrigger},
    };
    for (const AxisBinding& binding : axes)
        controller_->BindGamepadAxis(binding.control, binding.axis);
}

void Player::BindKeyboardAndMouse() {
    std::unordered_map<uint8_t, int>& keys = controller_->keyBindings_;
    keys[KeyCode::Space] = Controller::PadA;
    keys[KeyCode::Letter('F')] = Controller::PadX;
    keys[KeyCode::Tab] = Controller::PadB;
    keys[KeyCode::Digit(3)] = Controller::PadB;
    keys[KeyCode::Digit(4)] = Controller::PadY;
    keys[KeyCode::Escape] = Controller::Start;
    keys[KeyCode::Letter('W')] = Controller::LeftStickUp;
    keys[KeyCode::Letter('S')] = Controller::LeftStickDown;
    keys[KeyCode::Letter('A')] = Controller::LeftStickLeft;
    keys[KeyCode::Letter('D')] = Controller::LeftStickRight;
    keys[KeyCode::Up] = Controller::RightStickUp;
    keys[KeyCode::Down] = Controller::RightStickDown;
    controller_->mouseButtonControls_[0] = Controller::RightTrigger;
    controller_->mouseButtonControls_[1] = Controller::LeftTrigger;
    controller_->wheelUpControl_ = Controller::RightStickUp;
    controller_->wheelDownControl_ = Controller::RightStickDown;
}

}  // namespace Vantorin
