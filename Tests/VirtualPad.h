#pragma once

#include <SDL.h>

#include <cstdint>

// A gamepad for tests: one of the platform's virtual joysticks, which the
// game-controller service treats like a real pad. Plugged in on construction
// and unplugged on destruction; Plug and Unplug simulate hot-plugging.
// Values set here reach the engine at the next GamepadPorts::Update.
class VirtualPad {
public:
    // A pad with the standard layout, or, when `mapped` is false, a plain
    // two-axis stick for which the service knows no mapping.
    explicit VirtualPad(bool mapped = true) : mapped_(mapped) {
        SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
        Plug();
    }
    ~VirtualPad() {
        Unplug();
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    void Plug() {
        if (joystick_ != nullptr) return;
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        if (mapped_) {
            desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
            desc.naxes = SDL_CONTROLLER_AXIS_MAX;
            desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
            desc.name = "Vantorin Test Pad";
        } else {
            desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
            desc.naxes = 2;
            desc.nbuttons = 4;
            desc.vendor_id = 0x1234;
            desc.product_id = 0x5678;
            desc.name = "Odd Stick";
        }
        desc.userdata = this;
        desc.Rumble = &VirtualPad::OnRumble;
        int index = SDL_JoystickAttachVirtualEx(&desc);
        if (index < 0) return;
        joystick_ = SDL_JoystickOpen(index);
        // A virtual trigger's axis spans the full range: at rest it is at its
        // minimum, as a real released trigger reads.
        if (mapped_) {
            SetTrigger(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0);
            SetTrigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
        }
        // The first update after plugging takes the resting values as the
        // device's initial ones; later values then read as movements.
        SDL_JoystickUpdate();
    }

    void Unplug() {
        if (joystick_ == nullptr) return;
        SDL_JoystickID id = SDL_JoystickInstanceID(joystick_);
        SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (SDL_JoystickGetDeviceInstanceID(i) == id) {
                SDL_JoystickDetachVirtual(i);
                break;
            }
        }
    }

    bool IsPlugged() const { return joystick_ != nullptr; }

    void SetButton(SDL_GameControllerButton button, bool down) {
        SDL_JoystickSetVirtualButton(joystick_, button, down ? 1 : 0);
    }
    // A stick as the platform reports it: -32768..32767, down positive.
    void SetAxis(SDL_GameControllerAxis axis, int16_t value) {
        SDL_JoystickSetVirtualAxis(joystick_, axis, value);
    }
    // A trigger as the platform reports it: 0 (released) to 32767.
    void SetTrigger(SDL_GameControllerAxis axis, int value) {
        SDL_JoystickSetVirtualAxis(joystick_, axis,
                                   static_cast<Sint16>(value * 65535 / 32767 - 32768));
    }

    int rumbleCalls_ = 0;
    uint16_t lowMotor_ = 0;
    uint16_t highMotor_ = 0;

private:
    static int OnRumble(void* userdata, Uint16 low, Uint16 high) {
        VirtualPad* pad = static_cast<VirtualPad*>(userdata);
        ++pad->rumbleCalls_;
        pad->lowMotor_ = low;
        pad->highMotor_ = high;
        return 0;
    }

    bool mapped_;
    SDL_Joystick* joystick_ = nullptr;
};
