/*
 * Times an interval by keeping two tick readings from one clock slot and dividing their difference
 * by a tick frequency shared by all stopwatches.
 */
#include "core/Stopwatch.h"

#include "core/Assert.h"

namespace Vantorin {

// Valid before the set-up too: stopwatches of static objects may run earlier.
int64_t Stopwatch::frequency_ = Clock::kTicksPerSecond;

void Stopwatch::SetUpCounters() {
    const bool readable = Clock::Initialize();
    VANTORIN_ASSERT(AssertError, !readable, "Query for frequency failed.");
    (void)readable;
    frequency_ = Clock::GetFrequency();
}

void Stopwatch::Start() {
    start_ = Clock::Read(slot_);
}

void Stopwatch::Stop() {
    stop_ = Clock::Read(slot_);
}

double Stopwatch::GetElapsedTime() const {
    VANTORIN_ASSERT(AssertError, start_ > stop_, "Stopwatch has not been stopped yet.");
    const uint32_t ticks = static_cast<uint32_t>(static_cast<uint64_t>(stop_ - start_));
    const uint32_t frequency = static_cast<uint32_t>(frequency_);
    return static_cast<double>(ticks) / static_cast<double>(frequency);
}

bool Stopwatch::HasElapsed(double limit) {
    Stop();
    if (GetElapsedTime() > limit) {
        // The clock is read afresh, so time past the limit is dropped: a limit of 1 second noticed
        // at 1.3 starts the next interval from zero.
        Start();
        return true;
    }
    return false;
}

}  // namespace Vantorin
