#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "core/Handle.h"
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

// Holders of many handles skip checking them while the count stays, so it
// must move on every change that can turn a live handle dead, and a change
// that cannot should leave it (or the skip is worth nothing).
TEST(IdTableTest, HandleLossesMoveWheneverAFoundIdMayBeLost) {
    IdTable<double> table, other;
    double a = 1.0, b = 2.0;
    Handle<double>::SetTable(&table);
    enum Expect { Stays, Moves };
    struct Step {
        const char* what;
        std::function<void()> change;
        Expect expect;
    };
    const Step steps[] = {
        {"an insert", [&] { table.Insert(1, &a); }, Stays},
        {"a second insert, growing nothing", [&] { table.Insert(2, &b); }, Stays},
        {"a refused duplicate", [&] { table.Insert(2, &a); }, Stays},
        {"erasing an absent id", [&] { table.Erase(7); }, Stays},
        {"a lookup", [&] { EXPECT_NE(Handle<double>(1, nullptr).Get(), nullptr); }, Stays},
        {"an erase", [&] { table.Erase(1); }, Moves},
        {"an erase in another table", [&] { other.Insert(3, &a), other.Erase(3); }, Stays},
        {"another table takes over", [&] { Handle<double>::SetTable(&other); }, Moves},
        {"the first table comes back", [&] { Handle<double>::SetTable(&table); }, Moves},
        {"a clear with entries", [&] { table.Clear(); }, Moves},
        {"a clear of an empty table", [&] { table.Clear(); }, Stays},
        {"a resolver takes over",
         [&] { Handle<double>::SetResolver([&a](uint32_t) { return &a; }); }, Moves},
        {"a resolver, asked again", [] {}, Moves},
        {"the table takes over again", [] { Handle<double>::SetResolver(nullptr); }, Moves},
        {"nothing", [] {}, Stays},
    };
    uint64_t before = Handle<double>::GetLosses();
    for (const Step& step : steps) {
        step.change();
        const uint64_t after = Handle<double>::GetLosses();
        EXPECT_EQ(after != before, step.expect == Moves) << step.what;
        before = after;
    }
    Handle<double>::SetTable(nullptr);
}

}  // namespace
}  // namespace Vantorin
