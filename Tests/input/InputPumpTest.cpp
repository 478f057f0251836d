/*
 * Follows real SDL events all the way to a controller's values. Pushing an event only queues it,
 * and nothing changes until Frame() pumps the queue. Since the input system's update runs before
 * that pump, a press reads as pressed in the Frame() that delivers it and as triggered in the one
 * after. The tests share one set of bindings, in which Space and the left button drive the same
 * control, and they cover held keys, double clicks, presses shorter than a frame, the wheel and
 * the mouse position.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

#include "KeepDriversLoaded.h"
#include "QuietInput.h"
#include "core/Core.h"
#include "core/DataManager.h"
#include "core/Factory.h"
#include "core/KeyCodes.h"
#include "core/TempFolder.h"
#include "input/Controller.h"
#include "input/Input.h"
#include "platform/TweakScreen.h"
#include "platform/Window.h"

namespace Vantorin {
namespace {

// Input the way the program gets it: platform events, pumped by the window,
// broadcast through the core to the input system and on to a controller.
// Each Frame() is the input system's update followed by the window's pump.
class InputPumpTest : public ::testing::Test {
protected:
    InputPumpTest() : folder_(true) {
        window_ = std::make_unique<Window>(320, 240);
        KeepDriversLoaded();
        input_ = MakeQuietInput();
        // The window's messages are broadcast to the core's systems, so the input system has to be
        // one of them before the first pump.
        core_.AddSystem(input_.get());
        // Pumping here, before the controller exists, keeps those events from touching its
        // controls.
        window_->Update();  // the window's own start-up events
        controller_ = new Controller;
        controller_->Initialize();
        controller_->keyBindings_[KeyCode::Space] = Controller::PadA;
        controller_->keyBindings_[KeyCode::Letter('W')] = Controller::LeftStickUp;
        controller_->mouseButtonControls_[0] = Controller::PadA;
        controller_->mouseButtonControls_[1] = Controller::LeftTrigger;
        controller_->wheelUpControl_ = Controller::RightStickUp;
        controller_->wheelDownControl_ = Controller::RightStickDown;
    }
    // The order matters. A controller leaves the input system's list when deleted, so it goes
    // while that system still lives, and the core holds a plain pointer to the system, so it must
    // let go before the reset.
    ~InputPumpTest() override {
        delete controller_;
        core_.RemoveAllSystems();
        input_.reset();
        window_.reset();
        TwTerminate();
    }

    void Frame() {
        input_->Update();
        window_->Update();
    }
    // SDL copies the event into its queue, so a local one will do. It returns 1 when the event was
    // queued, 0 when a filter dropped it and a negative number on an error; only 1 will pass.
    static void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }
    // The repeat flag is what sets an auto-repeat apart from a new press. The scancode is looked
    // up from the symbol so that the two fields agree.
    static void Key(bool down, SDL_Keycode symbol, bool repeat = false) {
        SDL_Event event = {};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.repeat = repeat ? 1 : 0;
        event.key.keysym.sym = symbol;
        event.key.keysym.scancode = SDL_GetScancodeFromKey(symbol);
        Push(event);
    }
    // `clicks` is SDL's running count, so 2 marks the second press of a double click. The event
    // carries a position, but no motion event goes with it.
    static void Button(bool down, uint8_t button, uint8_t clicks = 1) {
        SDL_Event event = {};
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.button = button;
        event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = clicks;
        event.button.x = 10;
        event.button.y = 10;
        Push(event);
    }
    // Positive notches turn the wheel away from the user, which is up. Both the whole and the
    // precise field are filled, so the result does not depend on which one is read.
    static void Wheel(int notches) {
        SDL_Event event = {};
        event.type = SDL_MOUSEWHEEL;
        event.wheel.y = notches;
        event.wheel.preciseY = static_cast<float>(notches);
        event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        Push(event);
    }

    TempFolder folder_;
    DataManager cache_;
    Core core_;
    Factory factory_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<Input> input_;
    Controller* controller_ = nullptr;
};

TEST_F(InputPumpTest, AHeldKeyIsPressedEveryFrameAndTriggeredInTheFirstOnly) {
    Key(true, SDLK_SPACE);
    Frame();
    EXPECT_TRUE(controller_->IsPressed(Controller::PadA));
    // The first press was pumped after that frame's update, so the update of frame 0 in this loop
    // is the first to see it.
    for (int frame = 0; frame < 3; ++frame) {
        Key(true, SDLK_SPACE, true);  // auto-repeat
        Frame();
        EXPECT_TRUE(controller_->IsPressed(Controller::PadA)) << frame;
        EXPECT_EQ(controller_->IsTriggered(Controller::PadA), frame == 0) << frame;
    }
    Key(false, SDLK_SPACE);
    Frame();
    EXPECT_FALSE(controller_->IsPressed(Controller::PadA));
    EXPECT_TRUE(controller_->IsReleased(Controller::PadA));
    // The update ran before the key-up was pumped, so this value still describes the last repeat.
    EXPECT_EQ(input_->GetAnyPress(), -0.1f) << "the repeats of the frame before";
    Frame();
    EXPECT_FALSE(controller_->IsReleased(Controller::PadA));

    // SDL names letter keys in lower case while the binding uses 'W', so this also checks the
    // translation between the two.
    Key(true, SDLK_w);
    Frame();
    EXPECT_TRUE(controller_->IsPressed(Controller::LeftStickUp));
}

TEST_F(InputPumpTest, ADoubleClickGivesOneZeroTwoZeroAndTheRightButtonItsOwnControl) {
    const float expected[] = {1.0f, 0.0f, 2.0f, 0.0f};
    Button(true, SDL_BUTTON_LEFT, 1);
    Frame();
    EXPECT_EQ(controller_->GetValue(Controller::PadA), expected[0]);
    Button(false, SDL_BUTTON_LEFT, 1);
    Frame();
    EXPECT_EQ(controller_->GetValue(Controller::PadA), expected[1]);
    // The count of 2 makes this press worth 2.0; the release below carries the same count and must
    // still give 0.
    Button(true, SDL_BUTTON_LEFT, 2);
    Frame();
    EXPECT_EQ(controller_->GetValue(Controller::PadA), expected[2]);
    Button(false, SDL_BUTTON_LEFT, 2);
    Frame();
    EXPECT_EQ(controller_->GetValue(Controller::PadA), expected[3]);

    Button(true, SDL_BUTTON_RIGHT);
    Frame();
    EXPECT_EQ(controller_->GetValue(Controller::LeftTrigger), 1.0f);
    // The button events carried x = 10, yet no motion event was sent, so the position stays at 0.
    EXPECT_EQ(input_->GetMouseX(), 0.0f) << "buttons do not move the mouse";
}

// A touchpad's tap, or a quick click in a slow frame, puts the press and its
// release into one pump: the game still sees it pressed for a frame, then
// triggered and released together, as a press that lasted one frame.
TEST_F(InputPumpTest, APressLetGoWithinOneFrameIsStillSeenPressedThenTriggered) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing; they can call
        // Key() and Button() without an object since both are static.
        void (*press)(bool down);
        int control;
    };
    const Case cases[] = {
        {"key", [](bool down) { Key(down, SDLK_SPACE); }, Controller::PadA},
        {"left button", [](bool down) { Button(down, SDL_BUTTON_LEFT); }, Controller::PadA},
        {"right button", [](bool down) { Button(down, SDL_BUTTON_RIGHT); },
         Controller::LeftTrigger},
    };
    for (const Case& k : cases) {
        k.press(true);
        k.press(false);
        // Both events arrive in this pump, but the release is held back. The second Frame() works
        // out the trigger from the press and then lets the release through, and the third clears
        // both, so the next case starts from rest.
        Frame();
        EXPECT_TRUE(controller_->IsPressed(k.control)) << k.what;
        EXPECT_FALSE(controller_->IsReleased(k.control)) << k.what;
        Frame();
        EXPECT_TRUE(controller_->IsTriggered(k.control)) << k.what;
        EXPECT_TRUE(controller_->IsReleased(k.control)) << k.what;
        EXPECT_FALSE(controller_->IsPressed(k.control)) << k.what;
        Frame();
        EXPECT_FALSE(controller_->IsTriggered(k.control)) << k.what;
        EXPECT_FALSE(controller_->IsReleased(k.control)) << k.what;
    }

    // A whole double click in one frame is triggered as one.
    Button(true, SDL_BUTTON_LEFT, 1);
    Button(false, SDL_BUTTON_LEFT, 1);
    Button(true, SDL_BUTTON_LEFT, 2);
    Button(false, SDL_BUTTON_LEFT, 2);
    // Of the four events the last press decides: the control reads 2.0, and its trigger in the
    // next frame passes a threshold of 1.5 that a single click, worth 1.0, would fail.
    Frame();
    EXPECT_EQ(controller_->GetValue(Controller::PadA), 2.0f);
    Frame();
    EXPECT_TRUE(controller_->IsTriggered(Controller::PadA, 1.5f));
    EXPECT_TRUE(controller_->IsReleased(Controller::PadA));
}

TEST_F(InputPumpTest, TheWheelGivesItsNotchesAndZeroInTheNextFrameWithoutMovement) {
    Wheel(2);
    Frame();
    EXPECT_FLOAT_EQ(controller_->GetValue(Controller::RightStickUp), 3.0f);
    // No event is pushed for this frame, so the zero has to come from the window noticing that the
    // wheel has stopped.
    Frame();
    EXPECT_EQ(controller_->GetValue(Controller::RightStickUp), 0.0f);
    Wheel(-1);
    Frame();
    EXPECT_FLOAT_EQ(controller_->GetValue(Controller::RightStickDown), 1.5f);
    Frame();
    EXPECT_EQ(controller_->GetValue(Controller::RightStickDown), 0.0f);
}

TEST_F(InputPumpTest, MouseMovesSetTheMousePosition) {
    SDL_Event event = {};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = 123;
    event.motion.y = 45;
    Push(event);
    // One Frame() is enough, because the position is set when the message is handled and waits for
    // no frame step.
    Frame();
    EXPECT_EQ(input_->GetMouseX(), 123.0f);
    EXPECT_EQ(input_->GetMouseY(), 45.0f);
}

}  // namespace
}  // namespace Vantorin
