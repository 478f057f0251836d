#include "core/Random.h"

#include <cstdint>

namespace Vantorin {
namespace {

uint32_t randomState = 1;

}  // namespace

int Random() {
    randomState = randomState * 1103515245u + 12345u;
    return static_cast<int>((randomState >> 16) & 0x7FFF);
}

void RandomSeed(unsigned seed) {
    randomState = seed;
}

float RandomFloat(float min, float max) {
    if (!(min < max)) return min;
    // 1/32767 as the single-precision constant, so that Random() == 32767
    // reaches max.
    return min + static_cast<float>(Random()) * 3.0518509e-05f * (max - min);
}

}  // namespace Vantorin
