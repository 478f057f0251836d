#pragma once

#include <cstdint>

namespace Vantorin {

// Checks that a byte holds a power-of-two number of bits, which the bit
// streams' offset arithmetic relies on; reports (level 1) when it does not.
void CheckByteWidth();
// The shared form of the check, for any byte width.
bool CheckByteWidth(int bitsPerByte);

// Self-checks of the bit routines, run when the network testing state starts.
// Each reports a failing comparison and returns false; the seed is the clock
// when none is given.
bool TestClearBits(uint32_t seed = 0);
bool TestCopyBits(uint32_t seed = 0);

}  // namespace Vantorin
