#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <utility>

#include "QuietInput.h"
#include "SteppedFrameDriver.h"
#include "core/Core.h"
#include "core/EngineHarness.h"
#include "core/Events.h"
#include "core/Message.h"
#include "core/Settings.h"
#include "core/WindowMessages.h"
#include "flow/GameLogic.h"
#include "input/Input.h"
#include "physics/PhysicsWorld.h"
#include "platform/Window.h"
#include "rendering/Graphics.h"
#include "rendering/GraphicsHarness.h"

namespace Vantorin {

// The game's front screens over the shipped data files (the harness in the
// source folder, its temporary folder the settings' home), with the systems
// the running game has for them, in its order: input (with the mouse ray seen
// through the last frame drawn), physics, game logic, events, graphics (a
// small hidden window) and the factory, driven in step mode one default frame
// (1/60 s) a frame. Run advances until a condition holds (each run has a core
// of its own, as a core does not start again once it was told to quit, and
// hands its step mode on to the next, as the game's one core keeps it); the
// keys and the mouse reach the input system as the window would hand them on.
class FrontScreenFixture : public ::testing::Test, protected EngineHarness {
protected:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 240;

    FrontScreenFixture() : EngineHarness(HarnessFolder::Source) {
        UseHomeIn(folder_);
        SaveWindowedSettings(kWidth, kHeight);
        settings_ = std::make_unique<Settings>();
        window_ = std::make_unique<Window>(kWidth, kHeight);
        graphics_ = std::make_unique<Graphics>();
        events_ = std::make_unique<Events>();
        physics_ = std::make_unique<PhysicsWorld>();
        input_ = MakeQuietInput();
        Graphics* graphics = graphics_.get();
        input_->SetViewSource([graphics](Input::View& view) {
            view.projection = graphics->projection_;
            view.view = graphics->view_;
            view.width = float(graphics->presentParams_.backBufferWidth);
            view.height = float(graphics->presentParams_.backBufferHeight);
            return true;
        });
        logic_ = std::make_unique<GameLogic>();
    }
    ~FrontScreenFixture() override {
        factory_.DestroyAll();
        logic_.reset();
        input_.reset();
        physics_.reset();
        events_.reset();
        graphics_.reset();
        window_.reset();
        settings_.reset();
    }

    // Runs frames until `done` (asked after each frame's systems) holds or
    // `limit` frames have run; true when it held. `each` runs first in every
    // frame's check, for keys and mouse moves on given frames.
    bool Run(int limit, const std::function<bool()>& done,
             const std::function<void(int frame)>& each = nullptr) {
        Core core;
        core.SetStepMode(stepMode_);
        for (System* system :
             {static_cast<System*>(input_.get()), static_cast<System*>(physics_.get()),
              static_cast<System*>(logic_.get()), static_cast<System*>(events_.get()),
              static_cast<System*>(graphics_.get()), static_cast<System*>(&factory_)})
            core.AddSystem(system);
        SteppedFrameDriver driver;
        core.AddSystem(&driver);
        bool held = false;
        int frame = 0;
        driver.Run(core, limit, [&](float) {
            if (each) each(frame);
            ++frame;
            if (!held && done()) {
                held = true;
                Message quit(MessageType::Quit);
                core.Broadcast(&quit);
            }
        });
        core.RemoveAllSystems();
        stepMode_ = core.GetStepMode();
        return held;
    }
    // Runs `frames` frames.
    void RunFrames(int frames, const std::function<void(int frame)>& each = nullptr) {
        Run(
            frames, [] { return false; }, each);
    }

    // A key goes down or up, heard by the input system at the next frame.
    void Key(uint8_t key, bool down) {
        VirtualKey message(key, down);
        input_->HandleMessage(&message);
    }
    // The pointer moves to (x, y) in client pixels.
    void MoveMouse(float x, float y) {
        MouseMove message(x, y);
        input_->HandleMessage(&message);
    }
    // The pixel of the window a point of the world shows at, through the
    // last frame drawn.
    std::pair<float, float> PixelOf(const Vector3& point) const {
        const Vector3 clip = Vector3TransformCoord(point, graphics_->viewProjection_);
        return {(clip.x + 1.0f) * 0.5f * float(kWidth), (1.0f - clip.y) * 0.5f * float(kHeight)};
    }

    // The core's step mode between runs. Off, a frame lasts what the clock
    // says: a test that turns it off sets a FakeClock.
    bool stepMode_ = true;
    std::unique_ptr<Settings> settings_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<Graphics> graphics_;
    std::unique_ptr<Events> events_;
    std::unique_ptr<PhysicsWorld> physics_;
    std::unique_ptr<Input> input_;
    std::unique_ptr<GameLogic> logic_;
};

}  // namespace Vantorin
