/*
 * Checks time measurement in ticks of a ten-megahertz clock. Most tests put a fake clock in place
 * and advance it by hand, so the expected seconds are exact and nothing waits. The last one reads
 * the real clock around a short sleep.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>

#include "AssertRecorder.h"
#include "FakeClock.h"
#include "core/Clock.h"
#include "core/Stopwatch.h"

namespace Vantorin {
namespace {

TEST(StopwatchTest, ElapsedKeepsTheLow32BitsOfTenMegahertzTicks) {
    FakeClock clock;
    struct Case {
        const char* what;
        int64_t ticks;
        double seconds;
    };
    // Ticks are kept modulo 2^32, about 429.5 s. 2^32 + 10000000 ticks leave 10000000, which reads
    // as 1 s.
    const Case cases[] = {
        {"nothing", 0, 0.0},
        {"half a second", 5000000, 0.5},
        {"thirty seconds", 300000000, 30.0},
        {"just below the wrap", 0xFFFFFFFFll, 4294967295.0 / 1e7},
        {"wraps after 2^32 ticks", (1ll << 32) + 10000000, 1.0},
    };
    for (const Case& c : cases) {
        Stopwatch watch;
        watch.Start();
        clock.AdvanceTicks(c.ticks);
        watch.Stop();
        EXPECT_DOUBLE_EQ(watch.GetElapsedTime(), c.seconds) << c.what;
    }
}

TEST(StopwatchTest, StartAfterStopIsReported) {
    REQUIRE_ASSERTIONS();
    AssertRecorder recorder;
    FakeClock clock;
    Stopwatch watch;
    // Stop comes before Start, so the watch is running when its time is asked for, and that is
    // what gets reported.
    watch.Stop();
    clock.AdvanceTicks(10);
    watch.Start();
    watch.GetElapsedTime();
    ASSERT_EQ(recorder.Count(), 1u);
    EXPECT_EQ(recorder.Reports()[0].message, "Stopwatch has not been stopped yet.");
    EXPECT_EQ(recorder.Reports()[0].file, "Stopwatch.cpp");
}

TEST(StopwatchTest, HasElapsedFiresOncePerLimitAndRestarts) {
    FakeClock clock;
    Stopwatch watch;
    watch.Start();
    int fired = 0;
    int firstFrame = -1;
    // 35 frames of 0.1 s against a limit of 1 s.
    for (int frame = 1; frame <= 35; ++frame) {
        clock.AdvanceTicks(Clock::kTicksPerSecond / 10);
        if (watch.HasElapsed(1.0)) {
            ++fired;
            if (firstFrame < 0) firstFrame = frame;
        }
    }
    // Exactly 1 s is not more than the limit: the first fires at 1.1 s and
    // each restart begins a new second.
    EXPECT_EQ(firstFrame, 11);
    // A restart counts from the frame that fired, not from the limit, so the 0.1 s beyond it is
    // lost: the frames are 11, 22 and 33, and the last two frames are not enough for a fourth.
    EXPECT_EQ(fired, 3);
}

TEST(StopwatchTest, SlotsReadTheSameClock) {
    FakeClock clock;
    Stopwatch main;
    Stopwatch network(ClockSlot::Network);
    EXPECT_EQ(main.GetSlot(), ClockSlot::Main);
    main.Start();
    network.Start();
    // 2500000 ticks at ten million a second are 0.25 s.
    clock.AdvanceTicks(2500000);
    main.Stop();
    network.Stop();
    EXPECT_DOUBLE_EQ(main.GetElapsedTime(), 0.25);
    EXPECT_DOUBLE_EQ(network.GetElapsedTime(), 0.25);
}

TEST(ClockTest, MonotonicClockCountsTenMegahertz) {
    // The counters are set up before the clock is initialised and read.
    Stopwatch::SetUpCounters();
    ASSERT_TRUE(Clock::Initialize());
    const int64_t before = Clock::Read(ClockSlot::Main);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Read through the other slot on purpose: the difference makes sense only if both slots share
    // one time base.
    const int64_t after = Clock::Read(ClockSlot::Network);
    // At least the 20 ms slept; generously bounded above for loaded machines.
    EXPECT_GE(after - before, 200000);
    // 50000000 ticks are 5 s, against the 200000 ticks of the 20 ms sleep.
    EXPECT_LT(after - before, 50000000);
}

}  // namespace
}  // namespace Vantorin
