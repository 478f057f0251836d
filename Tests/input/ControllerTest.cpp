/*
 * Checks how controllers turn keys, mouse buttons, the wheel and set values into pressed,
 * triggered and released states. Messages made by hand go through the input system to its listed
 * controllers and change a value at once; triggered is worked out in Frame(), so the order of
 * messages and frames matters in these tests. The debug input mode is a static that the
 * controllers share, and the fixture puts it back after a test. Component files, the controller
 * list, unbound gamepads and the tweak bar's mode switch follow, and the last test runs without an
 * input system.
 */
#include "input/Controller.h"

#include <gtest/gtest.h>

#include <string>

#include "AssertRecorder.h"
#include "InputFixture.h"
#include "core/Stream.h"
#include "core/TextStream.h"
#include "core/TwBar.h"
#include "input/Gamepad.h"

namespace Vantorin {
namespace {

using ControllerTest = InputFixture;

TEST_F(ControllerTest, AHeldKeyIsTriggeredInItsFirstFrameOnlyAndReleasedUntilTheNextFrame) {
    Controller* c = AddController();
    c->keyBindings_[KeyCode::Space] = Controller::PadA;

    Frame();
    Key(KeyCode::Space, true);
    EXPECT_TRUE(c->IsPressed(Controller::PadA));
    EXPECT_FALSE(c->IsTriggered(Controller::PadA)) << "triggered is worked out at the frame step";

    // The press sent before the loop is first seen by the step of frame 0, so triggered is true
    // there and false in frames 1 and 2. The repeats must neither trigger again nor look like a
    // release.
    for (int frame = 0; frame < 3; ++frame) {
        Frame();
        Key(KeyCode::Space, true);  // the keyboard's auto-repeat
        EXPECT_TRUE(c->IsPressed(Controller::PadA)) << frame;
        EXPECT_EQ(c->IsTriggered(Controller::PadA), frame == 0) << frame;
        EXPECT_FALSE(c->IsReleased(Controller::PadA)) << frame;
    }

    // A release shows as soon as its message is handled, without a frame step; it is the next step
    // that clears it.
    Key(KeyCode::Space, false);
    EXPECT_FALSE(c->IsPressed(Controller::PadA));
    EXPECT_TRUE(c->IsReleased(Controller::PadA));
    Frame();
    EXPECT_FALSE(c->IsReleased(Controller::PadA)) << "until the next frame step";
    EXPECT_FALSE(c->IsTriggered(Controller::PadA));

    Key(KeyCode::Return, true);  // not bound
    for (int control = 0; control < Controller::kControlCount; ++control)
        EXPECT_FALSE(c->IsPressed(control)) << control;
}

TEST_F(ControllerTest, TriggeredHoldsTheFirstValueThenMinusATenth) {
    Controller* c = AddController();
    const int t = Controller::RightTrigger;
    c->SetControl(t, 0.5f);
    Frame();
    EXPECT_TRUE(c->IsTriggered(t, 0.4f));
    EXPECT_FALSE(c->IsTriggered(t, 0.5f)) << "strictly above the threshold";
    Frame();
    // A held control thus fails a threshold of 0 or more, yet can still be told from an idle one.
    EXPECT_TRUE(c->IsTriggered(t, -0.2f)) << "-0.1 while held";
    EXPECT_FALSE(c->IsTriggered(t, -0.1f));
    c->SetControl(t, 0.0f);
    Frame();
    // The value -0.1 would fail against -0.05, so passing here and failing at 0 shows that the
    // held value is gone.
    EXPECT_TRUE(c->IsTriggered(t, -0.05f)) << "0 once released";
    EXPECT_FALSE(c->IsTriggered(t, 0.0f));
}

TEST_F(ControllerTest, MouseButtonsGiveOneForAPressAndTwoForADoubleClick) {
    Controller* c = AddController();
    c->mouseButtonControls_[0] = Controller::PadA;
    c->mouseButtonControls_[1] = Controller::LeftTrigger;

    struct Case {
        int32_t button;
        uint16_t state;
        int control;
        float expected;
    };
    // The cases run in order on one controller and each starts from what the one before left. The
    // release after the double click has to bring a value of 2 back to 0.
    const Case cases[] = {
        {0, MouseButton::Pressed, Controller::PadA, 1.0f},
        {0, MouseButton::Released, Controller::PadA, 0.0f},
        {0, MouseButton::DoubleClick, Controller::PadA, 2.0f},
        {0, MouseButton::Released, Controller::PadA, 0.0f},
        {1, MouseButton::Pressed, Controller::LeftTrigger, 1.0f},
        {1, MouseButton::Released, Controller::LeftTrigger, 0.0f},
    };
    for (const Case& k : cases) {
        Button(k.button, k.state);
        EXPECT_FLOAT_EQ(c->GetValue(k.control), k.expected) << k.button << " " << k.state;
    }

    // Unbound buttons and buttons the window never sends change nothing.
    c->mouseButtonControls_[1] = Controller::None;
    Button(1, MouseButton::Pressed);
    Button(2, MouseButton::Pressed);
    Button(-1, MouseButton::Pressed);
    // The last releases in the table left both bound controls at 0, so a value other than 0 here
    // could come only from the three messages above.
    for (int control = 0; control < Controller::kControlCount; ++control)
        EXPECT_EQ(c->GetValue(control), 0.0f) << control;
}

TEST_F(ControllerTest, TheWheelScalesByItsSensitivityAndFallsBackToZeroWhenIdle) {
    Controller* c = AddController();
    c->wheelUpControl_ = Controller::RightStickUp;
    c->wheelDownControl_ = Controller::RightStickDown;

    // 240 is two notches of 120, and at the default sensitivity of 1.5 that makes 3.0.
    Wheel(240);
    EXPECT_FLOAT_EQ(c->GetValue(Controller::RightStickUp), 3.0f);
    EXPECT_EQ(c->GetValue(Controller::RightStickDown), 0.0f);
    Wheel(0);  // the window: the wheel stopped
    EXPECT_EQ(c->GetValue(Controller::RightStickUp), 0.0f);
    EXPECT_TRUE(c->IsReleased(Controller::RightStickUp));

    Wheel(-MouseWheel::kNotch);
    EXPECT_FLOAT_EQ(c->GetValue(Controller::RightStickDown), 1.5f);
    // The sensitivity applies when the message is handled, and a new turn replaces the value
    // instead of adding to it: one notch now gives 3.0, not 1.5 + 3.0.
    c->wheelSensitivity_ = 3.0f;
    Wheel(-MouseWheel::kNotch);
    EXPECT_FLOAT_EQ(c->GetValue(Controller::RightStickDown), 3.0f);

    c->wheelUpControl_ = Controller::None;
    Wheel(120);
    EXPECT_FLOAT_EQ(c->GetValue(Controller::RightStickDown), 3.0f)
        << "an unbound direction does nothing";
    // The stop message clears the downward control although the upward one is unbound.
    Wheel(0);
    EXPECT_EQ(c->GetValue(Controller::RightStickDown), 0.0f);
}

TEST_F(ControllerTest, OnlyAFallToZeroFromAPositiveValueIsARelease) {
    Controller* c = AddController();
    // The value rises from -0.5 to 0 here, so the control comes to rest without having been
    // pressed.
    c->SetControl(Controller::LeftStickLeft, -0.5f);
    c->SetControl(Controller::LeftStickLeft, 0.0f);
    EXPECT_FALSE(c->IsReleased(Controller::LeftStickLeft));
    c->SetControl(Controller::LeftStickLeft, 0.5f);
    c->SetControl(Controller::LeftStickLeft, 0.0f);
    EXPECT_TRUE(c->IsReleased(Controller::LeftStickLeft));
    c->SetControl(Controller::LeftStickLeft, 0.0f);
    EXPECT_FALSE(c->IsReleased(Controller::LeftStickLeft)) << "any later change clears it";

    // No control, and numbers that name none, are ignored.
    c->SetControl(Controller::None, 1.0f);
    // Numbers outside the controls must be refused before they are used as an index, on writing as
    // on reading; a read then gives 0.
    c->SetControl(-1, 1.0f);
    c->SetControl(1000, 1.0f);
    EXPECT_FALSE(c->IsPressed(Controller::None));
    EXPECT_EQ(c->GetValue(-1), 0.0f);
}

TEST_F(ControllerTest, TheDebugInputModeDecidesWhichControllersHearKeys) {
    Controller* game = AddController();
    Controller& debug = input_->GetDebugController();
    game->keyBindings_[KeyCode::Letter('Q')] = Controller::PadA;
    debug.keyBindings_[KeyCode::Letter('Q')] = Controller::PadA;

    struct Case {
        int32_t mode;
        bool game;
        bool debug;
    };
    const Case cases[] = {{Controller::GameOnly, true, false},
                          {Controller::DebugOnly, false, true},
                          {Controller::GameAndDebug, true, true}};
    for (const Case& k : cases) {
        // Both controllers must hear the key come up before the next case. Without this, the game
        // controller would keep PadA from the GameOnly case, miss the release under DebugOnly and
        // still count as pressed.
        Controller::debugInputMode_ = Controller::GameAndDebug;
        Key(KeyCode::Letter('Q'), false);
        Controller::debugInputMode_ = k.mode;
        Key(KeyCode::Letter('Q'), true);
        EXPECT_EQ(game->IsPressed(Controller::PadA), k.game) << k.mode;
        EXPECT_EQ(debug.IsPressed(Controller::PadA), k.debug) << k.mode;
    }
}

TEST_F(ControllerTest, TheDebugControllerReportsReleases) {
    Controller& debug = input_->GetDebugController();
    debug.keyBindings_[KeyCode::End] = Controller::PadY;
    Frame();
    Key(KeyCode::End, true);
    Frame();
    EXPECT_TRUE(debug.IsTriggered(Controller::PadY));
    // The debug controller belongs to the input system, not to the test, but follows the same
    // rule: the release shows before another frame step.
    Key(KeyCode::End, false);
    EXPECT_TRUE(debug.IsReleased(Controller::PadY));
}

TEST_F(ControllerTest, TheSensitivityIsTheDataFileValue) {
    folder_.Write("Components/Controllers/Player.kvd", "[MouseWheelSensitivity] 3\n");
    Component* component =
        factory_.CreateComponent("Controller", "Components/Controllers/Player.kvd");
    ASSERT_NE(component, nullptr);
    Controller* c = dynamic_cast<Controller*>(component);
    ASSERT_NE(c, nullptr);
    EXPECT_FLOAT_EQ(c->wheelSensitivity_, 3.0f);

    {
        // The block ends the stream's life before the file is read back.
        TextStream out;
        ASSERT_TRUE(out.Open(Stream::WRITE, "Written.kvd"));
        c->wheelSensitivity_ = 2.5f;
        c->Serialize(out);
    }
    // The comparison is exact: the writer puts a space between the value and the line end, which
    // the file read above does not have.
    EXPECT_EQ(folder_.Read("Written.kvd"), "[MouseWheelSensitivity] 2.5 \n");
    // This controller came from the factory and is not in controllers_, so the fixture would not
    // delete it.
    delete c;
}

TEST_F(ControllerTest, ControllersJoinTheListWhenInitializedAndLeaveWhenDeleted) {
    EXPECT_EQ(input_->GetControllers().Size(), 1) << "the debug controller";
    Controller* a = AddController();
    Controller* b = AddController();
    a->Initialize();  // a second initialization does not list it twice
    ASSERT_EQ(input_->GetControllers().Size(), 3);
    // The debug controller comes first because the input system lists it before an object's
    // controller exists; the others follow in the order of their initialization.
    auto it = input_->GetControllers().Begin();
    EXPECT_EQ(&*it, &input_->GetDebugController());
    EXPECT_EQ(&*++it, a);
    EXPECT_EQ(&*++it, b);
    // The fixture's destructor deletes what is still in controllers_, so `a` has to be taken out
    // first or it would be deleted twice.
    controllers_.erase(controllers_.begin());
    delete a;
    EXPECT_EQ(input_->GetControllers().Size(), 2);
}

TEST_F(ControllerTest, GettingTheGamepadOfAnUnboundControllerIsReported) {
    REQUIRE_ASSERTIONS();
    AssertRecorder recorder;
    Controller* c = AddController();
    // No pad is plugged in, so index 0 names none either. Getting and binding report once each,
    // which makes 3 x 2 = 6 reports; Update() adds none.
    for (int32_t index : {-1, 0, 7}) {
        c->gamepadIndex_ = index;
        EXPECT_EQ(c->GetGamepad(), nullptr);
        c->BindGamepadButton(Controller::PadA, GamepadButton::A);
        c->Update();  // no gamepad: nothing happens, and nothing is reported
    }
    EXPECT_EQ(recorder.Count(), 6u);
    EXPECT_TRUE(recorder.Saw("Controller not bound to a gamepad."));
}

#if VANTORIN_DEVELOPMENT

// The developer switches the mode on the engine's tweak bar while keys are
// held. A controller the switch shuts off would never hear those keys' release,
// so it lets go of them at the switch; the one still listening keeps them.
class DebugInputSwitchTest : public InputFixture {
protected:
    DebugInputSwitchTest() : InputFixture(false, true) {}
    // Sets the mode through the bar's entry, since the release under test belongs to the switch.
    // An ASSERT in here returns from this helper only, and the calling test goes on.
    void Switch(int32_t mode) {
        TwVar* entry = bar_->GetBar()->FindVar("Debug Input");
        ASSERT_NE(entry, nullptr);
        const int choice = mode;  // as the bar's list writes a choice
        entry->Write(&choice);
        ASSERT_EQ(Controller::debugInputMode_, mode);
    }
};

TEST_F(DebugInputSwitchTest, ASwitchReleasesWhatTheControllersItShutsOffHold) {
    Controller* game = AddController();
    Controller& debug = input_->GetDebugController();
    game->keyBindings_[KeyCode::Letter('W')] = Controller::LeftStickUp;
    debug.keyBindings_[KeyCode::Up] = Controller::DebugUp;

    struct Case {
        int32_t mode;
        bool gameHolds;
        bool debugHolds;
    };
    const Case cases[] = {{Controller::DebugOnly, false, true},
                          {Controller::GameOnly, true, false},
                          {Controller::GameAndDebug, true, true}};
    for (const Case& k : cases) {
        // Clears the releases left by the round before; the second Frame() below takes the new
        // presses past their first step, so a release seen after Switch() comes from the switch.
        Frame();
        Key(KeyCode::Letter('W'), true);
        Key(KeyCode::Up, true);
        Frame();
        Switch(k.mode);
        EXPECT_EQ(game->IsPressed(Controller::LeftStickUp), k.gameHolds) << k.mode;
        EXPECT_EQ(game->IsReleased(Controller::LeftStickUp), !k.gameHolds) << k.mode;
        EXPECT_EQ(debug.IsPressed(Controller::DebugUp), k.debugHolds) << k.mode;
        EXPECT_EQ(debug.IsReleased(Controller::DebugUp), !k.debugHolds) << k.mode;

        // The keys come up while the mode holds: nothing is left pressed.
        Key(KeyCode::Letter('W'), false);
        Key(KeyCode::Up, false);
        // The key-ups above reached only the controllers that the mode lets listen. With both
        // listening again, a key that a shut-off controller had kept would show up as still
        // pressed.
        Switch(Controller::GameAndDebug);
        Frame();
        EXPECT_FALSE(game->IsPressed(Controller::LeftStickUp)) << k.mode;
        EXPECT_FALSE(debug.IsPressed(Controller::DebugUp)) << k.mode;
    }
}

#endif

// No input system: what an object file names is made all the same, and
// nothing drives it.
TEST(ControllerWithoutInputTest, AControllerMadeWhereNoInputRunsIsLeftUndriven) {
    AssertRecorder recorder;
    // A plain TEST is used because the fixture would build an input system; this holds only if
    // earlier tests have destroyed theirs.
    ASSERT_FALSE(Input::Exists());
    Controller controller;
    controller.Initialize();
    EXPECT_FALSE(controller.IsPressed(Controller::PadA));
    EXPECT_EQ(recorder.Count(), 0u);
}

}  // namespace
}  // namespace Vantorin
