/*
 * These tests run the real Core frame loop on a hand-driven clock, so frame times are exact and
 * repeatable. A probe system notes the frame time, game time and frame rate it sees, then moves
 * the clock forward to give the current frame its length. That length shows up one frame later,
 * which is why tests compare entry i + 1 with the input of frame i. RunFrames ends the loop by
 * broadcasting a quit message from the probe's own update. The timing settings are static on Core
 * and outlast a test's Core object, so the fixture resets them after each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "AssertRecorder.h"
#include "FakeClock.h"
#include "core/Core.h"
#include "core/Message.h"

namespace Vantorin {
namespace {

// A system that records its updates and messages into a shared log, takes
// `ticks_[frame]` clock ticks per update and runs `onUpdate_` after that.
class ProbeSystem : public System {
public:
    ProbeSystem(const char* name, std::vector<std::string>* log, FakeClock* clock = nullptr)
        : name_(name), log_(log), clock_(clock) {}
    const char* GetName() const override { return name_; }
    void HandleMessage(Message* message) override {
        log_->push_back(std::string(name_) + ":msg" + std::to_string(message->type_));
    }
    // The number of values recorded so far serves as the frame index, so it is read before the
    // push. Core's values are recorded before the clock moves, because they must reflect the
    // previous frame and not this one.
    void Update() override {
        const size_t frame = dts_.size();
        Core* core = Singleton<Core>::Instance();
        log_->push_back(std::string(name_) + ":update");
        dts_.push_back(core->GetDt());
        gameTimes_.push_back(core->GetGameTime());
        frameRates_.push_back(core->GetFrameRate());
        // Frames beyond the end of ticks_ take no time from the probe, so a test lists only the
        // durations it cares about.
        if (clock_ && frame < ticks_.size()) clock_->AdvanceTicks(ticks_[frame]);
        if (onUpdate_) onUpdate_(frame);
    }

    // Only the pointer is kept, so the string must outlive the probe; the tests pass literals.
    const char* name_;
    std::vector<std::string>* log_;
    FakeClock* clock_;
    std::vector<int64_t> ticks_;
    // Receives the zero-based frame index and may stay empty.
    std::function<void(size_t)> onUpdate_;
    std::vector<float> dts_;
    std::vector<float> gameTimes_;
    std::vector<float> frameRates_;
};

// The message lives on the stack, which works because systems handle it before Broadcast returns,
// as the log order in the quit test shows.
void BroadcastQuit() {
    Message quit(MessageType::Quit);
    Singleton<Core>::Instance()->Broadcast(&quit);
}

class CoreTest : public ::testing::Test {
protected:
    void TearDown() override { Core::ResetFrameTiming(); }

    // Runs `frames` frames of `probe` (the last system): it quits in the last one.
    static void RunFrames(Core& core, ProbeSystem& probe, size_t frames) {
        // The test's own hook is kept and still runs first in every frame, then goes back in place
        // after the run. Frames are counted from the probe's first update ever, so pass a probe
        // that has not run yet and at least one frame; otherwise the quit condition may never
        // match and Run would not return.
        std::function<void(size_t)> before = probe.onUpdate_;
        probe.onUpdate_ = [before, frames](size_t frame) {
            if (before) before(frame);
            if (frame + 1 == frames) BroadcastQuit();
        };
        core.Run();
        probe.onUpdate_ = before;
    }

    // Rounds instead of truncating, since values such as 0.001 have no exact binary form and could
    // lose a tick. With the 781250 ticks for 5/64 s used below, a second is 10,000,000 ticks and
    // Ticks(0.01) is 100000.
    static int64_t Ticks(double seconds) {
        return static_cast<int64_t>(std::llround(seconds * Clock::kTicksPerSecond));
    }

    FakeClock clock_;
    // Shared by all probes of a test, so it shows the order of calls across systems.
    std::vector<std::string> log_;
};

TEST_F(CoreTest, FrameTimeIsThePreviousMeasurementClampedFromTheThreshold) {
    // A default rate of 64 makes the default frame (1/64 s) and the threshold
    // (5/64 s = 781250 ticks) exact, so "at the threshold" is exact too.
    Core::SetDefaultFrameRate(64.0f);
    // Must follow the default rate, because the threshold is turned into a time when it is set: 5
    // frames / 64 = 0.078125 s.
    Core::SetPausedThreshold(5.0f);
    ASSERT_EQ(Core::GetPausedThresholdTime(), 0.078125f);

    struct Case {
        const char* what;
        int64_t ticks;  // duration of the frame's updates
        float nextDt;   // frame time of the following frame
    };
    const Case cases[] = {
        {"short frame kept", 100000, 0.01f},
        {"just below the threshold kept", 781249, 0.0781249f},
        {"at the threshold clamped", 781250, 1.0f / 64.0f},
        {"far above clamped", Ticks(3.0), 1.0f / 64.0f},
        {"nothing measured", 0, 0.0f},
    };
    Core core;
    ProbeSystem probe("Probe", &log_, &clock_);
    for (const Case& c : cases) probe.ticks_.push_back(c.ticks);
    core.AddSystem(&probe);
    // One frame more than there are cases, so that the last duration is also seen as a frame time.
    RunFrames(core, probe, std::size(cases) + 1);

    ASSERT_EQ(probe.dts_.size(), std::size(cases) + 1);
    EXPECT_EQ(probe.dts_[0], 0.0f);  // nothing measured before the first frame
    EXPECT_TRUE(std::isinf(probe.frameRates_[0]));
    // Game time already includes the current frame's own frame time: after the first case it is
    // 0.01, after the second 0.0881249.
    float gameTime = 0.0f;
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_FLOAT_EQ(probe.dts_[i + 1], cases[i].nextDt) << cases[i].what;
        gameTime += probe.dts_[i + 1];
        EXPECT_FLOAT_EQ(probe.gameTimes_[i + 1], gameTime) << cases[i].what;
    }
    EXPECT_FLOAT_EQ(probe.frameRates_[1], 100.0f);
    // The probe is declared after the core and is therefore destroyed first, so it has to be
    // unlinked while both still exist. The same holds for the other tests that end this way.
    core.RemoveAllSystems();
}

// The default threshold is 5/60 s, about 83.3 ms, which lies between the two durations.
TEST_F(CoreTest, DefaultsClampAt100MsButNot80Ms) {
    Core core;
    ProbeSystem probe("Probe", &log_, &clock_);
    probe.ticks_ = {Ticks(0.100), Ticks(0.080)};
    core.AddSystem(&probe);
    RunFrames(core, probe, 3);
    EXPECT_FLOAT_EQ(probe.dts_[1], 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(probe.dts_[2], 0.080f);
    core.RemoveAllSystems();
}

TEST_F(CoreTest, DefaultFrameRateLeavesTheThresholdUntilItIsSetAgain) {
    Core::SetDefaultFrameRate(30.0f);
    EXPECT_FLOAT_EQ(Core::GetDefaultFrameTime(), 1.0f / 30.0f);
    EXPECT_FLOAT_EQ(Core::GetPausedThresholdTime(), 5.0f / 60.0f);
    Core core;
    ProbeSystem probe("Probe", &log_, &clock_);
    // 0.09 s is above the old threshold of 0.0833 s but below 5/30 = 0.1667 s, so clamping proves
    // that the old one is still in force. The replacement value is already the new default frame.
    probe.ticks_ = {Ticks(0.09)};
    core.AddSystem(&probe);
    RunFrames(core, probe, 2);
    EXPECT_FLOAT_EQ(probe.dts_[1], 1.0f / 30.0f);  // clamped against the old 5/60 s

    Core::SetPausedThreshold(5.0f);
    EXPECT_FLOAT_EQ(Core::GetPausedThresholdTime(), 5.0f / 30.0f);
    core.RemoveAllSystems();
}

TEST_F(CoreTest, StepModeRunsZeroFramesAndSingleSteps) {
    Core core;
    ProbeSystem probe("Probe", &log_, &clock_);
    probe.ticks_.assign(8, Ticks(0.01));
    // Frame actions: a step requested outside step mode stays pending until
    // the first frame in step mode.
    probe.onUpdate_ = [&core](size_t frame) {
        // This request is used up in frame 2, the first one after the toggle in frame 1.
        if (frame == 0) core.StepFrame();
        if (frame == 1) {
            EXPECT_TRUE(core.ToggleStepMode());
        }
        // Frame 3 itself has zero time; the step it requests is frame 4.
        if (frame == 3) core.StepFrame();
        if (frame == 5) {
            EXPECT_FALSE(core.ToggleStepMode());
        }
    };
    core.SetFrameTimeMultiplier(2.0f);
    core.AddSystem(&probe);
    RunFrames(core, probe, 8);

    const float step = 2.0f / 60.0f;  // default frame x multiplier
    const float expected[] = {0.0f, 0.02f, step, 0.0f, step, 0.0f, 0.02f, 0.02f};
    ASSERT_EQ(probe.dts_.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_NEAR(probe.dts_[i], expected[i], 1e-6) << "frame " << i;
    // The frame rate ignores the multiplier: a stopped frame gives infinity, and a step gives 60
    // although its scaled time is 2/60 s.
    EXPECT_TRUE(std::isinf(probe.frameRates_[3]));
    EXPECT_FLOAT_EQ(probe.frameRates_[4], 60.0f);
    core.RemoveAllSystems();
}

TEST_F(CoreTest, MultiplierZeroStopsGameTimeButNotTheSystems) {
    Core core;
    ProbeSystem probe("Probe", &log_, &clock_);
    probe.ticks_.assign(5, Ticks(0.01));
    probe.onUpdate_ = [&core](size_t frame) {
        // Frame 1 already has its frame time when this runs, so the zero takes effect from frame 2
        // and game time stays at its frame 1 value.
        if (frame == 1) core.SetFrameTimeMultiplier(0.0f);
    };
    core.AddSystem(&probe);
    RunFrames(core, probe, 5);
    ASSERT_EQ(probe.dts_.size(), 5u);
    for (size_t frame = 2; frame < 5; ++frame) {
        EXPECT_EQ(probe.dts_[frame], 0.0f);
        EXPECT_FLOAT_EQ(probe.gameTimes_[frame], probe.gameTimes_[1]);
        EXPECT_FLOAT_EQ(probe.frameRates_[frame], 100.0f);  // unscaled
    }
    core.RemoveAllSystems();
}

TEST_F(CoreTest, QuitReachesEverySystemAndTheFrameFinishes) {
    Core core;
    ProbeSystem input("Input", &log_), window("Window", &log_), sound("Sound", &log_);
    // Window quits from the middle of the list. The message reaches all three at once, Window
    // included, and Sound still gets its update before the loop ends.
    window.onUpdate_ = [](size_t frame) {
        if (frame == 1) BroadcastQuit();
    };
    core.AddSystem(&input);
    core.AddSystem(&window);
    core.AddSystem(&sound);
    core.Run();
    const std::vector<std::string> expected = {
        "Input:update", "Window:update", "Sound:update",  // frame 0
        "Input:update", "Window:update", "Input:msg7",   "Window:msg7", "Sound:msg7",
        "Sound:update",  // frame 1 ends
    };
    EXPECT_EQ(log_, expected);
    EXPECT_FALSE(core.IsRunning());
    core.RemoveAllSystems();
}

TEST_F(CoreTest, BroadcastPassesOtherMessagesInOrderAndKeepsRunning) {
    Core core;
    ProbeSystem a("A", &log_), b("B", &log_);
    core.AddSystem(&a);
    core.AddSystem(&b);
    Message key(MessageType::VirtualKey);
    core.Broadcast(&key);
    // Holds without a call to Run, so a core counts as running before its loop starts.
    EXPECT_TRUE(core.IsRunning());
    EXPECT_EQ(log_, (std::vector<std::string>{"A:msg0", "B:msg0"}));
    core.RemoveAllSystems();
}

TEST_F(CoreTest, ProfileValuesAreUpdateSecondsTimes100) {
    if (!VANTORIN_DEVELOPMENT) GTEST_SKIP() << "no profiler in this configuration";
    Core core;
    ProbeSystem fast("Fast", &log_, &clock_), slow("Slow", &log_, &clock_);
    fast.ticks_ = {Ticks(0.001)};
    slow.ticks_ = {Ticks(0.005)};
    core.AddSystem(&fast);
    core.AddSystem(&slow);
    RunFrames(core, slow, 1);
    // 0.001 s x 100 = 0.1. Each probe moves the clock only inside its own update, so Slow shows
    // 0.5 and not the sum of 0.6.
    EXPECT_FLOAT_EQ(fast.GetProfileValue(), 0.1f);
    EXPECT_FLOAT_EQ(slow.GetProfileValue(), 0.5f);
    core.RemoveAllSystems();
}

TEST_F(CoreTest, FrameLockMakesFramesLastAtLeastTheLockTime) {
    Core::SetLockingFrameRate(100.0f);
    EXPECT_FLOAT_EQ(Core::GetLockFrameTime(), 0.01f);
    clock_.autoAdvance_ = 100;  // every reading takes 10 us, so the wait ends
    Core core;
    ProbeSystem probe("Probe", &log_, &clock_);
    probe.ticks_ = {Ticks(0.002), Ticks(0.02)};
    core.AddSystem(&probe);
    RunFrames(core, probe, 3);
    // A short frame is stretched to the lock time; a long one is not made longer.
    EXPECT_GE(probe.dts_[1], 0.01f);
    // Clock readings can push the frame slightly past the lock time; the margin of 0.0001 s leaves
    // room for ten readings of 10 us.
    EXPECT_LT(probe.dts_[1], 0.0101f);
    EXPECT_GE(probe.dts_[2], 0.02f);
    EXPECT_LT(probe.dts_[2], 0.0201f);
    core.RemoveAllSystems();
}

TEST_F(CoreTest, LockStartsOffAndResetTurnsItOff) {
    EXPECT_EQ(Core::GetLockFrameTime(), 0.0f);
    EXPECT_EQ(Core::GetLockingFrameRate(), 60.0f);
    // Setting the rate it already reports still changes something: this call is what turns the
    // lock on.
    Core::SetLockingFrameRate(60.0f);
    EXPECT_FLOAT_EQ(Core::GetLockFrameTime(), 1.0f / 60.0f);
    Core::ResetFrameTiming();
    EXPECT_EQ(Core::GetLockFrameTime(), 0.0f);
}

TEST_F(CoreTest, RemoveAllSystemsUnlinksFromTheBackAndTheCoreCleansUp) {
    AssertRecorder recorder;
    // Declared outside the core's scope so that they outlive it and can be inspected afterwards.
    ProbeSystem a("A", &log_), b("B", &log_), c("C", &log_);
    {
        Core core;
        core.AddSystem(&a);
        core.AddSystem(&b);
        core.AddSystem(&c);
        EXPECT_EQ(core.GetSystems().Size(), 3);
        EXPECT_EQ(core.GetSystems().Last()->GetName(), std::string("C"));
    }  // destroyed with its systems linked: it unlinks them itself
    EXPECT_EQ(a.GetList(), nullptr);
    EXPECT_EQ(c.GetList(), nullptr);
    EXPECT_EQ(recorder.Count(), 0u);
}

TEST_F(CoreTest, SecondCoreIsReported) {
    REQUIRE_ASSERTIONS();
    AssertRecorder recorder;
    Core first;
    {
        Core second;
        EXPECT_TRUE(recorder.Saw("An instance of class Vantorin::Core already exists."));
        // The newest core takes over as the singleton instance.
        EXPECT_EQ(Singleton<Core>::Instance(), &second);
    }
}

class RecordingTweaks : public CoreTweaks {
public:
    void AddLoopEntries(Core&) override { ++loopEntries_; }
    void AddSystemEntry(System& system) override { names_.push_back(system.GetName()); }
    int loopEntries_ = 0;
    std::vector<std::string> names_;
};

TEST_F(CoreTest, TweakHookSeesEverySystemAndTheLoopOnce) {
    RecordingTweaks tweaks;
    // Core keeps this in static state, so it is cleared again below before the local object goes
    // away.
    Core::SetTweaks(&tweaks);
    {
        Core core;
        ProbeSystem a("A", &log_), b("B", &log_);
        core.AddSystem(&a);
        core.AddSystem(&b);
        RunFrames(core, b, 3);
        core.RemoveAllSystems();
    }
    Core::SetTweaks(nullptr);
    // Three frames were run, yet the loop and each system are announced once, not per frame.
    EXPECT_EQ(tweaks.loopEntries_, 1);
    EXPECT_EQ(tweaks.names_, (std::vector<std::string>{"A", "B"}));
}

}  // namespace
}  // namespace Vantorin
