#pragma once

#include <cstdint>
#include <string>

namespace Vantorin {

// Bits of GamepadState::buttons. Bindings in code and data use these values,
// so they never change.
namespace GamepadButton {
constexpr uint16_t DpadUp = 0x0001;
constexpr uint16_t DpadDown = 0x0002;
constexpr uint16_t DpadLeft = 0x0004;
constexpr uint16_t DpadRight = 0x0008;
constexpr uint16_t Start = 0x0010;
constexpr uint16_t Back = 0x0020;
constexpr uint16_t LeftThumb = 0x0040;
constexpr uint16_t RightThumb = 0x0080;
constexpr uint16_t LeftShoulder = 0x0100;
constexpr uint16_t RightShoulder = 0x0200;
constexpr uint16_t A = 0x1000;
constexpr uint16_t B = 0x2000;
constexpr uint16_t X = 0x4000;
constexpr uint16_t Y = 0x8000;
}  // namespace GamepadButton

// One reading of a pad.
struct GamepadState {
    // Changes whenever any value below changed since the previous reading.
    uint32_t packetNumber = 0;
    uint16_t buttons = 0;
    // 0 (released) to 255 (fully pressed).
    uint8_t leftTrigger = 0;
    uint8_t rightTrigger = 0;
    // -32767 to 32767; right and up are positive.
    int16_t thumbLX = 0;
    int16_t thumbLY = 0;
    int16_t thumbRX = 0;
    int16_t thumbRY = 0;
};

// Speeds of the two rumble motors: left is the low-frequency one.
struct GamepadVibration {
    uint16_t leftMotorSpeed = 0;
    uint16_t rightMotorSpeed = 0;
};

// The four gamepad ports 0 to 3 over the platform's game controllers. A pad
// keeps its port while it stays plugged in; a new pad takes the lowest free
// port, so the pads of other players never move when one is unplugged.
class GamepadPorts {
public:
    static constexpr int kPortCount = 4;
    // The name of the optional user mapping file in the per-user folder.
    static constexpr const char* kMappingFileName = "gamecontrollerdb.txt";

    // Starts the game-controller service and loads the built-in mappings and,
    // when it exists, the user mapping file (empty: none), then logs how many
    // were loaded and from where. Calls nest; each needs a Close. False when
    // the service could not start: every port then reads as not connected.
    static bool Open(const std::string& userMappingFile);
    static void Close();
    static bool IsOpen();

    // Reads the devices once: picks up pads plugged in or out and their
    // current values. Called once per frame before the ports are read.
    static void Update();

    // The last reading of the port. False, with `state` zeroed, for a port
    // without a pad and for any number outside 0 to 3.
    static bool GetState(int port, GamepadState* state);
    // Runs the motors at these speeds until the next call (0, 0 stops them).
    // False for a port without a pad.
    static bool SetState(int port, const GamepadVibration& vibration);

    // The mappings known after Open: built in and from the user file.
    static int GetBuiltInMappingCount();
    static int GetUserMappingCount();
};

}  // namespace Vantorin
