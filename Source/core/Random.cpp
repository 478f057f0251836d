#include "core/Random.h"

#include <cstdint>
#include <utility>

namespace Vantorin {
namespace {

uint32_t randomState = 1;

RandomSource& Source() {
    static RandomSource source;
    return source;
}

}  // namespace

int Random() {
    if (const RandomSource& source = Source()) {
        const int value = source();
        return value < 0 ? 0 : (value > RandomMax ? RandomMax : value);
    }
    randomState = randomState * 1103515245u + 12345u;
    return static_cast<int>((randomState >> 16) & 0x7FFF);
}

RandomSource SetRandomSource(RandomSource source) {
    std::swap(Source(), source);
    return source;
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
