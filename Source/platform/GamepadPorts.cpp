/*
 * Seats up to four SDL game controllers on fixed ports and turns their input into GamepadState
 * readings. All of it lives in one static Ports object without a lock, shared by every function
 * here. Open starts SDL's controller subsystem, loads the mappings and seats the pads already
 * plugged in. Each Update then drops detached pads, seats new ones, stores one reading per port
 * and re-arms running motors. GetState only copies the stored reading, so it is as fresh as the
 * last Update, while SetState reaches the device at once.
 */
#include "platform/GamepadPorts.h"

#include <SDL.h>
#include <sys/stat.h>

#include <cstdio>
#include <set>

#include "core/Console.h"

namespace Vantorin {

namespace {

// SDL caps a rumble at about 65 s; a running motor is armed again well
// before that, so it runs until the game stops it.
constexpr Uint32 kRumbleDurationMs = 0xFFFF;
// Of the 65535 ms a rumble is given, this leaves about 35 s of slack, so a long stall between
// Updates does not let the motor run out.
constexpr Uint64 kRumbleRearmMs = 30000;

struct Port {
    // Null while no pad is on the port.
    SDL_GameController* controller = nullptr;
    // SDL's id for this plugged-in device. Device indexes shift as other pads come and go, so they
    // cannot identify a pad from one Update to the next.
    SDL_JoystickID instance = -1;
    GamepadState state;
    GamepadVibration vibration;
    // SDL_GetTicks64 time of the last rumble call; it matters only while a motor speed is nonzero.
    Uint64 rumbleArmedAt = 0;
};

struct Ports {
    // Open calls not yet matched by a Close, including one whose service failed to start.
    int openCount = 0;
    bool serviceStarted = false;
    int builtInMappings = 0;
    int userMappings = 0;
    Port ports[GamepadPorts::kPortCount];
    // Devices already reported as lacking a mapping, so each is named once.
    std::set<SDL_JoystickID> reportedUnmapped;
};

// Built on first use, so a call made before Open finds four empty ports.
Ports& AllPorts() {
    static Ports ports;
    return ports;
}

struct ButtonBit {
    SDL_GameControllerButton button;
    uint16_t bit;
};

const ButtonBit kButtonBits[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_UP, GamepadButton::DpadUp},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, GamepadButton::DpadDown},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, GamepadButton::DpadLeft},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, GamepadButton::DpadRight},
    {SDL_CONTROLLER_BUTTON_START, GamepadButton::Start},
    {SDL_CONTROLLER_BUTTON_BACK, GamepadButton::Back},
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, GamepadButton::LeftThumb},
    {SDL_CONTROLLER_BUTTON_RIGHTSTICK, GamepadButton::RightThumb},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, GamepadButton::LeftShoulder},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, GamepadButton::RightShoulder},
    {SDL_CONTROLLER_BUTTON_A, GamepadButton::A},
    {SDL_CONTROLLER_BUTTON_B, GamepadButton::B},
    {SDL_CONTROLLER_BUTTON_X, GamepadButton::X},
    {SDL_CONTROLLER_BUTTON_Y, GamepadButton::Y},
};

// The platform reports triggers as 0 to 32767.
uint8_t TriggerValue(Sint16 value) {
    if (value <= 0) return 0;
    // Adding 16383, half the divisor, rounds to the nearest step: 64 still gives 0, 65 gives 1 and
    // 32767 gives 255.
    return static_cast<uint8_t>((static_cast<int>(value) * 255 + 16383) / 32767);
}

// The platform reports sticks as -32768 to 32767 with down positive; pads
// report -32767 to 32767 with up positive.
int16_t StickValue(Sint16 value, bool flip) {
    // Widened to int before the sign changes, because 32768 does not fit 16 bits: a flipped -32768
    // becomes 32768 and is then clamped to 32767.
    int v = flip ? -static_cast<int>(value) : static_cast<int>(value);
    if (v < -32767) v = -32767;
    if (v > 32767) v = 32767;
    return static_cast<int16_t>(v);
}

// Leaves out packetNumber, since ReadPort uses the answer to decide whether that number goes up.
bool SameReading(const GamepadState& a, const GamepadState& b) {
    return a.buttons == b.buttons && a.leftTrigger == b.leftTrigger &&
           a.rightTrigger == b.rightTrigger && a.thumbLX == b.thumbLX && a.thumbLY == b.thumbLY &&
           a.thumbRX == b.thumbRX && a.thumbRY == b.thumbRY;
}

