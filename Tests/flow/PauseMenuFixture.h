#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "FrontScreenFixture.h"
#include "core/GameObject.h"
#include "core/KeyCodes.h"
#include "core/StateMachine.h"
#include "core/Transform.h"
#include "flow/MainLevel1.h"
#include "flow/PauseMenu.h"
#include "flow/PauseMenuState/PauseMenuState.h"
#include "platform/FrameCapture.h"
#include "rendering/Camera.h"
#include "sound/Sound.h"

namespace Vantorin {

// The main level over the shipped data files with the pause menu's systems
// (a muted sound system at music 0.5 and effects 1.0): the pointer follows
// the mouse through the mouse ray, keys and clicks reach the first player's
// controller as the window hands them on.
class PauseMenuFixture : public FrontScreenFixture {
protected:
    PauseMenuFixture() : sound_(0.5f, 1.0f, AudioOutput::None) {
        // The pictures only when someone will look at them.
        if (std::getenv("VANTORIN_TEST_SHOTS") != nullptr) graphics_->LoadAssets();
        logic_->PushState(&logic_->GetMainLevel1());
        // A frame drawn, so the mouse ray sees through the level's camera.
        RunFrames(2);
    }

    PauseMenu& Menu() { return logic_->GetPauseMenu(); }
    StateMachine* Machine() { return ComponentOf<StateMachine>(Menu().menuObject_.Get()); }
    int Screen() {
        StateMachine* machine = Machine();
        return machine != nullptr ? machine->GetCurrentState() : -1;
    }
    template <class S>
    S& ScreenState(int index) {
        return *static_cast<S*>(Machine()->GetState(index));
    }
    float CameraZ() const { return graphics_->GetActiveCamera()->GetTransform()->position_.z; }

    // Presses and releases a key over two frames.
    void Tap(uint8_t key) {
        Key(key, true);
        RunFrames(1);
        Key(key, false);
        RunFrames(1);
    }
    // Opens the menu with Escape and lets the menu's first frame draw.
    void Open() {
        Tap(KeyCode::Escape);
        RunFrames(1);
    }
    // The left button goes down or up, heard at the next frame.
    void Button(bool down) {
        MouseButton message(MouseButton::Left, down ? MouseButton::Pressed : MouseButton::Released);
        input_->HandleMessage(&message);
    }
    // Moves the mouse so that the pointer (the mouse point moved by the
    // menu's offset) lands on the point of the world, and runs a frame for
    // the pointer to get there.
    void PointAt(const Vector3& point) {
        const auto pixel = PixelOf(
            Vector3(point.x - PauseMenu::kPointerDx, point.y - PauseMenu::kPointerDy, 0.0f));
        MoveMouse(pixel.first, pixel.second);
        RunFrames(2);
    }
    // A click where the pointer is: the press, then the release, a frame each.
    void Click() {
        Button(true);
        RunFrames(1);
        Button(false);
        RunFrames(1);
    }
    void ClickAt(const Vector3& point) {
        PointAt(point);
        Click();
    }
    // The pause screen's item, and a click on it from the pause screen.
    Vector3 PauseItem(int item) {
        auto& screen = ScreenState<PauseMenuState::PauseMenuState>(PauseMenu::kPauseScreen);
        return PositionOf(screen.items_[item].Get());
    }
    void Choose(int item) { ClickAt(PauseItem(item)); }
    int Played(const std::string& name) {
        const std::vector<std::string>& played = Menu().GetPlayedSounds();
        return int(std::count(played.begin(), played.end(), name));
    }
    // With VANTORIN_TEST_SHOTS set to a folder, the last frame drawn is saved
    // there as <name>.png, for a person to look at.
    void Shot(const char* name) {
        if (const char* folder = std::getenv("VANTORIN_TEST_SHOTS"))
            FrameCapture::SaveBackBuffer(*graphics_->GetDevice(),
                                         std::string(folder) + "/" + name + ".png");
    }

    Sound sound_;
};

}  // namespace Vantorin
