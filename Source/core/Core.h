#pragma once

#include "core/IntrusiveList.h"
#include "core/Singleton.h"
#include "core/Stopwatch.h"
#include "core/System.h"

namespace Vantorin {

class Core;
class Message;

// Where the tweak bars add the loop's entries (groups "GENERAL" and
// "PROFILER"). The core runs the same whether or not one is registered.
class CoreTweaks {
public:
    virtual ~CoreTweaks() = default;
    // Once, on entry to Core::Run.
    virtual void AddLoopEntries(Core& core) = 0;
    // For every system added, showing its profile value.
    virtual void AddSystemEntry(System& system) = 0;
};

// Owns the list of engine systems and runs the main loop. Systems read the
// frame time and the game time from here.
class Core : public Singleton<Core> {
public:
    Core();
    ~Core() override;

    // Appends a system; the registration order is the update order.
    void AddSystem(System* system);
    // Hands the message to every system in order; a quit (type 7) also ends
    // the loop after the current frame.
    void Broadcast(Message* message);
    // The main loop; returns once a quit was broadcast.
    void Run();
    // One frame of the loop: every system's update with this frame's time.
    // For code that steps frames itself (tests, tools); Run calls it.
    void RunFrame();
    // Unlinks every system, last first.
    void RemoveAllSystems();

    // Flips step mode and returns its new value.
    bool ToggleStepMode();
    // Requests one frame of the default frame time in step mode; a request
    // made outside step mode waits for the first frame in step mode.
    void StepFrame();
    bool GetStepMode() const { return stepMode_; }
    void SetStepMode(bool stepMode) { stepMode_ = stepMode; }

    // The frame time of this frame in seconds, clamped and scaled.
    float GetDt() const { return dt_; }
    // The sum of all scaled frame times.
    float GetGameTime() const { return gameTime_; }
    // 1 / the frame time of this frame before scaling (infinite at frame time 0).
    float GetFrameRate() const { return frameRate_; }
    float GetFrameTimeMultiplier() const { return frameTimeMultiplier_; }
    void SetFrameTimeMultiplier(float multiplier) { frameTimeMultiplier_ = multiplier; }
    bool IsRunning() const { return running_; }
    const IntrusiveList<System>& GetSystems() const { return systems_; }

    // Frame-timing settings shared by the whole program. Each setter derives
    // its time the way the tweak entries do.
    static float GetLockingFrameRate() { return lockingFrameRate_; }
    // Also switches the frame lock on: frames last at least 1 / rate.
    static void SetLockingFrameRate(float rate);
    static float GetDefaultFrameRate() { return defaultFrameRate_; }
    // Leaves the clamp threshold at its previous time until the paused
    // threshold is set again.
    static void SetDefaultFrameRate(float rate);
    static float GetPausedThreshold() { return pausedThreshold_; }
    static void SetPausedThreshold(float threshold);
    static float GetDefaultFrameTime() { return defaultFrameTime_; }
    static float GetPausedThresholdTime() { return pausedThresholdTime_; }
    static float GetLockFrameTime() { return lockFrameTime_; }
    // Restores the start values of the frame-timing settings (lock off).
    static void ResetFrameTiming();

    // Registers the tweak bars' hook (null to remove it).
    static void SetTweaks(CoreTweaks* tweaks) { tweaks_ = tweaks; }

private:
    bool running_ = true;
    Stopwatch stopwatch_;
    float dt_ = 0.0f;
    float frameTimeMultiplier_ = 1.0f;
    float gameTime_ = 0.0f;
    float frameRate_ = 0.0f;
    bool stepMode_ = false;
    bool stepOnce_ = false;
    IntrusiveList<System> systems_;

    static float lockingFrameRate_;
    static float defaultFrameRate_;
    static float pausedThreshold_;
    static float defaultFrameTime_;
    static float pausedThresholdTime_;
    static float lockFrameTime_;
    static CoreTweaks* tweaks_;
};

}  // namespace Vantorin
