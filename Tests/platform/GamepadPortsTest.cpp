/*
 * Plugs virtual SDL pads into the gamepad ports and checks what the ports report for them. Open
 * comes first and Close last; in between, the tests change a pad, call Update to take the change
 * in, and then read a port with GetState. The fixture does the opening and closing for most tests,
 * while the mapping tests call Open themselves because they need other mapping files or several
 * opens. What Open and Update print is captured from standard output and searched for messages.
 */
#include "platform/GamepadPorts.h"

#include <gtest/gtest.h>

#include <string>

#include "VirtualPad.h"
#include "core/TempFolder.h"

namespace Vantorin {
namespace {

class GamepadPortsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The capture spans just the Open call, so log_ holds the opening messages and nothing a
        // test prints later.
        testing::internal::CaptureStdout();
        ASSERT_TRUE(GamepadPorts::Open(""));
        log_ = testing::internal::GetCapturedStdout();
    }
    void TearDown() override { GamepadPorts::Close(); }

    // Reads a port and checks whether it is connected in one step; pass false for a port that
    // should be empty. A mismatch is recorded as a failure but does not stop the test, and the
    // state is returned either way.
    static GamepadState Read(int port, bool expectConnected = true) {
        GamepadState state;
        EXPECT_EQ(GamepadPorts::GetState(port, &state), expectConnected) << "port " << port;
        return state;
    }

    std::string log_;
};

TEST_F(GamepadPortsTest, PortsWithoutPadsAndPortsOutOfRangeReadAsNotConnected) {
    GamepadPorts::Update();
    // Ports 0 to 3 exist but have no pad; -1, 4 and 1000 lie outside the range. Both kinds must
    // fail in the same way.
    for (int port : {-1, 0, 1, 2, 3, 4, 1000}) {
        GamepadState state;
        // Values other than zero, so that the checks below can tell a cleared state from an
        // untouched one.
        state.buttons = 0xFFFF;
        state.thumbLX = 123;
        EXPECT_FALSE(GamepadPorts::GetState(port, &state)) << port;
        EXPECT_EQ(state.buttons, 0) << "a failed read leaves a zeroed state";
        EXPECT_EQ(state.thumbLX, 0);
    }
    EXPECT_FALSE(GamepadPorts::SetState(0, GamepadVibration()));
    EXPECT_FALSE(GamepadPorts::SetState(-1, GamepadVibration()));
}

TEST_F(GamepadPortsTest, LogsTheNumberOfMappingsAndWhereTheyCameFrom) {
    EXPECT_GT(GamepadPorts::GetBuiltInMappingCount(), 0);
    EXPECT_NE(log_.find(std::to_string(GamepadPorts::GetBuiltInMappingCount()) +
                        " controller mappings built in"),
              std::string::npos)
        << log_;
    EXPECT_NE(log_.find("no user mapping file"), std::string::npos) << log_;
}

