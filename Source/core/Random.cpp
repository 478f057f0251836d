/*
 * Two generator states advance separately through one step function, and a scripted source, when
 * installed, is asked before either of them. The float functions scale one integer draw, so they
 * follow the same route. The states and the source are unlocked globals.
 */
#include "core/Random.h"

#include <cstdint>
#include <utility>

namespace Vantorin {
namespace {

uint32_t randomState = 1;
uint32_t cosmeticState = 1;

int Next(uint32_t& state) {
    // Unsigned arithmetic wraps modulo 2^32; state 1 becomes 1103527590, which yields 16838.
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 16) & 0x7FFF);
}

// 1/32767 as the single-precision constant, so that 32767 reaches the top.
constexpr float kFraction = 3.0518509e-05f;

RandomSource& Source() {
    // Built on first call, so draws made during static initialization find a constructed object.
    static RandomSource source;
    return source;
}

int Scripted(const RandomSource& source) {
    const int value = source();
    return value < 0 ? 0 : (value > kRandomMax ? kRandomMax : value);
}

}  // namespace

int Random() {
    if (const RandomSource& source = Source()) return Scripted(source);
    return Next(randomState);
}

int CosmeticRandom() {
    if (const RandomSource& source = Source()) return Scripted(source);
    return Next(cosmeticState);
}

float CosmeticRandomFloat(float min, float max) {
    // Negated so that NaN bounds also return here.
    if (!(min < max)) return min;
    return min + static_cast<float>(CosmeticRandom()) * kFraction * (max - min);
}

RandomSource SetRandomSource(RandomSource source) {
    // After the swap the parameter holds the previous source.
    std::swap(Source(), source);
    return source;
}

void RandomSeed(unsigned seed) {
    randomState = seed;
    cosmeticState = seed;
}

float RandomFloat(float min, float max) {
    if (!(min < max)) return min;
    return min + static_cast<float>(Random()) * kFraction * (max - min);
}

}  // namespace Vantorin
