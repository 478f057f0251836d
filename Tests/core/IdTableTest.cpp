#include <cstdint>
#include <map>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "core/IdTable.h"

namespace Vantorin {
namespace {

// Random inserts of rising ids and erases of live ones, checked against an
// ordered map after every step: long probe runs, wrap-around at the end of
// the slots and growth all happen along the way.
TEST(IdTableTest, AgreesWithAMapThroughInsertsErasesAndGrowth) {
    struct Case {
        uint32_t seed;
        int steps;
        int eraseOneIn;  // erase on one step in this many
        uint32_t idStride;
    };
    const Case cases[] = {{1, 5000, 3, 1}, {2, 5000, 2, 1}, {3, 3000, 4, 64}, {4, 3000, 2, 1024}};
    for (const Case& c : cases) {
        std::mt19937 random(c.seed);
        IdTable<int> table;
        std::map<uint32_t, int*> model;
        std::vector<int> values(c.steps);
        uint32_t nextId = 1;
        for (int step = 0; step < c.steps; ++step) {
            if (!model.empty() && random() % c.eraseOneIn == 0) {
                auto it = model.begin();
                std::advance(it, random() % model.size());
                ASSERT_TRUE(table.Erase(it->first)) << c.seed;
                model.erase(it);
            } else {
                ASSERT_TRUE(table.Insert(nextId, &values[step])) << c.seed;
                model[nextId] = &values[step];
                nextId += c.idStride;
            }
            ASSERT_EQ(table.Size(), model.size()) << c.seed;
            if (step % 97 == 0) {
                for (uint32_t id = 0; id <= nextId && id <= 20000; ++id) {
                    auto it = model.find(id);
                    ASSERT_EQ(table.Find(id), it == model.end() ? nullptr : it->second)
                        << "seed " << c.seed << " id " << id;
                }
            }
        }
        for (const auto& pair : model) EXPECT_EQ(table.Find(pair.first), pair.second);
    }
}

TEST(IdTableTest, RefusesIdZeroAndDuplicatesAndForgetsErasedIds) {
    IdTable<int> table;
    int a = 1, b = 2;
    EXPECT_FALSE(table.Insert(0, &a));
    EXPECT_EQ(table.Find(0), nullptr);
    EXPECT_TRUE(table.Insert(5, &a));
    EXPECT_FALSE(table.Insert(5, &b));
    EXPECT_EQ(table.Find(5), &a);
    EXPECT_FALSE(table.Erase(6));
    EXPECT_TRUE(table.Erase(5));
    EXPECT_FALSE(table.Erase(5));
    EXPECT_EQ(table.Find(5), nullptr);
    EXPECT_EQ(table.Size(), 0u);
    table.Clear();
    EXPECT_EQ(table.Find(5), nullptr);
}

}  // namespace
}  // namespace Vantorin
