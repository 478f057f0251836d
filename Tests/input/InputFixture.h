#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "QuietInput.h"
#include "VirtualPad.h"
#include "core/EngineHarness.h"
#include "core/KeyCodes.h"
#include "core/TweakBar.h"
#include "core/WindowMessages.h"
#include "input/Controller.h"
#include "input/Input.h"
#include "platform/TweakScreen.h"

namespace Vantorin {

// The input system on the harness (the factory for its creator, the
// data-file cache for component files), in a fresh working folder. Frames
// are driven by hand: Frame() is the input system's update at the start of a
// frame, the message helpers stand for the window's pump later in it, and
// Logic() for the game logic's update of the controllers of objects.
class InputFixture : public ::testing::Test, protected EngineHarness {
protected:
    // With `padFirst` a gamepad is plugged in before the input system is
    // built, as at start-up; with `mainBar` the engine's tweak bar exists
    // before it, as the graphics system makes it.
    explicit InputFixture(bool padFirst = false, bool mainBar = false) {
        if (padFirst) pad_ = std::make_unique<VirtualPad>();
        if (mainBar) {
            bar_ = std::make_unique<TweakBar>("Quorvel");
            TweakBar::SetMainBar(bar_.get());
        }
        input_ = MakeQuietInput();
    }
    ~InputFixture() override {
        for (Controller* controller : controllers_) delete controller;
        input_.reset();
        Controller::debugInputMode_ = Controller::GameAndDebug;
        if (bar_) {
            bar_.reset();
            TwTerminate();
        }
    }

    // A controller as an object's component has it: initialized, so listed.
    Controller* AddController() {
        Controller* controller = new Controller;
        controller->Initialize();
        controllers_.push_back(controller);
        return controller;
    }

    void Frame() { input_->Update(); }
    void Logic() {
        for (Controller* controller : controllers_) controller->Update();
    }
    void Send(Message&& message) { input_->HandleMessage(&message); }
    void Key(uint8_t key, bool down) { Send(VirtualKey(key, down)); }
    void Button(int32_t button, uint16_t state) { Send(MouseButton(button, state)); }
    void Wheel(int32_t delta) { Send(MouseWheel(delta)); }

    std::unique_ptr<VirtualPad> pad_;
    std::unique_ptr<TweakBar> bar_;
    std::unique_ptr<Input> input_;
    std::vector<Controller*> controllers_;
};

}  // namespace Vantorin
