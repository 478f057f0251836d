#pragma once

#include <atomic>
#include <cstdint>

#include "core/Clock.h"

namespace Vantorin {

// Replaces the monotonic clock while it lives. Time moves only when a test
// advances it, plus `autoAdvance_` ticks on every reading (for busy waits).
// A network thread may read it while the test advances it.
class FakeClock {
public:
    FakeClock() {
        Clock::SetSource([this] { return now_ += autoAdvance_; });
    }
    ~FakeClock() { Clock::SetSource(nullptr); }
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    void AdvanceTicks(int64_t ticks) { now_ += ticks; }
    void Advance(double seconds) {
        AdvanceTicks(static_cast<int64_t>(seconds * Clock::kTicksPerSecond + 0.5));
    }

    std::atomic<int64_t> now_{1000};
    int64_t autoAdvance_ = 0;
};

}  // namespace Vantorin
