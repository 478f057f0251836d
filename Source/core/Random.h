#pragma once

#include <functional>

namespace Vantorin {

// The engine's one shared random sequence, used everywhere in place of the C
// library's rand(), whose range and sequence differ between platforms:
// Random() returns 0..RandomMax (32767), so Random() / 32767.0f is a fraction
// in [0, 1] with both ends reachable. The generator is the portable one of the
// C standard's example (state = state * 1103515245 + 12345 modulo 2^32, result
// = bits 16..30 of the state), so a seed gives the same numbers on every
// machine. It starts from seed 1 unless RandomSeed is called; nothing at
// start-up reseeds it. Main thread only: the network thread draws from its own
// PRNG::LCG instances.
constexpr int kRandomMax = 32767;

int Random();
// Seeds both sequences, the shared one and the cosmetic one, with `seed`.
void RandomSeed(unsigned seed);

// A second sequence of the same generator for what only shows and is drawn
// as often as frames come (particles, a storm's flashes): a peer drawing
// more frames than another draws more of these, and the shared sequence,
// which the match's own draws must find alike on every peer, stays where it
// was. Seeded with the shared one. A random source set for tests stands in
// for both sequences, in the order they are drawn.
int CosmeticRandom();
// RandomFloat's range rule over the cosmetic sequence.
float CosmeticRandomFloat(float min, float max);

// For tests that script the draws: while a source is set, Random() and
// CosmeticRandom() return what it gives (held to 0..RandomMax) and leave
// both sequences untouched.
// Returns the source it replaces; an empty one restores the sequence.
using RandomSource = std::function<int()>;
RandomSource SetRandomSource(RandomSource source);

// A float in [min, max], both ends reachable: min + Random() / 32767 *
// (max - min). When min >= max (or either is not a number) returns min without
// drawing a number.
float RandomFloat(float min, float max);

}  // namespace Vantorin
