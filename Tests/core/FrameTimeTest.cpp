/*
 * Checks the helpers that change a value by the core's frame time or game time, using a fake clock
 * so the expected numbers can be worked out by hand. The fixture runs a Core for five short frames
 * through a driver system, and the test bodies then call the helpers against the time that run
 * left behind. The last test uses no fixture, so there is no Core, and the helpers must report
 * that and leave the value alone.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "AssertRecorder.h"
#include "FakeClock.h"
#include "core/Core.h"
#include "core/FrameTime.h"
#include "core/Message.h"
#include "core/Vector3.h"

namespace Vantorin {
namespace {

// Runs `frames` frames of 1/16 s each, after which the core's dt is 1/16 s
// and its game time (frames - 1) / 16 s (the first frame has no time).
class TimedFrameDriver : public System {
public:
    TimedFrameDriver(FakeClock* clock, int frames) : clock_(clock), frames_(frames) {}
    const char* GetName() const override { return "Driver"; }
    void HandleMessage(Message*) override {}
    void Update() override {
        // The clock moves inside the update, so the core sees the time at its next frame: five
        // updates give four measured steps, 4 / 16 = 0.25 s.
        clock_->AdvanceTicks(Clock::kTicksPerSecond / 16);
        // Quit goes out during the last wanted frame, which is what lets Run return to SetUp.
        if (++frame_ == frames_) {
            Message quit(MessageType::Quit);
            Singleton<Core>::Instance()->Broadcast(&quit);
        }
    }
    FakeClock* clock_;
    int frames_;
    int frame_ = 0;
};

class FrameTimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        TimedFrameDriver driver(&clock_, 5);
        core_.AddSystem(&driver);
        core_.Run();
        // The driver is a local of SetUp, so the core has to let go of it before SetUp returns.
        // The asserts below show that dt and game time outlast the removal.
        core_.RemoveAllSystems();
        ASSERT_EQ(core_.GetDt(), 0.0625f);
        ASSERT_EQ(core_.GetGameTime(), 0.25f);
    }
    // Declared before core_, so it is built first and destroyed last.
    FakeClock clock_;
    Core core_;
};

using TowardsFunction = void (*)(float*, float, float);

TEST_F(FrameTimeTest, TowardsFunctionsStepByRateTimesDtAndLandExactly) {
    // rate 16 x dt 1/16 s = a step of exactly 1.
    struct Case {
        const char* name;
        TowardsFunction function;
        float value, target, expected;
    };
    const Case cases[] = {
        {"increase by one step", IncreaseTowards, 0.0f, 5.0f, 1.0f},
        {"increase, gap equal to the step", IncreaseTowards, 4.0f, 5.0f, 5.0f},
        {"increase, gap below the step", IncreaseTowards, 4.5f, 5.0f, 5.0f},
        {"increase ignores a lower target", IncreaseTowards, 3.0f, 1.0f, 3.0f},
        {"decrease by one step", DecreaseTowards, 5.0f, 0.0f, 4.0f},
        {"decrease, gap equal to the step", DecreaseTowards, 1.0f, 0.0f, 0.0f},
        {"decrease ignores a higher target", DecreaseTowards, 1.0f, 3.0f, 1.0f},
        {"move up", MoveTowards, 0.0f, 5.0f, 1.0f},
        {"move down", MoveTowards, 0.0f, -5.0f, -1.0f},
        {"move lands", MoveTowards, -0.25f, 0.0f, 0.0f},
        {"move at the target", MoveTowards, 2.0f, 2.0f, 2.0f},
    };
    for (const Case& c : cases) {
        float value = c.value;
        c.function(&value, c.target, 16.0f);
        // Exact comparison works because these values and the step of 1 have exact binary forms.
        // "move lands" has a gap of 0.25, less than the step, so it must give 0 and not 0.75.
        EXPECT_EQ(value, c.expected) << c.name;
    }
}

TEST_F(FrameTimeTest, MoveVectorTowardsStepsTenUnitsPerSecond) {
    // dt 1/16 s: a step of 0.625 units.
    struct Case {
        const char* name;
        Vector3 current, target, expected;
    };
    // For the diagonal, (3, 0, 4) has length 5, so the step is 0.625 * (0.6, 0, 0.8) = (0.375, 0,
    // 0.5). At the target the distance is 0, and a plain division by it would give NaN, which
    // fails the checks below.
    const Case cases[] = {
        {"at the target", {1, 2, 3}, {1, 2, 3}, {1, 2, 3}},
        {"one step along x", {0, 0, 0}, {5, 0, 0}, {0.625f, 0, 0}},
        {"one step along a diagonal", {0, 0, 0}, {3, 0, 4}, {0.375f, 0, 0.5f}},
        {"less than a step lands", {1, 1, 1}, {1, 1.5f, 1}, {1, 1.5f, 1}},
        {"exactly a step moves by it", {0, 0, 0}, {0, 0, -0.625f}, {0, 0, -0.625f}},
    };
    for (const Case& c : cases) {
        Vector3 current = c.current;
        MoveVectorTowards(&current, &c.target);
        EXPECT_NEAR(current.x, c.expected.x, 1e-6) << c.name;
        EXPECT_NEAR(current.y, c.expected.y, 1e-6) << c.name;
        EXPECT_NEAR(current.z, c.expected.z, 1e-6) << c.name;
    }
}

TEST_F(FrameTimeTest, OscillateSwingsBetweenTheEndsOverGameTime) {
    // Game time is 0.25 s: counted from start 0 at 1 cycle/s that is a quarter cycle.
    struct Case {
        float frequency, start, phase, expected;
    };
    // The place in the cycle is (0.25 - start) * frequency + phase. The fourth row gives 0.25 * 2
    // + 0 = 0.5, the far end at 6; the third gives 0.25, midway at 4.
    const Case cases[] = {
        {1.0f, 0.25f, 0.0f, 2.0f},  // at the start: a
        {1.0f, 0.25f, 0.5f, 6.0f},  // half a cycle later: b
        {1.0f, 0.0f, 0.0f, 4.0f},   // a quarter cycle: half way
        {2.0f, 0.0f, 0.0f, 6.0f},   // twice as fast: half a cycle
        {1.0f, 0.25f, 1.0f, 2.0f},  // a whole cycle: back at a
    };
    for (const Case& c : cases) {
        // Lies outside the range 2 to 6, so a call that wrote nothing would fail in every row.
        float out = -1.0f;
        Oscillate(&out, 2.0f, 6.0f, c.frequency, c.start, c.phase);
        EXPECT_NEAR(out, c.expected, 1e-5) << c.frequency << " " << c.start << " " << c.phase;
    }
}

TEST(FrameTimeWithoutCoreTest, ReportsAndLeavesTheValue) {
    AssertRecorder recorder;
    float value = 1.0f;
    IncreaseTowards(&value, 2.0f, 1.0f);
    MoveTowards(&value, 0.0f, 1.0f);
    Oscillate(&value, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f);
    EXPECT_EQ(value, 1.0f);
    // Each of the three calls above reports once; in other builds only the unchanged value is
    // checked.
    if (VANTORIN_DEVELOPMENT) {
        EXPECT_EQ(recorder.Count(), 3u);
        EXPECT_TRUE(recorder.Saw("Instance of class Vantorin::Core does not exist."));
    }
}

}  // namespace
}  // namespace Vantorin
