#pragma once

#include <functional>
#include <utility>

#include "core/Core.h"
#include "core/Message.h"
#include "core/System.h"

namespace Vantorin {

// Drives a core in step mode, one default frame per update, so game time is
// exact: each update calls the hook with the game time, then asks for the
// next frame, until the frames run out and it broadcasts Quit. Add it after
// the systems whose frames it ends.
class SteppedFrameDriver : public System {
public:
    const char* GetName() const override { return "Driver"; }
    void HandleMessage(Message*) override {}
    void Update() override {
        Core* core = Core::Instance();
        if (onFrame_) onFrame_(core->GetGameTime());
        if (--framesLeft_ <= 0) {
            Message quit(MessageType::Quit);
            core->Broadcast(&quit);
        }
        // A held frame takes no time, as in step mode without a step.
        held_ = hold_ && hold_();
        if (!held_) core->StepFrame();
    }

    // True while the frame under way was held (it takes no game time).
    bool IsHeld() const { return held_; }

    // While `hold` answers true, the next frame takes no game time.
    void SetHold(std::function<bool()> hold) { hold_ = std::move(hold); }

    // Runs `core` for `frames` frames.
    void Run(Core& core, int frames, std::function<void(float gameTime)> onFrame = nullptr) {
        framesLeft_ = frames;
        held_ = false;
        onFrame_ = std::move(onFrame);
        core.StepFrame();
        core.Run();
    }

private:
    int framesLeft_ = 0;
    std::function<void(float)> onFrame_;
    std::function<bool()> hold_;
    bool held_ = false;
};

}  // namespace Vantorin