void ReadPort(Port& port) {
    SDL_GameController* c = port.controller;
    GamepadState reading;
    for (const ButtonBit& b : kButtonBits) {
        if (SDL_GameControllerGetButton(c, b.button)) reading.buttons |= b.bit;
    }
    reading.leftTrigger =
        TriggerValue(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    reading.rightTrigger =
        TriggerValue(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    reading.thumbLX = StickValue(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX), false);
    reading.thumbLY = StickValue(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY), true);
    reading.thumbRX = StickValue(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTX), false);
    reading.thumbRY = StickValue(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTY), true);
    // The number is carried over and raised only on a change, so a pad held still keeps it. Being
    // unsigned it wraps to 0, so test it for a difference, not for a larger value.
    reading.packetNumber = port.state.packetNumber;
    if (!SameReading(reading, port.state)) ++reading.packetNumber;
    port.state = reading;
}

void Disconnect(Port& port) {
    if (port.controller != nullptr) SDL_GameControllerClose(port.controller);
    port.controller = nullptr;
    port.instance = -1;
    // Without this, the next pad on the port would inherit the old speeds and Update would start
    // its motors.
    port.vibration = GamepadVibration();
    // The packet number goes on counting, so a reader never mistakes the
    // next pad's first reading for an old one.
    uint32_t packet = port.state.packetNumber;
    port.state = GamepadState();
    port.state.packetNumber = packet;
}

// PickUpNewPads walks every device again each time; this check keeps a seated pad from being
// opened on a second port.
bool IsOnAPort(SDL_JoystickID instance) {
    for (const Port& port : AllPorts().ports) {
        if (port.controller && port.instance == instance) return true;
    }
    return false;
}

Port* FreePort() {
    for (Port& port : AllPorts().ports) {
        if (!port.controller) return &port;
    }
    return nullptr;
}

// Returns whether a pad was put on a port.
bool PickUpNewPads() {
    Ports& s = AllPorts();
    bool added = false;
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
        SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(i);
        // SDL gives a negative id for an index that is no longer valid.
        if (instance < 0 || IsOnAPort(instance)) continue;
        if (!SDL_IsGameController(i)) {
            // The insert succeeds once per instance id, which keeps the message from repeating
            // every frame. A device plugged in again gets a new id and is reported again.
            if (s.reportedUnmapped.insert(instance).second) {
                const char* name = SDL_JoystickNameForIndex(i);
                // 32 hexadecimal digits and the terminator.
                char guid[33];
                SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(i), guid, sizeof(guid));
                std::printf(
                    "Gamepads: \"%s\" (%s) has no controller mapping and is ignored; "
                    "add a line for it to %s.\n",
                    name != nullptr ? name : "unnamed", guid, GamepadPorts::kMappingFileName);
            }
            continue;
        }
        Port* port = FreePort();
        // With all ports taken the pad stays unopened; a later call finds it again and seats it
        // once a port is free.
        if (port == nullptr) break;
        SDL_GameController* controller = SDL_GameControllerOpen(i);
        // The port is still unclaimed here, so the next device in the loop can take it.
        if (controller == nullptr) continue;
        port->controller = controller;
        port->instance = instance;
        // The pointer difference is the port number, 0 to 3.
        SDL_GameControllerSetPlayerIndex(controller, static_cast<int>(port - s.ports));
        added = true;
    }
    return added;
}

// A directory or other special file counts as missing. Open uses this to log an absent file
// differently from one that cannot be read.
bool FileExists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

