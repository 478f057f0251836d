#include "core/Core.h"

#include "core/Message.h"

namespace Vantorin {

namespace {
constexpr float kLockingFrameRate = 60.0f;
constexpr float kDefaultFrameRate = 60.0f;
constexpr float kPausedThreshold = 5.0f;
}  // namespace

// Constant-initialised, so they hold before any static object's constructor
// runs: first the default frame time, then the threshold derived from it.
float Core::lockingFrameRate_ = kLockingFrameRate;
float Core::defaultFrameRate_ = kDefaultFrameRate;
float Core::pausedThreshold_ = kPausedThreshold;
float Core::defaultFrameTime_ = 1.0f / kDefaultFrameRate;
float Core::pausedThresholdTime_ = (1.0f / kDefaultFrameRate) * kPausedThreshold;
// The lock starts off although the locking rate shows 60: only setting the
// rate switches it on.
float Core::lockFrameTime_ = 0.0f;
CoreTweaks* Core::tweaks_ = nullptr;

Core::Core() = default;

Core::~Core() {
    // Systems still linked are unlinked here, so the list's own check passes.
    RemoveAllSystems();
}

void Core::AddSystem(System* system) {
    systems_.PushBack(system);
    if (tweaks_ && system) tweaks_->AddSystemEntry(*system);
}

void Core::Broadcast(Message* message) {
    // The flag drops first, so the loop ends after this frame even though
    // every system still sees the quit.
    if (message->type_ == MessageType::Quit) running_ = false;
    for (System& system : systems_) system.HandleMessage(message);
}

void Core::Run() {
    if (tweaks_) tweaks_->AddLoopEntries(*this);
    while (running_) RunFrame();
}

void Core::RunFrame() {
    // The frame time comes from the previous frame's measurement, left in dt_.
    float frameTime;
    if (stepMode_) {
        frameTime = 0.0f;
        if (stepOnce_) {
            stepOnce_ = false;
            frameTime = defaultFrameTime_;
        }
    } else if (dt_ >= pausedThresholdTime_) {
        // Long frames count as one default frame, so a stall (a breakpoint,
        // a window drag) does not fling bodies across the map.
        frameTime = defaultFrameTime_;
    } else {
        frameTime = dt_;
    }
    frameRate_ = 1.0f / frameTime;

    stopwatch_.Start();
    dt_ = frameTime * frameTimeMultiplier_;
    gameTime_ += dt_;

    for (System& system : systems_) {
#if VANTORIN_DEVELOPMENT
        system.stopwatch_.Start();
        system.Update();
        system.stopwatch_.Stop();
        system.profileValue_ = static_cast<float>(system.stopwatch_.GetElapsedTime() * 100.0);
#else
        system.Update();
#endif
    }

    // The frame lock spins (no sleep) until the frame has lasted at least
    // lockFrameTime_; without a lock this is one more reading.
    double elapsed;
    do {
        stopwatch_.Stop();
        elapsed = stopwatch_.GetElapsedTime();
    } while (elapsed < lockFrameTime_);
    dt_ = static_cast<float>(elapsed);
}

void Core::RemoveAllSystems() {
    systems_.Clear();
}

bool Core::ToggleStepMode() {
    stepMode_ = !stepMode_;
    return stepMode_;
}

void Core::StepFrame() {
    stepOnce_ = true;
}

void Core::SetLockingFrameRate(float rate) {
    lockingFrameRate_ = rate;
    lockFrameTime_ = 1.0f / rate;
}

void Core::SetDefaultFrameRate(float rate) {
    defaultFrameRate_ = rate;
    defaultFrameTime_ = 1.0f / rate;
}

void Core::SetPausedThreshold(float threshold) {
    pausedThreshold_ = threshold;
    pausedThresholdTime_ = threshold * defaultFrameTime_;
}

void Core::ResetFrameTiming() {
    lockingFrameRate_ = kLockingFrameRate;
    defaultFrameRate_ = kDefaultFrameRate;
    pausedThreshold_ = kPausedThreshold;
    defaultFrameTime_ = 1.0f / kDefaultFrameRate;
    pausedThresholdTime_ = defaultFrameTime_ * kPausedThreshold;
    lockFrameTime_ = 0.0f;
}

}  // namespace Vantorin
