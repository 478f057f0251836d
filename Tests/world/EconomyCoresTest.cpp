/*
 * Checks the economy's rules as plain calls on numbers, with no game objects, physics or network.
 * The placement tests describe a ring and its buildings in a small struct, whose callbacks tell
 * the search what a spot touches and which of those accept a merge; the search answers with a
 * result, angle, position and attempt count, and may turn over a side that the caller keeps. The
 * production tests feed random numbers into a weighted table and count what comes out. The last
 * test steps a worker's shift until it reports its end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "AssertRecorder.h"
#include "core/Math.h"
#include "core/PRNG.h"
#include "world/PlacementSearch.h"
#include "world/Production.h"
#include "world/ResourceKind.h"
#include "world/WorkerShift.h"

namespace Vantorin {
namespace {

// Buildings standing on the rim as angles, each a circle of one radius.
struct Rim {
    PlacementRing ring;
    float radius = 10.0f;
    std::vector<float> standing;
    std::vector<int> merges;  // indices that accept a merge

    // Runs the search against this rim. `side` goes in and comes back through the reference, so
    // one search's side can be passed on to the next; `asked`, when given, collects the indices
    // offered for a merge.
    PlacementOutcome Place(float angle, int& side, std::vector<int>* asked = nullptr) {
        std::vector<int> touched;
        return SearchPlacement(
            ring, angle, 0.0f, side, touched,
            [this](const Vector3& at, std::vector<int>& out) {
                // Two circles of radius 10 touch when their centres are less than 20 apart;
                // exactly 20 counts as clear. Indices go out in rising order, which the
                // merge-order check relies on.
                for (size_t i = 0; i < standing.size(); ++i)
                    if ((RimPosition(ring, standing[i]) - at).Length() < 2.0f * radius)
                        out.push_back(static_cast<int>(i));
            },
            [&](int index) {
                // Noted before the answer, so an accepted index is the last one in the list.
                if (asked != nullptr) asked->push_back(index);
                for (int m : merges)
                    if (m == index) return true;
                return false;
            });
    }
};

// The centre lies off the origin, so a search that left it out would show. The distance is 0.96 *
// (10 + 50) = 57.6, and the step is in radians: model size 50 gives 0.02.
Rim MakeRim(float modelSize) {
    Rim rim;
    rim.ring.centre = Vector3(100.0f, -50.0f, 0.0f);
    rim.ring.distance = 0.96f * (rim.radius + 50.0f);
    rim.ring.step = 1.0f / modelSize;
    return rim;
}

TEST(PlacementSearchTest, AttemptsAlternateAroundTheAskedAngleAndMoveTheSide) {
    struct Case {
        std::vector<float> standing;
        int sideBefore;
        int result;
        float angle;
        int attempts;
        int sideAfter;
    };
    const float step = 1.0f / 50.0f;
    // Offsets grow by one step per attempt and change sides, so from +1 the tries are at 0, +1,
    // -2, +3 steps and so on. The 18th, at 17 steps or 0.34 radians, still touches; the 19th, at
    // -18 steps or 0.36, is clear.
    const Case cases[] = {
        // A free spot: one attempt at the asked angle.
        {{}, +1, PlacementOutcome::Placed, 1.0f, 1, -1},
        {{}, -1, PlacementOutcome::Placed, 1.0f, 1, +1},
        // A building on the asked spot: the second attempt goes to the side
        // the sign gives, then the other way, until it clears the building:
        // two radii of 10 at 57.6 from the centre part at 0.349 radians, an
        // offset of 18 steps, the 19th attempt.
        {{1.0f}, +1, PlacementOutcome::Placed, 1.0f - 18 * step, 19, -1},
        {{1.0f}, -1, PlacementOutcome::Placed, 1.0f + 18 * step, 19, +1},
    };
    for (const Case& c : cases) {
        Rim rim = MakeRim(50.0f);
        rim.standing = c.standing;
        int side = c.sideBefore;
        const PlacementOutcome outcome = rim.Place(1.0f, side);
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_NEAR(outcome.angle, c.angle, 1e-4f);
        EXPECT_EQ(outcome.attempts, c.attempts);
        EXPECT_EQ(side, c.sideAfter);
        EXPECT_NEAR((outcome.position - rim.ring.centre).Length(), rim.ring.distance, 1e-3f);
    }
}

TEST(PlacementSearchTest, AFullRingHasNoRoomAndMergesAreAskedInOrder) {
    Rim rim = MakeRim(35.0f);
    // Forty buildings stand 0.157 radians apart and each blocks about 0.349 to both sides, so no
    // gap is left.
    for (int i = 0; i < 40; ++i) rim.standing.push_back(static_cast<float>(i) * kTwoPi / 40.0f);
    int side = 1;
    // pi * 35 is 109.96, so 109 offsets are tried after the first spot, 110 attempts in all.
    PlacementOutcome outcome = rim.Place(0.3f, side);
    EXPECT_EQ(outcome.result, PlacementOutcome::NoRoom);
    // Offsets 0, 1/35, ... up to pi.
    EXPECT_EQ(outcome.attempts, static_cast<int>(kPi * 35.0f) + 1);

    // Just past building 1 the spot touches 0, 1, 2, 3 and 39. Building 0 refuses, 1 accepts and
    // the search stops there, so `asked` ends as 0, 1.
    rim.merges = {1};
    std::vector<int> asked;
    outcome = rim.Place(rim.standing[1] + 0.01f, side, &asked);
    EXPECT_EQ(outcome.result, PlacementOutcome::Merged);
    EXPECT_EQ(outcome.attempts, 1);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back(), 1);
    for (size_t i = 1; i < asked.size(); ++i) EXPECT_LT(asked[i - 1], asked[i]);
}

TEST(PlacementSearchTest, APlanetModelOfNoSizeHasNoRoomAndIsReported) {
    for (float size : {0.0f, -3.0f, std::nanf("")}) {
        AssertRecorder recorder;
        // No building stands here, so any spot would be free: NoRoom can only come from refusing
        // the step itself.
        Rim rim = MakeRim(1.0f);
        // The steps handed over are infinity, -1/3 and NaN.
        rim.ring.step = size == 0.0f ? INFINITY : 1.0f / size;
        if (std::isnan(size)) rim.ring.step = size;
        int side = 1;
        const PlacementOutcome outcome = rim.Place(0.0f, side);
        EXPECT_EQ(outcome.result, PlacementOutcome::NoRoom);
        EXPECT_EQ(outcome.attempts, 0);
        // A refused search must leave the side as it was for the next one.
        EXPECT_EQ(side, 1);
        if (VANTORIN_DEVELOPMENT) {
            EXPECT_TRUE(recorder.Saw("model size must be above 0"));
        }
    }
}

// A planet model far larger than any planet would make the search take a
// million attempts, or never end: from a size of about 1e7 a step no longer
// moves the offset. The largest size searched still gives up at pi.
TEST(PlacementSearchTest, APlanetModelTooLargeToSearchHasNoRoomAndIsReported) {
    // The limit itself is still searched; twice the limit is refused before the first attempt.
    struct Case {
        float size;
        bool searched;
    };
    const Case cases[] = {
        {kLargestPlacementModel, true},
        {2.0f * kLargestPlacementModel, false},
        {1e5f, false},
        {1e7f, false},
        {1e9f, false},
    };
    for (const Case& c : cases) {
        AssertRecorder recorder;
        Rim rim = MakeRim(c.size);
        // Every spot is taken, until a bound that only an endless or a
        // million-attempt walk reaches frees one.
        const int turnsBound = 200000;
        // Counts the spots looked at. A size of 1e5 would need about 314,000 attempts, so an
        // unrefused search meets the free spot at 200,000, ends as Placed and fails the test
        // instead of hanging it.
        int turns = 0;
        std::vector<int> touched;
        int side = 1;
        const PlacementOutcome outcome = SearchPlacement(
            rim.ring, 0.0f, 0.0f, side, touched,
            [&](const Vector3&, std::vector<int>& out) {
                if (++turns < turnsBound) out.push_back(0);
            },
            [](int) { return false; });
        EXPECT_EQ(outcome.result, PlacementOutcome::NoRoom) << c.size;
        if (c.searched) {
            // With steps of 1/size radians, reaching pi takes about pi * size attempts; one
            // percent is left for rounding.
            EXPECT_GT(outcome.attempts, static_cast<int>(kPi * c.size * 0.99f)) << c.size;
            EXPECT_LT(outcome.attempts, static_cast<int>(kPi * c.size * 1.01f)) << c.size;
            EXPECT_EQ(recorder.Count(), 0u) << c.size;
        } else {
            EXPECT_EQ(outcome.attempts, 0) << c.size;
            EXPECT_EQ(side, 1) << c.size;
            if (VANTORIN_DEVELOPMENT) {
                EXPECT_TRUE(recorder.Saw("at most")) << c.size;
            }
        }
    }
}

// A regular planet's table: base weights 0.35, 0.35, 0.1, 0.2, starting at
// 0.5, 0.5, 0, 0.
WeightedTable<const char*> RegularTable() {
    WeightedTable<const char*> table;
    for (const char* file : {"Objects/Housing.kvd", "Objects/Industry.kvd", "Objects/Bridge.kvd",
                             "Objects/Turret.kvd"})
        table.Add(file);
    const float base[] = {0.35f, 0.35f, 0.1f, 0.2f};
    table.SetWeights(base);
    const float start[] = {0.5f, 0.5f, 0.0f, 0.0f};
    // Written after SetWeights, straight into the entries, so the table starts away from its base
    // weights. Bridge and turret start at 0 and can reach their shares only if the weights move as
    // picks are made.
    for (size_t i = 0; i < table.Size(); ++i) table.GetEntries()[i].weight = start[i];
    return table;
}

TEST(ProductionTest, ManyPicksApproachTheBaseWeightsAndAreRepeatable) {
    // Returns nothing, as ASSERT_NE needs a void function; a failed one leaves the lambda, not the
    // test.
    auto run = [](std::vector<std::string>* order) {
        WeightedTable<const char*> table = RegularTable();
        PRNG::LCG random(22695477u, 1u);
        // The same seed in both runs is what makes the two orders comparable.
        random.Seed(1234u);
        std::map<std::string, int> counts;
        int budget = -1;
        const int picks = 4000;
        for (int i = 0; i < picks; ++i) {
            const char* file = PickProduct(table, random.Rand());
            ASSERT_NE(file, nullptr);
            SpendProductionBudget(budget);
            ++counts[file];
            if (order != nullptr && i < 50) order->push_back(file);
        }
        EXPECT_EQ(budget, -1);
        // 0.03 of 4000 picks is 120, so the bridge, for one, may come 280 to 520 times.
        EXPECT_NEAR(counts["Objects/Housing.kvd"] / double(picks), 0.35, 0.03);
        EXPECT_NEAR(counts["Objects/Industry.kvd"] / double(picks), 0.35, 0.03);
        EXPECT_NEAR(counts["Objects/Bridge.kvd"] / double(picks), 0.1, 0.03);
        EXPECT_NEAR(counts["Objects/Turret.kvd"] / double(picks), 0.2, 0.03);
    };
    std::vector<std::string> first, second;
    run(&first);
    run(&second);
    EXPECT_EQ(first, second);
}

TEST(ProductionTest, AnEmptyEntryMakesNothingAndABudgetCountsDown) {
    WeightedTable<const char*> table;
    table.Add(nullptr);
    EXPECT_EQ(PickProduct(table, 7), nullptr);
    table.Add("");
    EXPECT_EQ(PickProduct(table, 9999), nullptr);
    // A table without entries gives the same null as an entry that makes nothing, so a caller
    // needs one test for both.
    WeightedTable<const char*> empty;
    EXPECT_EQ(PickProduct(empty, 0), nullptr);
    // Spent down to 0 it stays there: -1 is no limit.
    for (const auto& [before, after] : {std::pair{2, 1}, {1, 0}, {0, 0}, {-1, -1}}) {
        int budget = before;
        SpendProductionBudget(budget);
        EXPECT_EQ(budget, after) << "from " << before;
    }
}

TEST(WorkerShiftTest, AShiftEndsOnceAndOnlyInAHouseOrAnIndustry) {
    WorkerShift shift;
    // The two times are for a house and for an industry, in that order: here the 5 counts, in the
    // house below the 3.
    shift.Arrive(ResourceKind::Industry, 3.0f, 5.0f);
    EXPECT_TRUE(shift.busy);
    int frames = 0;
    WorkerShift::Ended ended = WorkerShift::Nothing;
    // The frame cap ends the loop if the shift never does. 0.25 is exact in binary, so the count
    // of 20 has no rounding in it.
    while (ended == WorkerShift::Nothing && frames < 1000) {
        ended = shift.Step(ResourceKind::Industry, 0.25f);
        ++frames;
    }
    EXPECT_EQ(ended, WorkerShift::Work);
    EXPECT_EQ(frames, 20);  // 5 s at 0.25 s a frame
    EXPECT_FALSE(shift.busy);
    // The end is reported by one step alone; a repeat would count the same shift again.
    for (int i = 0; i < 100; ++i) EXPECT_EQ(shift.Step(ResourceKind::Industry, 0.25f), 0);

    shift.Arrive(ResourceKind::Housing, 3.0f, 5.0f);
    EXPECT_FLOAT_EQ(shift.timer, 3.0f);
    // A step as long as the whole timer ends the shift at once: reaching 0 is enough.
    EXPECT_EQ(shift.Step(ResourceKind::Housing, 3.0f), WorkerShift::Sleep);

    // A passenger cart starts nothing.
    shift.Arrive(ResourceKind::PassengerCart, 3.0f, 5.0f);
    EXPECT_FALSE(shift.busy);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(shift.Step(ResourceKind::PassengerCart, 1.0f), 0);
}

}  // namespace
}  // namespace Vantorin
