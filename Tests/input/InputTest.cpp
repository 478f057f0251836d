/*
 * Tests the input system's own work: the any-press value, the mouse position and its ray into the
 * scene, and gamepads from plugging in to vibration. A mouse move sets the position at once, while
 * the any-press value and the ray are worked out in the update. Pad values reach an object's
 * controller in two steps, first the input system's update, which reads the pads, then the
 * controller's own update, which applies the bindings. The ray's arithmetic is a static function
 * and is tested without an input system; the vibration test runs the core's main loop on a fake
 * clock.
 */
#include "input/Input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "AssertRecorder.h"
#include "FakeClock.h"
#include "InputFixture.h"
#include "VirtualPad.h"
#include "core/Core.h"
#include "input/Gamepad.h"

namespace Vantorin {
namespace {

using InputTest = InputFixture;

TEST_F(InputTest, AnyPressIsTheFirstPressOfAFrameThenMinusATenthWhileKeysRepeat) {
    // A press and its release in the same frame leave nothing.
    Key(KeyCode::Space, true);
    // The release takes back the press noted since the last update, so the update finds nothing to
    // report.
    Key(KeyCode::Space, false);
    Frame();
    EXPECT_EQ(input_->GetAnyPress(), 0.0f);

    Key(KeyCode::Space, true);
    Frame();
    EXPECT_EQ(input_->GetAnyPress(), 1.0f);
    Key(KeyCode::Space, true);  // auto-repeat
    Frame();
    // The -0.1 tells a key that is merely repeating from a new press, and it lasts only as long as
    // repeats keep coming.
    EXPECT_FLOAT_EQ(input_->GetAnyPress(), -0.1f);
    Key(KeyCode::Space, true);
    Frame();
    EXPECT_FLOAT_EQ(input_->GetAnyPress(), -0.1f);
    Frame();  // a frame without a message
    EXPECT_EQ(input_->GetAnyPress(), 0.0f);

    // Mouse buttons count as presses, double clicks too; wheel and moves do not.
    Button(0, MouseButton::DoubleClick);
    Frame();
    // A double click counts as 1 here, not as the 2 that a bound control gets.
    EXPECT_EQ(input_->GetAnyPress(), 1.0f);
    // An empty frame first, so that the wheel and the move below do not follow directly on a
    // press.
    Frame();
    Wheel(120);
    Send(MouseMove(10.0f, 20.0f));
    Frame();
    EXPECT_EQ(input_->GetAnyPress(), 0.0f);
}

TEST_F(InputTest, MouseMovesSetThePositionAndReachNoController) {
    Controller* c = AddController();
    c->mouseButtonControls_[0] = Controller::PadA;
    Send(MouseMove(123.0f, 45.5f));
    EXPECT_EQ(input_->GetMouseX(), 123.0f);
    EXPECT_EQ(input_->GetMouseY(), 45.5f);
    // These messages have nothing to do with the mouse or the keys, and they must pass through
    // without touching the bound control.
    Send(Message(MessageType::Quit));
    Send(Message(MessageType::Collision));
    EXPECT_FALSE(c->IsPressed(Controller::PadA));
}

// The game's camera: looking along +z at the plane z = 0 from its negative side.
struct View {
    Matrix view;
    Matrix projection;
};
// The camera looks straight along +z without turning, so offsets in its view are offsets in the
// world too. The projection has a vertical angle of 20 degrees, 0.0174533 being the radians in one
// degree.
View CameraAt(float x, float y, float z) {
    View v;
    v.view = MatrixLookAtLH(Vector3(x, y, z), Vector3(x, y, z + 1.0f), Vector3(0, 1, 0));
    v.projection = MatrixPerspectiveFovLH(20.0f * 0.0174533f, 4.0f / 3.0f, 1.0f, 10000.0f);
    return v;
}

TEST(MouseRayTest, TheCorrectionDependsOnTheCameraDistanceInThreeBands) {
    // The camera distance and what the direction loses in x and y.
    struct Case {
        float distance;
        float dx;
        float dy;
    };
    // The loss changes linearly within a band, and the rows lie on both sides of each border. From
    // 500 to 1199 dx falls by 0.000013 a unit: 0.0149 - 699 x 0.000013 = 0.005813. Going on would
    // give 0.0058 at 1200, but the next band starts at 0.00608. Between 3500 and 3501 dx jumps up
    // by about 0.001.
    const Case cases[] = {
        {500.0f, 0.0149f, -0.008f},     {1000.0f, 0.0084f, 0.002f},
        {1199.0f, 0.005813f, 0.00598f}, {1200.0f, 0.00608f, 0.00596f},
        {3500.0f, 0.0024f, 0.01355f},   {3501.0f, 0.0033984f, 0.0135503f},
        {6000.0f, -0.0006f, 0.0143f},
    };
    for (const Case& k : cases) {
        const View v = CameraAt(0.0f, 0.0f, -k.distance);
        Input::MouseRay ray;
        // The centre of the back buffer: straight ahead before the correction.
        ASSERT_TRUE(
            Input::ComputeMouseRay(400.0f, 300.0f, 800.0f, 600.0f, v.projection, v.view, &ray));
        EXPECT_NEAR(ray.origin.z, -k.distance, 1e-3f) << k.distance;
        EXPECT_NEAR(ray.direction.x, -k.dx, 1e-6f) << k.distance;
        EXPECT_NEAR(ray.direction.y, -k.dy, 1e-6f) << k.distance;
        // The direction is scaled to z = 1, not to unit length, so multiplying it by the camera
        // distance reaches the plane z = 0. At 500 the point's x is -0.0149 x 500 = -7.45.
        EXPECT_EQ(ray.direction.z, 1.0f);
        EXPECT_NEAR(ray.point.x, -k.dx * k.distance, 1e-3f) << k.distance;
        EXPECT_NEAR(ray.point.y, -k.dy * k.distance, 1e-3f) << k.distance;
        EXPECT_NEAR(ray.point.z, 0.0f, 1e-3f) << k.distance;
    }
}

TEST(MouseRayTest, OffCentreRaysSpreadByTheProjectionAndFollowTheCamera) {
    const View v = CameraAt(200.0f, -50.0f, -1000.0f);
    // Dividing a device coordinate by these scales gives the sideways travel for one unit of
    // depth.
    const float xScale = v.projection(0, 0);
    const float yScale = v.projection(1, 1);
    const float dx = 0.0084f, dy = 0.002f;  // the band below 1200
    struct Case {
        float x, y;    // mouse, pixels
        float nx, ny;  // the same in device coordinates
    };
    // Pixels count down from the top and device coordinates up from the centre: (200, 450) gives 2
    // x 200 / 800 - 1 = -0.5 and 1 - 2 x 450 / 600 = -0.5.
    const Case cases[] = {
        {800.0f, 300.0f, 1.0f, 0.0f}, {0.0f, 0.0f, -1.0f, 1.0f}, {200.0f, 450.0f, -0.5f, -0.5f}};
    for (const Case& k : cases) {
        Input::MouseRay ray;
        ASSERT_TRUE(Input::ComputeMouseRay(k.x, k.y, 800.0f, 600.0f, v.projection, v.view, &ray));
        // The origin is shifted by the device coordinates themselves, one unit at the edge of the
        // screen, and not by their unprojected size.
        EXPECT_NEAR(ray.origin.x, 200.0f + k.nx, 1e-3f);
        EXPECT_NEAR(ray.origin.y, -50.0f + k.ny, 1e-3f);
        EXPECT_NEAR(ray.direction.x, k.nx / xScale - dx, 1e-5f);
        EXPECT_NEAR(ray.direction.y, k.ny / yScale - dy, 1e-5f);
        // For the first case the x scale is about 4.2535, so the direction is 1 / 4.2535 - 0.0084
        // = 0.2267 and the point lies at 200 + 1 + 226.7 = 427.7.
        EXPECT_NEAR(ray.point.x, 200.0f + k.nx + 1000.0f * (k.nx / xScale - dx), 1e-2f);
        EXPECT_NEAR(ray.point.y, -50.0f + k.ny + 1000.0f * (k.ny / yScale - dy), 1e-2f);
        EXPECT_NEAR(ray.point.z, 0.0f, 1e-3f);
    }
}

TEST(MouseRayTest, AnEmptyBackBufferGivesNoRay) {
    const View v = CameraAt(0.0f, 0.0f, -1000.0f);
    Input::MouseRay ray;
    // A marker value: a refused ray must leave the output as it was. The three calls fail on a
    // zero width, a zero height and a projection that scales by 0.
    ray.point = Vector3(7, 7, 7);
    EXPECT_FALSE(Input::ComputeMouseRay(0.0f, 0.0f, 0.0f, 600.0f, v.projection, v.view, &ray));
    EXPECT_FALSE(Input::ComputeMouseRay(0.0f, 0.0f, 800.0f, 0.0f, v.projection, v.view, &ray));
    EXPECT_FALSE(Input::ComputeMouseRay(0.0f, 0.0f, 800.0f, 600.0f,
                                        Matrix(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
                                        v.view, &ray));
    EXPECT_EQ(ray.point, Vector3(7, 7, 7));
}

// The frame's ray goes through the view handed to Input; while the source
// gives none (or there is no source) the last ray stays.
TEST_F(InputTest, TheMouseRayFollowsTheViewHandedToIt) {
    Send(MouseMove(400.0f, 300.0f));
    Frame();
    // No view source is set yet, so the point is still the default one although the mouse has
    // moved.
    EXPECT_EQ(input_->GetMousePoint(), Vector3());

    const View camera = CameraAt(30.0f, -20.0f, -1000.0f);
    bool drawn = true;
    // The source fills in the view even when it returns false, so the second half of the test
    // shows that the return value decides, not the contents.
    input_->SetViewSource([&](Input::View& view) {
        view.projection = camera.projection;
        view.view = camera.view;
        view.width = 800.0f;
        view.height = 600.0f;
        return drawn;
    });
    Frame();
    Input::MouseRay expected;
    ASSERT_TRUE(Input::ComputeMouseRay(400.0f, 300.0f, 800.0f, 600.0f, camera.projection,
                                       camera.view, &expected));
    // An exact comparison works because both sides come from the same function with the same
    // input.
    EXPECT_EQ(input_->GetMousePoint(), expected.point);
    // Makes sure that the expected point is a real one near the camera's axis: 30 - 0.0084 x 1000
    // = 21.6.
    EXPECT_NEAR(expected.point.x, 30.0f, 20.0f);

    drawn = false;
    Send(MouseMove(0.0f, 0.0f));
    Frame();
    EXPECT_EQ(input_->GetMousePoint(), expected.point);
    // The source refers to locals of this test, while the input system lives on until the fixture
    // is destroyed, so it must be taken away here.
    input_->SetViewSource(nullptr);
}

// A controller bound to pad 0 the way the player binds a gamepad.
Controller* BindLikeThePlayer(Controller* c) {
    // The index has to be set before the bindings, which are made on the pad it names; without a
    // pad each call would be reported instead.
    c->gamepadIndex_ = 0;
    c->BindGamepadButton(Controller::PadA, GamepadButton::A);
    c->BindGamepadButton(Controller::PadX, GamepadButton::X);
    c->BindGamepadButton(Controller::PadB, GamepadButton::B);
    c->BindGamepadButton(Controller::PadY, GamepadButton::Y);
    c->BindGamepadButton(Controller::Start, GamepadButton::Start);
    // The two lists are read in parallel: axis 2 drives control 12, axis 4 control 14, and so on
    // to axis 1 for control 10.
    const int axes[] = {2, 4, 3, 5, 6, 8, 7, 9, 0, 1};
    const int controls[] = {12, 14, 13, 15, 16, 18, 17, 19, 11, 10};
    for (int i = 0; i < 10; ++i) c->BindGamepadAxis(controls[i], axes[i]);
    return c;
}

class GamepadInputTest : public InputFixture {
protected:
    GamepadInputTest() : InputFixture(true) {}
    // The input system's update, then the game logic's.
    void Step() {
        // The pads are read in Frame() and picked up in Logic(); the other way round, the
        // controllers would lag a frame behind.
        Frame();
        Logic();
    }
};

TEST_F(GamepadInputTest, PadButtonsGiveTheirMaskAndTheLargestBindingWins) {
    ASSERT_EQ(input_->GetGamepads().size(), 1u);
    Controller* c = BindLikeThePlayer(AddController());
    c->BindGamepadButton(Controller::PadA, GamepadButton::B);  // A and B on one control

    pad_->SetButton(SDL_CONTROLLER_BUTTON_A, true);
    Step();
    EXPECT_EQ(c->GetValue(Controller::PadA), 4096.0f);
    EXPECT_EQ(c->GetValue(Controller::PadB), 0.0f);
    pad_->SetButton(SDL_CONTROLLER_BUTTON_B, true);
    Step();
    // With both buttons down the control takes the larger mask, 8192, and not the sum of 4096 and
    // 8192.
    EXPECT_EQ(c->GetValue(Controller::PadA), 8192.0f);
    EXPECT_EQ(c->GetValue(Controller::PadB), 8192.0f);
    pad_->SetButton(SDL_CONTROLLER_BUTTON_A, false);
    pad_->SetButton(SDL_CONTROLLER_BUTTON_B, false);
    pad_->SetButton(SDL_CONTROLLER_BUTTON_START, true);
    Step();
    EXPECT_EQ(c->GetValue(Controller::PadA), 0.0f);
    EXPECT_TRUE(c->IsReleased(Controller::PadA));
    EXPECT_EQ(c->GetValue(Controller::Start), 16.0f);

    // Bindings belong to the pad: a second controller on it shares them.
    Controller* second = AddController();
    second->gamepadIndex_ = 0;
    // The second controller made no bindings of its own and no new frame has run: it reads the
    // pad's last state through the bindings made by the first.
    second->Update();
    EXPECT_EQ(second->GetValue(Controller::Start), 16.0f);
}

TEST_F(GamepadInputTest, SticksAndTriggersScaleBeyondTheirDeadZones) {
    Controller* c = BindLikeThePlayer(AddController());
    struct Case {
        SDL_GameControllerAxis axis;
        int16_t raw;  // as the platform reports it: y down positive
        int control;
        float expected;
        int silent;  // the opposite control, which stays 0
    };
    const float full = 1.0f;
    // A raw value of 7849 on the left stick or 8689 on the right is still silent. One step further
    // the value is raw / 32767, not stretched to start from 0, so 7850 gives about 0.24 at once.
    // The first row also shows the limit: 32768 / 32767 would be a little over 1.
    const Case cases[] = {
        {SDL_CONTROLLER_AXIS_LEFTY, -32768, Controller::LeftStickUp, full,
         Controller::LeftStickDown},
        {SDL_CONTROLLER_AXIS_LEFTY, 32767, Controller::LeftStickDown, full,
         Controller::LeftStickUp},
        {SDL_CONTROLLER_AXIS_LEFTY, -7849, Controller::LeftStickUp, 0.0f,
         Controller::LeftStickDown},
        {SDL_CONTROLLER_AXIS_LEFTY, -7850, Controller::LeftStickUp, 7850.0f / 32767.0f,
         Controller::LeftStickDown},
        {SDL_CONTROLLER_AXIS_LEFTX, -20000, Controller::LeftStickLeft, 20000.0f / 32767.0f,
         Controller::LeftStickRight},
        {SDL_CONTROLLER_AXIS_LEFTX, 7850, Controller::LeftStickRight, 7850.0f / 32767.0f,
         Controller::LeftStickLeft},
        {SDL_CONTROLLER_AXIS_RIGHTX, 8689, Controller::RightStickRight, 0.0f,
         Controller::RightStickLeft},
        {SDL_CONTROLLER_AXIS_RIGHTX, 8690, Controller::RightStickRight, 8690.0f / 32767.0f,
         Controller::RightStickLeft},
        {SDL_CONTROLLER_AXIS_RIGHTX, -8690, Controller::RightStickLeft, 8690.0f / 32767.0f,
         Controller::RightStickRight},
        {SDL_CONTROLLER_AXIS_RIGHTY, -8000, Controller::RightStickUp, 0.0f,
         Controller::RightStickDown},
        {SDL_CONTROLLER_AXIS_RIGHTY, 30000, Controller::RightStickDown, 30000.0f / 32767.0f,
         Controller::RightStickUp},
    };
    for (const Case& k : cases) {
        pad_->SetAxis(k.axis, k.raw);
        Step();
        EXPECT_NEAR(c->GetValue(k.control), k.expected, 1e-6f) << k.axis << " " << k.raw;
        EXPECT_EQ(c->GetValue(k.silent), 0.0f) << k.axis << " " << k.raw;
        // Back to rest, so that the next case, perhaps on another axis, is not disturbed by this
        // one.
        pad_->SetAxis(k.axis, 0);
    }

    pad_->SetTrigger(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    pad_->SetTrigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
    Step();
    EXPECT_FLOAT_EQ(c->GetValue(Controller::LeftTrigger), 1.0f);
    EXPECT_EQ(c->GetValue(Controller::RightTrigger), 0.0f);
    pad_->SetTrigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 16384);
    Step();
    // Half travel should give about 128 of 255 steps; the tolerance of a step and a half leaves
    // room for rounding on the way.
    EXPECT_NEAR(c->GetValue(Controller::RightTrigger), 128.0f / 255.0f, 1.5f / 255.0f);
}

TEST_F(GamepadInputTest, APadFoundAtStartIsConnectedAtOnceAndTheDebugControllerReadsItFirst) {
    ASSERT_EQ(input_->GetGamepads().size(), 1u);
    EXPECT_TRUE(input_->GetGamepads()[0]->connected_) << "before the first update";

    Controller& debug = input_->GetDebugController();
    debug.gamepadIndex_ = 0;
    debug.BindGamepadButton(Controller::Extra5, GamepadButton::Back);
    pad_->SetButton(SDL_CONTROLLER_BUTTON_BACK, true);
    Frame();
    // Its update comes before the pads are read: it sees the last frame's reading...
    EXPECT_EQ(debug.GetValue(Controller::Extra5), 0.0f);
    Frame();
    EXPECT_EQ(debug.GetValue(Controller::Extra5), 32.0f);
    // ...and the frame step after it, so the press is triggered in that frame.
    EXPECT_TRUE(debug.IsTriggered(Controller::Extra5));
    // The button is still down: the value of 32 stays, so pressed holds while triggered is over.
    Frame();
    EXPECT_FALSE(debug.IsTriggered(Controller::Extra5));
    EXPECT_TRUE(debug.IsPressed(Controller::Extra5));
}

TEST_F(GamepadInputTest, AnUnpluggedPadReadsAsReleasedAndComesBackOnItsRecord) {
    Controller* c = BindLikeThePlayer(AddController());
    pad_->SetButton(SDL_CONTROLLER_BUTTON_Y, true);
    pad_->SetAxis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    Step();
    EXPECT_EQ(c->GetValue(Controller::PadY), 32768.0f);
    EXPECT_TRUE(input_->GetGamepads()[0]->connected_);

    // The button and the stick are still held when the pad goes. The reading has to fall to 0, or
    // the controller would keep both for good, since no release would come.
    pad_->Unplug();
    Step();
    EXPECT_FALSE(input_->GetGamepads()[0]->connected_);
    ASSERT_EQ(input_->GetGamepads().size(), 1u) << "the record stays";
    EXPECT_EQ(c->GetValue(Controller::PadY), 0.0f);
    EXPECT_TRUE(c->IsReleased(Controller::PadY));
    EXPECT_EQ(c->GetValue(Controller::LeftStickRight), 0.0f);

    pad_->Plug();
    pad_->SetButton(SDL_CONTROLLER_BUTTON_X, true);
    Step();
    ASSERT_EQ(input_->GetGamepads().size(), 1u);
    EXPECT_TRUE(input_->GetGamepads()[0]->connected_);
    // X works without being bound again because the pad came back on the same record, and the
    // bindings live there.
    EXPECT_EQ(c->GetValue(Controller::PadX), 16384.0f);
}

TEST_F(GamepadInputTest, APadPluggedInDuringPlayGetsARecordInTheNextUpdate) {
    ASSERT_EQ(input_->GetGamepads().size(), 1u);
    VirtualPad second;
    // The new pad is found by this update, not at the moment it is plugged in.
    Frame();
    ASSERT_EQ(input_->GetGamepads().size(), 2u);
    EXPECT_EQ(input_->GetGamepads()[1]->port_, 1);
    EXPECT_TRUE(input_->GetGamepads()[1]->connected_);

    // Records are never dropped or doubled, whatever comes and goes.
    pad_->Unplug();
    Frame();
    pad_->Plug();
    Frame();
    // One more update with nothing changed, to show that a pad already known does not get another
    // record.
    Frame();
    ASSERT_EQ(input_->GetGamepads().size(), 2u);
    EXPECT_EQ(input_->GetGamepads()[0]->port_, 0);
    EXPECT_TRUE(input_->GetGamepads()[0]->connected_);
}

TEST_F(GamepadInputTest, AVibrationStopsOnceItsTimeHasRunOut) {
    FakeClock clock;
    Core core;
    Controller* c = BindLikeThePlayer(AddController());
    Gamepad* pad = c->GetGamepad();
    ASSERT_NE(pad, nullptr);

    // The game logic: updates the controllers and notes, after each frame's
    // update, the game time and whether the motors still run; quits once
    // they stopped.
    struct Sample {
        float time;
        bool vibrating;
        uint16_t motor;
    };
    std::vector<Sample> samples;
    // Turns a function into a system, so that the test's own code can run inside the core's loop.
    class LogicSystem : public System {
    public:
        explicit LogicSystem(std::function<void()> step) : step_(std::move(step)) {}
        const char* GetName() const override { return "GameLogic"; }
        void HandleMessage(Message*) override {}
        void Update() override { step_(); }
        std::function<void()> step_;
    } logic([&] {
        this->Logic();
        samples.push_back({Core::Instance()->GetGameTime(), pad->vibrating_, pad_->lowMotor_});
        // Time moves only here, by one frame of 1/60 s after each sample, so the run does not
        // depend on the speed of the machine.
        clock.Advance(1.0 / 60.0);
        // The limit of 30 samples is half a second, ten times what is asked for; a vibration that
        // never stopped would fail the checks below instead of looping without end.
        if (!pad->vibrating_ || samples.size() == 30) {
            Message quit(MessageType::Quit);
            Core::Instance()->Broadcast(&quit);
        }
    });
    core.AddSystem(input_.get());
    core.AddSystem(&logic);

    pad->Vibrate(30000, 20000, 0.05f);
    // The motors start in the call itself, before the loop has run a frame.
    EXPECT_EQ(pad_->lowMotor_, 30000);
    EXPECT_EQ(pad_->highMotor_, 20000);
    core.Run();
    // The core holds plain pointers to both systems, and `logic` is destroyed before `core` at the
    // end of the test.
    core.RemoveAllSystems();

    ASSERT_FALSE(samples.empty());
    // The last sample is the one in which the motors stopped, so it is left out here and checked
    // below.
    for (size_t i = 0; i + 1 < samples.size(); ++i) {
        EXPECT_TRUE(samples[i].vibrating) << samples[i].time;
        EXPECT_EQ(samples[i].motor, 30000) << samples[i].time;
        EXPECT_LT(samples[i].time, 0.05f) << "runs no longer than asked";
    }
    EXPECT_FALSE(samples.back().vibrating);
    // 0.05 s is three frames of 1/60 s, so the stop must be seen then or at most a frame and a
    // half later; the small slack allows for rounding in the summed time.
    EXPECT_GE(samples.back().time, 0.05f - 1e-5f);
    EXPECT_LT(samples.back().time, 0.05f + 1.5f / 60.0f);
    EXPECT_EQ(pad_->lowMotor_, 0);
    EXPECT_EQ(pad_->highMotor_, 0);
}

}  // namespace
}  // namespace Vantorin
