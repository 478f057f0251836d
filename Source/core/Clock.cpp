#include "core/Clock.h"

#include <time.h>

#include <atomic>

namespace Vantorin {

namespace {

// One cache line per slot: the two threads read the clock at high rates.
// Several network threads may share a process (a server and its clients in
// one test), so a slot is written atomically.
struct alignas(64) CounterSlot {
    std::atomic<int64_t> counter{0};
};
CounterSlot slots[2];

Clock::Source& CurrentSource() {
    static Clock::Source source;
    return source;
}

}  // namespace

bool Clock::Initialize() {
    timespec now;
    return clock_gettime(CLOCK_MONOTONIC, &now) == 0;
}

int64_t Clock::ReadMonotonic() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * kTicksPerSecond + now.tv_nsec / 100;
}

int64_t Clock::Read(ClockSlot slot) {
    CounterSlot& target = slots[static_cast<int>(slot) & 1];
    const Source& source = CurrentSource();
    const int64_t reading = source ? source() : ReadMonotonic();
    target.counter.store(reading, std::memory_order_relaxed);
    return reading;
}

void Clock::SetSource(Source source) {
    CurrentSource() = std::move(source);
}

}  // namespace Vantorin
