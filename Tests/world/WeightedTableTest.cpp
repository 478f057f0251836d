/*
 * Tests how a weighted table picks an entry and then shifts the weights, first on small integer
 * tables, then on a planet's production table and the world's planet kinds. A pick walks the
 * entries in order, subtracting each rounded share from the draw until nothing is left or the last
 * entry is reached. The picked entry then loses a tenth of one minus its base weight, and the
 * others gain that amount in proportion to their base weights.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "AssertRecorder.h"
#include "WorldFixture.h"
#include "world/WeightedTable.h"

namespace Vantorin {
namespace {

// The values are the indices, so an expected pick reads as a position. The weights go in last
// because Add spreads the chance evenly, and the bare pointer carries no length, so there must be
// one float for each entry.
WeightedTable<int> Table(const std::vector<float>& weights) {
    WeightedTable<int> table;
    for (size_t i = 0; i < weights.size(); ++i) table.Add(static_cast<int>(i));
    table.SetWeights(weights.data());
    return table;
}

std::vector<float> Weights(const WeightedTable<int>& table) {
    std::vector<float> weights;
    for (const auto& entry : table.GetEntries()) weights.push_back(entry.weight);
    return weights;
}

TEST(WeightedTableTest, AddSpreadsTheChanceEvenly) {
    WeightedTable<int> table;
    for (int i = 0; i < 4; ++i) table.Add(i);
    for (const auto& entry : table.GetEntries()) {
        EXPECT_FLOAT_EQ(entry.baseWeight, 0.25f);
        EXPECT_FLOAT_EQ(entry.weight, 0.25f);
    }
}

TEST(WeightedTableTest, PicksByRoundedSharesAndGivesTheLastEntryTheRest) {
    struct Case {
        std::vector<float> weights;
        int random;
        int expected;
    };
    // For a draw of 6667, taking off 3333 twice leaves 1, so the third entry gets it. At 6666 the
    // second subtraction reaches 0 and the second entry is picked.
    const Case cases[] = {
        {{0.5f, 0.5f}, 0, 0},     // 0 minus a share is at most 0
        {{0.5f, 0.5f}, 5000, 0},  // lands exactly on the first share
        {{0.5f, 0.5f}, 5001, 1},
        {{0.5f, 0.5f}, 15000, 0},                   // taken modulo the resolution
        {{0.33334f, 0.33333f, 0.33333f}, 3333, 0},  // 3333.4 rounds to 3333
        {{0.33334f, 0.33333f, 0.33333f}, 3334, 1},
        {{0.33334f, 0.33333f, 0.33333f}, 6666, 1},
        {{0.33334f, 0.33333f, 0.33333f}, 6667, 2},
        {{0.00004f, 0.00006f, 0.99990f}, 1, 1},  // 0.4 rounds to 0, 0.6 to 1
        // The shares fall short of the resolution: the last entry is never
        // tested, so it takes everything past the others.
        {{0.2f, 0.2f, 0.2f}, 9999, 2},
        {{0.7f}, 9999, 0},  // one entry always
        {{0.7f}, 0, 0},
    };
    for (const Case& c : cases) {
        // A pick shifts the weights, so each case needs a fresh table.
        WeightedTable<int> table = Table(c.weights);
        const auto* picked = table.PickWeighted(c.random);
        ASSERT_NE(picked, nullptr);
        EXPECT_EQ(picked->value, c.expected) << c.random;
    }
}

TEST(WeightedTableTest, PickRebalancesEvenAOneEntryTable) {
    WeightedTable<int> one = Table({0.7f});
    one.PickWeighted(0);
    // No other entry is there to gain the 0.03, so the table's sum drops to 0.67.
    EXPECT_FLOAT_EQ(one.GetEntries()[0].weight, 0.7f - 0.3f * 0.1f);
}

TEST(WeightedTableTest, RebalanceClampsToExactlyZeroAndOne) {
    struct Case {
        std::vector<float> weights;
        float start;
        float delta;
        float expected;
    };
    const Case cases[] = {
        {{0.5f, 0.5f}, 0.05f, -0.2f, 0.0f},
        {{0.5f, 0.5f}, 0.95f, 0.2f, 1.0f},
        {{0.5f, 0.5f}, 0.5f, -0.5f, 0.0f},
    };
    for (const Case& c : cases) {
        WeightedTable<int> table = Table(c.weights);
        table.GetEntries()[0].weight = c.start;
        table.Rebalance(table.GetEntries()[0], c.delta);
        // Compared exactly, so a rounding residue next to 0 or 1 fails. In the first case 0.05 -
        // 0.2 stops at 0, so only 0.05 moves and the other entry ends at 0.55.
        EXPECT_EQ(table.GetEntries()[0].weight, c.expected);
        // The other entry moves by the clamped amount only.
        EXPECT_FLOAT_EQ(table.GetEntries()[1].weight, 0.5f - (c.expected - c.start));
    }
}

TEST(WeightedTableTest, BaseWeightOfOneLeavesTheOthersFinite) {
    WeightedTable<int> table = Table({1.0f, 0.0f, 0.0f});
    // With a base weight of 1 picked, the others' part of the change would be 0 / (1 - 1), which
    // is not a number. The 0.25 makes it visible that their weights stay put.
    table.GetEntries()[1].weight = 0.25f;
    const auto* picked = table.PickWeighted(0);
    ASSERT_NE(picked, nullptr);
    EXPECT_EQ(picked->value, 0);
    EXPECT_FLOAT_EQ(table.GetEntries()[0].weight, 1.0f);  // loses (1 - 1) x 0.1
    for (float weight : Weights(table)) EXPECT_TRUE(std::isfinite(weight));
    EXPECT_FLOAT_EQ(table.GetEntries()[1].weight, 0.25f);
}

TEST(WeightedTableTest, AnEmptyTableReportsAndPicksNothing) {
    AssertRecorder recorder;
    WeightedTable<int> table;
    EXPECT_EQ(table.PickWeighted(1234), nullptr);
    // The null result is expected in every build, the report only in development ones.
    if (VANTORIN_DEVELOPMENT) {
        EXPECT_TRUE(recorder.Saw("empty weighted table"));
    }
}

class ProductionTableTest : public WorldFixture {};

TEST_F(ProductionTableTest, AFirstHouseOpensBridgesAndTurrets) {
    // Without a script each draw is 0, so building the planet is repeatable.
    ScriptedRandom draws;
    Planet* planet = PlanetOf(Make(0, 0, 50));
    auto& table = planet->GetProductionTable();
    ASSERT_EQ(table.Size(), 4u);
    // A first pick can only be a house or an industry.
    auto* house = table.PickWeighted(0);
    ASSERT_NE(house, nullptr);
    EXPECT_STREQ(house->value, "Objects/Housing.kvd");
    // These still add up to 1, and the last two entries now have a chance of their own.
    const float expected[] = {0.435f, 0.535f, 0.01f, 0.02f};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(table.GetEntries()[i].weight, expected[i], 1e-6f) << i;
    EXPECT_EQ(planet->GetProductionBudget(), -1);
}

TEST_F(ProductionTableTest, PlanetKindsStartFromTheirWeightsAndShiftByPicks) {
    auto& kinds = logic_.GetWorld().GetPlanetTypes();
    ASSERT_EQ(kinds.Size(), 4u);
    const float start[] = {0.6f, 0.1f, 0.1f, 0.2f};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(kinds.GetEntries()[i].value, static_cast<PlanetType>(i));
        EXPECT_FLOAT_EQ(kinds.GetEntries()[i].baseWeight, start[i]);
        EXPECT_FLOAT_EQ(kinds.GetEntries()[i].weight, start[i]);
    }
    struct Case {
        int random;
        PlanetType picked;
        float after[4];
    };
    // The first kind loses (1 - 0.6) x 0.1 = 0.04, which the others share as 0.01, 0.01 and 0.02.
    // A draw of 9999 gets past 6000, 1000 and 1000 to the last kind, which loses 0.8 x 0.1 = 0.08.
    const Case cases[] = {
        {0, REGULAR, {0.56f, 0.11f, 0.11f, 0.22f}},
        {9999, ABANDONED, {0.66f, 0.11f, 0.11f, 0.12f}},
    };
    for (const Case& c : cases) {
        // Picking from a copy lets both cases start from the same weights.
        WeightedTable<PlanetType> copy = kinds;
        const auto* picked = copy.PickWeighted(c.random);
        ASSERT_NE(picked, nullptr);
        EXPECT_EQ(picked->value, c.picked);
        for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(copy.GetEntries()[i].weight, c.after[i], 1e-6f);
    }
}

}  // namespace
}  // namespace Vantorin
