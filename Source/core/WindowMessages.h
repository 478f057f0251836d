#pragma once

#include <cstdint>

#include "core/Message.h"

namespace Vantorin {

// The input messages the window system broadcasts through the core.

// Type 0: a key went down (again, while held: the auto-repeat) or up.
class VirtualKey : public Message {
public:
    VirtualKey(uint8_t key, bool down)
        : Message(MessageType::VirtualKey), key_(key), down_(down ? 1 : 0) {}

    uint8_t key_;   // key code (core/KeyCodes.h)
    uint8_t down_;  // 1 down, 0 up
};

// Type 1: a mouse button went down, up, or down as the second click of a
// double click.
class MouseButton : public Message {
public:
    enum Button { Left = 0, Right = 1 };
    enum State : uint16_t { Released = 0, Pressed = 1, DoubleClick = 257 };

    MouseButton(int32_t button, uint16_t state)
        : Message(MessageType::MouseButton), button_(button), state_(state) {}

    int32_t button_;
    uint16_t state_;
};

// Type 2: the wheel turned by `delta_` (120 per notch, positive away from
// the user); 0 when it stopped turning.
class MouseWheel : public Message {
public:
    static constexpr int32_t kNotch = 120;

    explicit MouseWheel(int32_t delta) : Message(MessageType::MouseWheel), delta_(delta) {}

    int32_t delta_;
};

// Type 3: the pointer moved to x, y in window pixels.
class MouseMove : public Message {
public:
    MouseMove(float x, float y) : Message(MessageType::MouseMove), x_(x), y_(y) {}

    float x_;
    float y_;
};

}  // namespace Vantorin
