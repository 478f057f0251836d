#pragma once

#include <cstdint>
#include <functional>

namespace Vantorin {

// Each thread reads the clock through its own counter variable, so neither
// writes the other's.
enum class ClockSlot { Main = 0, Network = 1 };

// The monotonic clock in ticks of 100 ns (10 MHz). Stopwatches keep only the
// low 32 bits of a tick difference, which at this rate covers 7 minutes.
class Clock {
public:
    static constexpr int64_t kTicksPerSecond = 10000000;
    using Source = std::function<int64_t()>;

    // Checks once that the monotonic clock can be read; false when it cannot.
    static bool Initialize();
    static int64_t GetFrequency() { return kTicksPerSecond; }

    // Reads the clock into the slot's counter variable and returns the reading.
    static int64_t Read(ClockSlot slot);

    // Replaces the monotonic clock with `source` (tests drive frame times
    // through it); an empty source restores the monotonic clock. Not for use
    // while another thread reads the clock.
    static void SetSource(Source source);

    // The monotonic clock itself, whatever source is set.
    static int64_t ReadMonotonic();
};

}  // namespace Vantorin