TEST_F(GamepadPortsTest, ButtonsTriggersAndSticksReadWithTheEngineRangesAndDirections) {
    VirtualPad pad;
    pad.SetButton(SDL_CONTROLLER_BUTTON_A, true);
    pad.SetButton(SDL_CONTROLLER_BUTTON_START, true);
    pad.SetButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    // Triggers shrink from 0..32767 to 0..255: full travel gives 255, and 16384 gives about 127.5,
    // hence the tolerance of 1 below.
    pad.SetTrigger(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    pad.SetTrigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 16384);
    pad.SetAxis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
    pad.SetAxis(SDL_CONTROLLER_AXIS_LEFTY, -32768);  // pushed fully up
    pad.SetAxis(SDL_CONTROLLER_AXIS_RIGHTX, 10000);
    pad.SetAxis(SDL_CONTROLLER_AXIS_RIGHTY, 32767);  // pushed fully down
    GamepadPorts::Update();

    GamepadState state = Read(0);
    EXPECT_EQ(state.buttons, GamepadButton::A | GamepadButton::Start | GamepadButton::DpadLeft);
    EXPECT_EQ(state.leftTrigger, 255);
    EXPECT_NEAR(state.rightTrigger, 128, 1);
    // The lowest SDL value, -32768, reads as -32767, so both directions have the same reach.
    EXPECT_EQ(state.thumbLX, -32767);
    // SDL counts Y downwards and the engine upwards, so the sign flips: -32768 becomes 32767,
    // which a plain negation could not hold in 16 bits.
    EXPECT_EQ(state.thumbLY, 32767);
    EXPECT_EQ(state.thumbRX, 10000);
    EXPECT_EQ(state.thumbRY, -32767);

    struct Case {
        SDL_GameControllerButton button;
        uint16_t bit;
    };
    const Case cases[] = {
        {SDL_CONTROLLER_BUTTON_B, GamepadButton::B},
        {SDL_CONTROLLER_BUTTON_X, GamepadButton::X},
        {SDL_CONTROLLER_BUTTON_Y, GamepadButton::Y},
        {SDL_CONTROLLER_BUTTON_BACK, GamepadButton::Back},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, GamepadButton::LeftShoulder},
        {SDL_CONTROLLER_BUTTON_RIGHTSTICK, GamepadButton::RightThumb},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, GamepadButton::DpadDown},
    };
    // Everything that sets a button bit is released first, so each case below can expect exactly
    // one bit.
    pad.SetButton(SDL_CONTROLLER_BUTTON_A, false);
    pad.SetButton(SDL_CONTROLLER_BUTTON_START, false);
    pad.SetButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
    pad.SetTrigger(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0);
    GamepadPorts::Update();
    EXPECT_EQ(Read(0).leftTrigger, 0);
    for (const Case& c : cases) {
        pad.SetButton(c.button, true);
        GamepadPorts::Update();
        EXPECT_EQ(Read(0).buttons, c.bit) << c.bit;
        // Released after the read; the next round's Update sees this release together with the new
        // press.
        pad.SetButton(c.button, false);
    }
}

TEST_F(GamepadPortsTest, ThePacketNumberChangesOnlyWithTheReading) {
    VirtualPad pad;
    GamepadPorts::Update();
    const uint32_t first = Read(0).packetNumber;
    // An Update with no change on the pad must leave the number alone, so a caller can compare it
    // to skip unchanged readings.
    GamepadPorts::Update();
    EXPECT_EQ(Read(0).packetNumber, first);
    pad.SetAxis(SDL_CONTROLLER_AXIS_LEFTX, 500);
    GamepadPorts::Update();
    EXPECT_NE(Read(0).packetNumber, first);
}

TEST_F(GamepadPortsTest, PadsKeepTheirPortsWhileOthersComeAndGo) {
    VirtualPad first;
    VirtualPad second;
    GamepadPorts::Update();
    Read(0);
    Read(1);
    Read(2, false);

    // The held B button marks the second pad, so the read below shows which pad answers on port 1,
    // not just that one does.
    second.SetButton(SDL_CONTROLLER_BUTTON_B, true);
    first.Unplug();
    GamepadPorts::Update();
    Read(0, false);
    EXPECT_EQ(Read(1).buttons, GamepadButton::B) << "the second pad stays on port 1";

    // The next pad plugged in takes the lowest free port.
    VirtualPad third;
    third.SetButton(SDL_CONTROLLER_BUTTON_Y, true);
    GamepadPorts::Update();
    EXPECT_EQ(Read(0).buttons, GamepadButton::Y);
    EXPECT_EQ(Read(1).buttons, GamepadButton::B);

    // A pad has no claim on its old port: port 0 now belongs to the third pad, so the first one
    // returns on port 2 with no buttons down.
    first.Plug();
    GamepadPorts::Update();
    EXPECT_EQ(Read(2).buttons, 0);

    VirtualPad fourth;
    // With ports 0 to 3 taken by the third, second, first and fourth pads, this one gets no port
    // yet.
    VirtualPad fifth;
    GamepadPorts::Update();
    Read(3);
    // Only four ports: the fifth pad waits until one is free.
    third.Unplug();
    GamepadPorts::Update();
    // One Update both frees port 0 and gives it to the waiting pad.
    Read(0);
}

