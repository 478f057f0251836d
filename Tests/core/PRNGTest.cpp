/*
 * Pins exact outputs of the random number generators, so a change to the arithmetic shows up as a
 * changed number. LCG objects each hold their own state, while Random, RandomFloat and GlobalPRNG
 * draw from one shared sequence. CosmeticRandom runs on a separate state that the same RandomSeed
 * restarts. The shared state outlives a test, so the tests that expect exact numbers seed first
 * and then draw in a fixed order; one extra draw would shift the values after it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "core/PRNG.h"
#include "core/Random.h"

namespace Vantorin {
namespace {

// Advances the caller's generator: a second call carries on where the first stopped unless Seed is
// called between.
std::vector<int> Draw(PRNG::BasePRNG& generator, int count) {
    std::vector<int> values;
    for (int i = 0; i < count; ++i) values.push_back(generator.Rand());
    return values;
}

TEST(LCGTest, KnownSequences) {
    struct Case {
        uint64_t multiplier, increment;
        unsigned seed;
        std::vector<int> expected;
    };
    const Case cases[] = {
        // The network identities' constants.
        {1103515245, 12345, 0, {12345, 1406932606, 654583775, 1449466924}},
        {1103515245, 12345, 123456789, {231794730, 1126946331, 1757975480}},
        // The network system's constants.
        {22695477, 1, 0, {1, 22695478, 8561967, 719750332}},
    };
    for (const Case& c : cases) {
        PRNG::LCG generator;
        generator.SetMultiplier(c.multiplier);
        generator.SetIncrement(c.increment);
        generator.Seed(c.seed);
        // The state is stepped before it is returned: seed 0 gives 0 * 1103515245 + 12345 = 12345
        // first, not 0.
        EXPECT_EQ(Draw(generator, static_cast<int>(c.expected.size())), c.expected)
            << c.multiplier << " seed " << c.seed;
    }
}

TEST(LCGTest, KeepsThirtyTwoBitsOfStateAndReturnsThirtyOne) {
    PRNG::LCG generator(1103515245, 12345);
    generator.Seed(0);
    generator.Rand();
    // The state is 12345 * 1103515245 + 12345 modulo 2^32 = 3554416254; dropping bit 31 subtracts
    // 2147483648 and leaves 1406932606.
    EXPECT_EQ(generator.Rand(), 1406932606);
    // Bit 31 stays in the state (it feeds the next step) but not in the result.
    EXPECT_EQ(generator.GetState(), 3554416254u);
    EXPECT_EQ(generator.Rand(), 654583775);

    // A seed with the top bit set is kept whole.
    generator.Seed(0xFFFFFFFFu);
    EXPECT_EQ(generator.GetState(), 0xFFFFFFFFu);
    generator.Rand();
    EXPECT_LE(generator.GetState(), 0xFFFFFFFFu);
}

TEST(LCGTest, SameSeedSameNumbersAndReseedingRestarts) {
    PRNG::LCG a(22695477, 1), b(22695477, 1);
    a.Seed(42);
    b.Seed(42);
    const std::vector<int> first = Draw(a, 50);
    EXPECT_EQ(Draw(b, 50), first);
    a.Seed(42);
    EXPECT_EQ(Draw(a, 50), first);
    EXPECT_EQ(a.Max(), 2147483647);
    // 2147483647 has no exact float; the nearest one is 2147483648.
    EXPECT_EQ(a.MaxFloat(), 2147483648.0f);
}

TEST(RandomTest, SeedOneGivesThePortableSequence) {
    RandomSeed(1);
    std::vector<int> values;
    for (int i = 0; i < 10; ++i) values.push_back(Random());
    EXPECT_EQ(values,
              (std::vector<int>{16838, 5758, 10113, 17515, 31051, 5627, 23010, 7419, 16212, 4086}));
}

TEST(RandomTest, StaysInRange) {
    RandomSeed(7);
    int lowest = kRandomMax, highest = 0;
    for (int i = 0; i < 100000; ++i) {
        const int value = Random();
        lowest = std::min(lowest, value);
        highest = std::max(highest, value);
    }
    EXPECT_GE(lowest, 0);
    EXPECT_LE(highest, kRandomMax);
    // The range checks alone would pass for a generator stuck on one value, so the draws must also
    // spread over nearly all of 0 to 32767.
    EXPECT_GT(highest - lowest, 32000);
}

TEST(RandomTest, RandomFloatReachesBothEnds) {
    // Seed 0 draws 0 first, seed 24884 draws 32767 first.
    struct Case {
        unsigned seed;
        float min, max, expected;
    };
    const Case cases[] = {
        {0, 2.0f, 10.0f, 2.0f},
        {24884, 2.0f, 10.0f, 10.0f},
        {24884, 0.0f, 1.0f, 1.0f},
        {24884, -5.0f, 5.0f, 5.0f},
        {1, 0.0f, 1.0f, 16838.0f * 3.0518509e-05f},
    };
    for (const Case& c : cases) {
        RandomSeed(c.seed);
        // The draw is scaled by 1/32767, not 1/32768, so 32767 lands on max itself: 2 +
        // 32767/32767 * 8 = 10.
        EXPECT_FLOAT_EQ(RandomFloat(c.min, c.max), c.expected) << c.seed;
    }
}

TEST(RandomTest, RandomFloatWithEmptyRangeDrawsNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float min, max;
    };
    const Case cases[] = {{2.0f, 2.0f}, {3.0f, 1.0f}, {nan, 1.0f}, {1.0f, nan}};
    for (const Case& c : cases) {
        RandomSeed(1);
        const float result = RandomFloat(c.min, c.max);
        // NaN never compares equal to itself, so a NaN min needs isnan instead of EXPECT_EQ.
        if (std::isnan(c.min)) {
            EXPECT_TRUE(std::isnan(result));
        } else {
            EXPECT_EQ(result, c.min);
        }
        EXPECT_EQ(Random(), 16838) << "a number was drawn for " << c.min << ", " << c.max;
    }
}

// The cosmetic sequence is the shared one's generator with a state of its
// own: seeded together, drawn apart; a scripted source stands in for both.
TEST(RandomTest, TheCosmeticSequenceIsSeededWithTheSharedOneAndDrawnApart) {
    RandomSeed(1);
    for (int i = 0; i < 1000; ++i) CosmeticRandom();
    EXPECT_EQ(Random(), 16838);
    RandomSeed(1);
    EXPECT_EQ(CosmeticRandom(), 16838);
    EXPECT_FLOAT_EQ(CosmeticRandomFloat(0.0f, 1.0f), 5758.0f * 3.0518509e-05f);
    EXPECT_EQ(CosmeticRandomFloat(3.0f, 1.0f), 3.0f);
    EXPECT_EQ(Random(), 16838);
    const RandomSource previous = SetRandomSource([] { return 7; });
    EXPECT_EQ(CosmeticRandom(), 7);
    // Put back before the next draw, or it and later tests would keep getting 7.
    SetRandomSource(previous);
    // 10113 is the third number for seed 1: neither the empty range nor the scripted draw moved
    // the cosmetic state.
    EXPECT_EQ(CosmeticRandom(), 10113);
}

TEST(GlobalPRNGTest, SharesTheEngineSequence) {
    PRNG::GlobalPRNG global;
    PRNG::BasePRNG& generator = *Singleton<PRNG::GlobalPRNG>::Instance();
    generator.Seed(1);
    EXPECT_EQ(generator.Rand(), 16838);
    // 5758 is the second number for seed 1, so Rand and Random step the same state.
    EXPECT_EQ(Random(), 5758);
    RandomSeed(1);
    EXPECT_EQ(generator.Rand(), 16838);
    EXPECT_EQ(generator.Max(), 32767);
    EXPECT_EQ(generator.MaxFloat(), 32767.0f);
}

}  // namespace
}  // namespace Vantorin
