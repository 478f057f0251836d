/*
 * Draws from one of two sources: the shared Random() sequence, which other callers also advance,
 * or a state held by the instance.
 */
#include "core/PRNG.h"

#include "core/Random.h"

namespace Vantorin {
namespace PRNG {

void GlobalPRNG::Seed(const unsigned& seed) {
    RandomSeed(seed);
}
int GlobalPRNG::Rand() {
    return Random();
}
int GlobalPRNG::Max() {
    return kRandomMax;
}
float GlobalPRNG::MaxFloat() {
    return 32767.0f;
}

void LCG::Seed(const unsigned& seed) {
    state_ = seed;
}

int LCG::Rand() {
    // Overflow past 64 bits is harmless, since only the low 32 are kept.
    state_ = state_ * multiplier_ + increment_;
    state_ &= 0xFFFFFFFFu;
    return static_cast<int>(state_ & 0x7FFFFFFFu);
}

int LCG::Max() {
    return 0x7FFFFFFF;
}
// The float nearest to 2^31 - 1.
float LCG::MaxFloat() {
    return 2147483648.0f;
}

}  // namespace PRNG
}  // namespace Vantorin
