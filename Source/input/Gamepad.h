#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "core/Memory.h"
#include "platform/GamepadPorts.h"

namespace Vantorin {

// What the input system knows of one gamepad port: the controllers' bindings
// to it, whether it answered at the last poll, its last reading and its
// vibration. Bindings live here, not in the controllers, so every controller
// bound to the same pad shares them.
class Gamepad : public MemoryObject {
public:
    // Control -> button mask, and control -> axis index; kept in the order
    // they were bound, and one control may have several.
    using BindingPair = std::pair<int, int>;

    explicit Gamepad(int port) : port_(port) {}

    // Reads the port into a freshly zeroed state; returns whether a pad answered.
    bool Poll();
    // Starts both motors for `seconds`; the controller's update stops them
    // when the time has run out.
    void Vibrate(uint16_t leftSpeed, uint16_t rightSpeed, float seconds);
    // Stops both motors at once.
    void StopVibration();

    std::vector<BindingPair> buttonBindings_;
    std::vector<BindingPair> axisBindings_;
    int32_t port_;
    bool connected_ = false;
    bool vibrating_ = false;
    float vibrationTimeLeft_ = 0.0f;
    GamepadState state_;
    GamepadVibration vibration_;
};

}  // namespace Vantorin
