#pragma once

#include <cstdint>

#include "core/Clock.h"

namespace Vantorin {

// Measures real time with the monotonic clock. The main thread's stopwatches
// read it through the main slot (the default), the network thread's through
// the network slot.
class Stopwatch {
public:
    explicit Stopwatch(ClockSlot slot = ClockSlot::Main) : slot_(slot) {}

    // One-time set-up of the clock frequency, made by the entry point right
    // after the data-file cache is built.
    static void SetUpCounters();

    void Start();
    void Stop();
    // Seconds from start to stop. Only the low 32 bits of the tick difference
    // count, so intervals beyond about 7 minutes wrap.
    double GetElapsedTime() const;
    // Stops the watch; when more than `limit` seconds passed since the start,
    // restarts it and returns true. Otherwise it keeps running from its old start.
    bool HasElapsed(double limit);

    int64_t GetStart() const { return start_; }
    ClockSlot GetSlot() const { return slot_; }
    void SetSlot(ClockSlot slot) { slot_ = slot; }

private:
    int64_t start_ = 0;
    int64_t stop_ = 0;
    ClockSlot slot_;

    static int64_t frequency_;
};

}  // namespace Vantorin
