/*
 * Passes one port's readings and motor speeds between the record and GamepadPorts; the vibration
 * time is only stored here, not counted down.
 */
#include "input/Gamepad.h"

namespace Vantorin {

bool Gamepad::Poll() {
    state_ = GamepadState();
    connected_ = GamepadPorts::GetState(port_, &state_);
    return connected_;
}

void Gamepad::Vibrate(uint16_t leftSpeed, uint16_t rightSpeed, float seconds) {
    vibration_.leftMotorSpeed = leftSpeed;
    vibration_.rightMotorSpeed = rightSpeed;
    vibrating_ = true;
    // Replaces the time left from an earlier call; it does not add to it.
    vibrationTimeLeft_ = seconds;
    GamepadPorts::SetState(port_, vibration_);
}

void Gamepad::StopVibration() {
    vibrating_ = false;
    vibrationTimeLeft_ = 0.0f;
    vibration_ = GamepadVibration();
    GamepadPorts::SetState(port_, vibration_);
}

}  // namespace Vantorin
