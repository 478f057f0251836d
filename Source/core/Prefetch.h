#pragma once

#include <cstddef>
#include <cstdint>

namespace Vantorin {

// The size of a cache line on the processors we build for.
constexpr size_t kCacheLineBytes = 64;

// Asks the processor to start loading the cache lines that hold `bytes`
// bytes from `address`, so that a later read finds them at hand. A hint
// only: it changes nothing and never faults, whatever the address (one
// whose memory is no longer in use costs only the load).
inline void Prefetch(const void* address, size_t bytes) {
    if (address == nullptr || bytes == 0) return;
    const uintptr_t first = reinterpret_cast<uintptr_t>(address) & ~uintptr_t(kCacheLineBytes - 1);
    const uintptr_t last = reinterpret_cast<uintptr_t>(address) + bytes - 1;
    for (uintptr_t line = first; line <= last; line += kCacheLineBytes)
        __builtin_prefetch(reinterpret_cast<const void*>(line));
    // The compiler counts a prefetch as no effect at all: a helper that only
    // prefetches would pass for a pure function, and a call to it whose
    // (absent) result goes unused would be dropped before it is inlined.
    // An empty volatile statement is an effect it has to keep.
    asm volatile("");
}

}  // namespace Vantorin