TEST_F(GamepadPortsTest, VibrationRunsTheMotorsOfThePadOnThatPort) {
    VirtualPad pad;
    GamepadPorts::Update();
    GamepadVibration vibration;
    vibration.leftMotorSpeed = 40000;
    vibration.rightMotorSpeed = 1000;
    EXPECT_TRUE(GamepadPorts::SetState(0, vibration));
    // The left motor drives the pad's low-frequency rumble and the right its high-frequency one,
    // with the speeds passed on unscaled.
    EXPECT_EQ(pad.lowMotor_, 40000);
    EXPECT_EQ(pad.highMotor_, 1000);
    EXPECT_TRUE(GamepadPorts::SetState(0, GamepadVibration()));
    EXPECT_EQ(pad.lowMotor_, 0);
    EXPECT_EQ(pad.highMotor_, 0);
    EXPECT_FALSE(GamepadPorts::SetState(1, vibration));
}

TEST(GamepadMappingsTest, APadWithoutAMappingIsNamedAndIgnoredUntilTheUserFileMapsIt) {
    // Made without a mapping, and before the ports open, so it is already plugged in when Open
    // runs.
    VirtualPad odd(false);

    testing::internal::CaptureStdout();
    ASSERT_TRUE(GamepadPorts::Open(""));
    GamepadPorts::Update();
    // A second Update gives the message a chance to repeat, which the last check on this log rules
    // out.
    GamepadPorts::Update();
    std::string log = testing::internal::GetCapturedStdout();
    GamepadPorts::Close();
    GamepadState state;
    EXPECT_FALSE(GamepadPorts::GetState(0, &state));
    EXPECT_NE(log.find("\"Odd Stick\""), std::string::npos) << log;
    EXPECT_NE(log.find("has no controller mapping"), std::string::npos) << log;
    // Searches again from one character past the first match; finding nothing means the name was
    // printed once.
    EXPECT_EQ(log.find("Odd Stick", log.find("Odd Stick") + 1), std::string::npos)
        << "named once, not every frame";

    TempFolder folder;
    const std::string file = folder.Write(
        "gamecontrollerdb.txt",
        "# a comment line\n"
        "ff0073b1341200007856000000007600,Odd Stick,a:b0,b:b1,x:b2,y:b3,leftx:a0,lefty:a1,"
        "platform:Linux,\n");
    testing::internal::CaptureStdout();
    ASSERT_TRUE(GamepadPorts::Open(file));
    log = testing::internal::GetCapturedStdout();
    // The comment line in the file is not counted, which leaves one mapping.
    EXPECT_EQ(GamepadPorts::GetUserMappingCount(), 1);
    EXPECT_NE(log.find("1 from " + file), std::string::npos) << log;
    GamepadPorts::Update();
    // The same pad, still plugged in, now takes port 0 because the file maps it.
    EXPECT_TRUE(GamepadPorts::GetState(0, &state));
    GamepadPorts::Close();
}

TEST(GamepadMappingsTest, AMissingUserFileIsNamedInTheLog) {
    testing::internal::CaptureStdout();
    // A missing file does not make Open fail; the ports work without user mappings.
    ASSERT_TRUE(GamepadPorts::Open("/nonexistent/folder/gamecontrollerdb.txt"));
    std::string log = testing::internal::GetCapturedStdout();
    GamepadPorts::Close();
    EXPECT_NE(log.find("no user mapping file at /nonexistent/folder/gamecontrollerdb.txt"),
              std::string::npos)
        << log;
    EXPECT_EQ(GamepadPorts::GetUserMappingCount(), 0);
}

TEST(GamepadMappingsTest, OpenAndCloseNest) {
    testing::internal::CaptureStdout();
    ASSERT_TRUE(GamepadPorts::Open(""));
    ASSERT_TRUE(GamepadPorts::Open(""));
    testing::internal::GetCapturedStdout();
    VirtualPad pad;
    // Two opens need two closes: after this one the ports still take in pads and answer reads, and
    // the second one shuts them.
    GamepadPorts::Close();
    EXPECT_TRUE(GamepadPorts::IsOpen());
    GamepadPorts::Update();
    GamepadState state;
    EXPECT_TRUE(GamepadPorts::GetState(0, &state));
    GamepadPorts::Close();
    EXPECT_FALSE(GamepadPorts::IsOpen());
    EXPECT_FALSE(GamepadPorts::GetState(0, &state));
}

}  // namespace
}  // namespace Vantorin
