#include "platform/Clock.h"

#include <time.h>

namespace Vantorin {

namespace {

// One cache line per slot: the two threads read the clock at high rates.
struct alignas(64) CounterSlot {
    int64_t counter = 0;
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
    target.counter = source ? source() : ReadMonotonic();
    return target.counter;
}

void Clock::SetSource(Source source) { CurrentSource() = std::move(source); }

}  // namespace Vantorin