bool GamepadPorts::Open(const std::string& userMappingFile) {
    Ports& s = AllPorts();
    // Only the first Open does any work: a nested call ignores its path and returns the first
    // one's result. A failed start is counted too, so it takes a Close before another Open tries
    // again.
    if (s.openCount++ > 0) return s.serviceStarted;
    s.builtInMappings = 0;
    s.userMappings = 0;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        std::printf("Gamepads: the game-controller service did not start (%s); no gamepads.\n",
                    SDL_GetError());
        s.serviceStarted = false;
        return false;
    }
    s.serviceStarted = true;
    // Counted before the user file, so the log tells the two sources apart.
    s.builtInMappings = SDL_GameControllerNumMappings();
    std::string userNote;
    if (userMappingFile.empty()) {
        userNote = "no user mapping file";
    } else if (!FileExists(userMappingFile)) {
        userNote = "no user mapping file at " + userMappingFile;
    } else {
        int added = SDL_GameControllerAddMappingsFromFile(userMappingFile.c_str());
        if (added < 0) {
            userNote = "the user mapping file " + userMappingFile + " could not be read (" +
                       SDL_GetError() + ")";
        } else {
            s.userMappings = added;
            userNote = std::to_string(added) + " from " + userMappingFile;
        }
    }
    if (!IsServerConsole())
        std::printf("Gamepads: %d controller mappings built in; %s.\n", s.builtInMappings,
                    userNote.c_str());
    // These pads hold ports at once, but their readings stay zero until the first Update.
    PickUpNewPads();
    return true;
}

void GamepadPorts::Close() {
    Ports& s = AllPorts();
    // A surplus Close is ignored, so the count never drops below zero.
    if (s.openCount == 0) return;
    if (--s.openCount > 0) return;
    for (Port& port : s.ports) {
        // The stop has to go out before Disconnect closes the handle it needs.
        if (port.controller && (port.vibration.leftMotorSpeed || port.vibration.rightMotorSpeed))
            SDL_GameControllerRumble(port.controller, 0, 0, 0);
        Disconnect(port);
        // Disconnect keeps the packet number; a full shutdown clears that as well.
        port.state = GamepadState();
    }
    s.reportedUnmapped.clear();
    // Gives back only a start that succeeded, and only after every controller is closed.
    if (s.serviceStarted) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    s.serviceStarted = false;
}

bool GamepadPorts::IsOpen() {
    return AllPorts().openCount > 0;
}

void GamepadPorts::Update() {
    Ports& s = AllPorts();
    if (!s.serviceStarted) return;
    // Reads the devices and notices pads plugged in or out, whether or not
    // the window's pump already ran this frame.
    SDL_GameControllerUpdate();
    for (Port& port : s.ports) {
        // Dropping comes before picking up, so a new pad can take a port freed in this same
        // Update.
        if (port.controller && !SDL_GameControllerGetAttached(port.controller)) Disconnect(port);
    }
    // Opening a pad resets its trigger readings; a second read gives the
    // values it really has.
    if (PickUpNewPads()) SDL_GameControllerUpdate();
    const Uint64 now = SDL_GetTicks64();
    for (Port& port : s.ports) {
        if (!port.controller) continue;
        ReadPort(port);
        const GamepadVibration& v = port.vibration;
        // A motor armed at 10000 ms would stop at 75535; the first Update at 40000 or later arms
        // it again. Ports at rest are left alone.
        if ((v.leftMotorSpeed || v.rightMotorSpeed) && now - port.rumbleArmedAt >= kRumbleRearmMs) {
            SDL_GameControllerRumble(port.controller, v.leftMotorSpeed, v.rightMotorSpeed,
                                     kRumbleDurationMs);
            port.rumbleArmedAt = now;
        }
    }
}

bool GamepadPorts::GetState(int port, GamepadState* state) {
    // Cleared before the checks, so a caller that ignores a false result still sees a pad at rest.
    if (state != nullptr) *state = GamepadState();
    if (port < 0 || port >= kPortCount) return false;
    const Port& p = AllPorts().ports[port];
    if (!p.controller) return false;
    if (state != nullptr) *state = p.state;
    return true;
}

bool GamepadPorts::SetState(int port, const GamepadVibration& vibration) {
    if (port < 0 || port >= kPortCount) return false;
    Port& p = AllPorts().ports[port];
    if (!p.controller) return false;
    p.vibration = vibration;
    // The call below starts a full new duration, so the wait until the next re-arm starts over
    // too.
    p.rumbleArmedAt = SDL_GetTicks64();
    // A pad without motors refuses; the setting is kept all the same, as
    // the caller cannot do anything about it.
    SDL_GameControllerRumble(p.controller, vibration.leftMotorSpeed, vibration.rightMotorSpeed,
                             kRumbleDurationMs);
    return true;
}

int GamepadPorts::GetBuiltInMappingCount() {
    return AllPorts().builtInMappings;
}

int GamepadPorts::GetUserMappingCount() {
    return AllPorts().userMappings;
}

}  // namespace Vantorin
