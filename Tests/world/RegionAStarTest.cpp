#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <unordered_map>
#include <vector>

#include "AssertRecorder.h"
#include "RegionWorlds.h"
#include "WorldFixture.h"
#include "world/RegionAStar.h"
#include "world/RegionGeometry.h"

namespace Vantorin {
namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Large enough for every search below: what the search needs without a
// bound on its nodes.
constexpr int kRaisedPool = 1 << 20;

// The legs of a path, in order.
std::vector<std::pair<Region*, Region*>> Legs(const IntrusiveList<PathLeg>& path) {
    std::vector<std::pair<Region*, Region*>> legs;
    for (const PathLeg& leg : path) legs.emplace_back(leg.from, leg.to);
    return legs;
}

// A path's legs, freed with it.
struct OwnedPath {
    ~OwnedPath() { DeletePathLegs(list); }
    IntrusiveList<PathLeg> list;
};

class RegionAStarTest : public WorldFixture {
protected:
    RegionAStarTest() { RegionWorlds::WriteRegionArchetype(folder_); }

    std::vector<Region*> Place(const std::vector<Circle>& circles) {
        std::vector<Region*> regions;
        for (const Circle& circle : circles)
            regions.push_back(RegionWorlds::PlaceRegion(factory_, circle));
        return regions;
    }

    // As a planet opening a path does: a link each way, keyed by the
    // distance between the centres.
    static void JoinByPathway(Region* a, Region* b) {
        const Vector3 gap = b->GetTransform()->position_ - a->GetTransform()->position_;
        const float distance = std::sqrt(gap.x * gap.x + gap.y * gap.y + gap.z * gap.z);
        a->GetPathways().emplace(distance, RegionTarget{b, Vector3()});
        b->GetPathways().emplace(distance, RegionTarget{a, Vector3()});
    }

    static const RegionLinkMap& LinksOf(const Region* region, bool pathways) {
        return pathways ? region->GetPathways() : region->GetNeighbours();
    }
    static float Reach(bool pathways) {
        return pathways ? kInfinity : RegionAStar::kNeighbourReach;
    }

    // The cheapest link from `from` to `to` that a search may walk; NaN when
    // there is none.
    static float LinkCost(const Region* from, const Region* to, bool pathways) {
        float best = std::numeric_limits<float>::quiet_NaN();
        for (const RegionLink& link : LinksOf(from, pathways))
            if (link.second.region == to && link.first <= Reach(pathways) && !(link.first >= best))
                best = link.first;
        return best;
    }

    // The oracle: plain Dijkstra over the same links and reach, from
    // `start` to every region.
    static std::unordered_map<const Region*, float> Dijkstra(const std::vector<Region*>& regions,
                                                             Region* start, bool pathways) {
        std::unordered_map<const Region*, float> cost;
        std::unordered_map<const Region*, bool> done;
        for (Region* region : regions) cost[region] = kInfinity;
        cost[start] = 0.0f;
        for (;;) {
            Region* next = nullptr;
            for (Region* region : regions)
                if (!done[region] && cost[region] < kInfinity &&
                    (next == nullptr || cost[region] < cost[next]))
                    next = region;
            if (next == nullptr) return cost;
            done[next] = true;
            for (const RegionLink& link : LinksOf(next, pathways))
                if (link.first <= Reach(pathways))
                    cost[link.second.region] =
                        std::min(cost[link.second.region], cost[next] + link.first);
        }
    }

    struct Tally {
        int pairs = 0;
        int routes = 0;
        int refusedAt250 = 0;
    };

    // Every ordered pair of `regions`, searched with a raised pool and with
    // the usual 250 nodes, checked against the oracle.
    void SearchAllPairs(const std::vector<Region*>& regions, bool pathways, Tally& tally) {
        for (Region* start : regions) {
            const std::unordered_map<const Region*, float> best =
                Dijkstra(regions, start, pathways);
            for (Region* goal : regions) {
                // Said only when a check fails.
                const auto pair = [&] {
                    return testing::Message()
                           << "from region " << start->GetOwner()->GetId() << " to "
                           << goal->GetOwner()->GetId() << (pathways ? " over pathways" : "");
                };
                ++tally.pairs;
                const float expected = best.at(goal);
                OwnedPath raised, usual;
                RouteStats stats;
                const bool found =
                    RegionAStar::FindPath(start, raised.list, goal, pathways, kRaisedPool, &stats);
                ASSERT_EQ(found, expected < kInfinity) << pair();
                ASSERT_FALSE(stats.poolRanDry) << pair();
                if (found) ++tally.routes;
                // The estimate never exceeds the cheapest route.
                const RouteRules rules = RegionAStar::RulesFrom(start, pathways);
                if (found && start != goal) {
                    ASSERT_LE(rules.estimate(CircleOf(*start), CircleOf(*goal)), expected)
                        << pair();
                }

                // The legs chain from the start to the goal over walkable
                // links, and cost what the cheapest route costs.
                const auto legs = Legs(raised.list);
                ASSERT_EQ(legs.empty(), !found || start == goal) << pair();
                float sum = 0.0f;
                for (size_t i = 0; i < legs.size(); ++i) {
                    ASSERT_EQ(legs[i].first, i == 0 ? start : legs[i - 1].second) << pair();
                    const float cost = LinkCost(legs[i].first, legs[i].second, pathways);
                    ASSERT_FALSE(std::isnan(cost)) << pair() << ": leg " << i << " walks no link";
                    sum += cost;
                }
                if (!legs.empty()) {
                    ASSERT_EQ(legs.back().second, goal) << pair();
                }
                if (found) {
                    const float tolerance = 1e-5f * expected + 1e-3f;
                    ASSERT_NEAR(sum, expected, tolerance) << pair();
                    ASSERT_NEAR(stats.cost, expected, tolerance) << pair();
                }

                // The usual pool fails exactly where the search needed more.
                const bool foundUsual = RegionAStar::FindPath(start, usual.list, goal, pathways);
                ASSERT_EQ(foundUsual, found && stats.nodesUsed <= RegionAStar::kPoolNodes)
                    << pair();
                if (found && !foundUsual) ++tally.refusedAt250;
                if (foundUsual) {
                    ASSERT_EQ(Legs(usual.list), legs) << pair();
                } else {
                    ASSERT_TRUE(usual.list.Empty()) << pair();
                }
            }
        }
    }
};

TEST_F(RegionAStarTest, GeneratedWorldsFindTheCheapestRoutes) {
    for (unsigned seed : {7u, 19u}) {
        factory_.DestroyAll();
        factory_.Update();
        const std::vector<Region*> regions = Place(RegionWorlds::Generated(40, seed));
        ASSERT_EQ(regions.size(), 40u);
        Tally neighbours;
        SearchAllPairs(regions, false, neighbours);
        if (HasFatalFailure()) return;
        // Generated spacing leaves most regions within reach of others.
        EXPECT_GT(neighbours.routes, neighbours.pairs / 2);

        // A train network: random pathways, some of them long.
        std::mt19937 random(seed);
        for (int i = 0; i < 50; ++i)
            JoinByPathway(regions[random() % regions.size()], regions[random() % regions.size()]);
        Tally pathways;
        SearchAllPairs(regions, true, pathways);
        if (HasFatalFailure()) return;
    }
}

TEST_F(RegionAStarTest, DenseOverlappingWorldsFindTheCheapestRoutes) {
    const std::vector<Region*> regions = Place(RegionWorlds::Dense(30, 1500.0f, 3));
    Tally neighbours;
    SearchAllPairs(regions, false, neighbours);
    if (HasFatalFailure()) return;
    EXPECT_EQ(neighbours.routes, neighbours.pairs);
    std::mt19937 random(5);
    for (int i = 0; i < 40; ++i)
        JoinByPathway(regions[random() % regions.size()], regions[random() % regions.size()]);
    Tally pathways;
    SearchAllPairs(regions, true, pathways);
}

// Equal regions give many candidates of equal estimated total; every one
// must be kept, so a 250-node search finds every route of an 8 x 8 lattice.
TEST_F(RegionAStarTest, LatticesOfEqualRegionsFindEveryRoute) {
    struct Case {
        float spacing;
        const char* links;
    };
    // Gaps of 300 (diagonals 466) and 400 (diagonals 607, beyond reach).
    const Case cases[] = {{400, "and diagonals"}, {500, "across only"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "spacing " << c.spacing << ", " << c.links);
        factory_.DestroyAll();
        factory_.Update();
        const std::vector<Region*> regions = Place(RegionWorlds::Lattice(8, c.spacing, 50.0f));
        Tally neighbours;
        SearchAllPairs(regions, false, neighbours);
        if (HasFatalFailure()) return;
        EXPECT_EQ(neighbours.routes, neighbours.pairs);
        EXPECT_EQ(neighbours.refusedAt250, 0);

        // Pathways along the lattice's rows and columns.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                if (x + 1 < 8)
                    JoinByPathway(regions[size_t(y * 8 + x)], regions[size_t(y * 8 + x + 1)]);
                if (y + 1 < 8)
                    JoinByPathway(regions[size_t(y * 8 + x)], regions[size_t(y * 8 + x + 8)]);
            }
        Tally pathways;
        SearchAllPairs(regions, true, pathways);
        if (HasFatalFailure()) return;
        EXPECT_EQ(pathways.routes, pathways.pairs);
        EXPECT_EQ(pathways.refusedAt250, 0);
    }
}

// Legs go in front of what the path holds; a failed search or a start equal
// to the goal leaves it as it was.
TEST_F(RegionAStarTest, GoalsBeyondReachNeedAPathway) {
    const std::vector<Region*> regions = Place({{0, 0, 50}, {600, 0, 50}, {2000, 0, 50}});
    Region* start = regions[0];
    Region* near = regions[1];
    Region* far = regions[2];
    OwnedPath path;
    auto* held = new PathLeg(near, start);
    path.list.PushBack(held);
    using LegList = std::vector<std::pair<Region*, Region*>>;

    for (bool pathways : {false, true}) {
        EXPECT_TRUE(RegionAStar::FindPath(start, path.list, start, pathways));
        EXPECT_EQ(Legs(path.list), (LegList{{near, start}}));
    }
    // The far region's rim is 1300 from the near one's.
    EXPECT_FALSE(RegionAStar::FindPath(start, path.list, far, false));
    EXPECT_FALSE(RegionAStar::FindPath(start, path.list, far, true));
    EXPECT_EQ(Legs(path.list), (LegList{{near, start}}));

    EXPECT_TRUE(RegionAStar::FindPath(start, path.list, near, false));
    EXPECT_EQ(Legs(path.list), (LegList{{start, near}, {near, start}}));

    JoinByPathway(near, far);
    JoinByPathway(start, near);
    EXPECT_FALSE(RegionAStar::FindPath(start, path.list, far, false));
    EXPECT_TRUE(RegionAStar::FindPath(start, path.list, far, true));
    EXPECT_EQ(Legs(path.list), (LegList{{start, near}, {near, far}, {start, near}, {near, start}}));
    EXPECT_EQ(&*path.list.Last(), held);
}

// The goal ends the search when it is taken from the open set: its own
// neighbours need no node, so one node is enough for a route of one leg,
// however many neighbours the goal has.
TEST_F(RegionAStarTest, TheGoalNeedsNoNodesForItsNeighbours) {
    std::vector<Circle> circles = {{0, 0, 10}, {300, 0, 10}};
    // Within reach of the goal only.
    for (int y = -300; y <= 300; y += 100) circles.push_back({800, float(y), 10});
    const std::vector<Region*> regions = Place(circles);
    OwnedPath path;
    RouteStats stats;
    EXPECT_TRUE(RegionAStar::FindPath(regions[0], path.list, regions[1], false, 1, &stats));
    EXPECT_EQ(stats.nodesUsed, 1);
    EXPECT_EQ(Legs(path.list).size(), 1u);
    // Beyond the goal, the pool of one runs dry.
    EXPECT_FALSE(RegionAStar::FindPath(regions[0], path.list, regions[2], false, 1, &stats));
    EXPECT_TRUE(stats.poolRanDry);
    EXPECT_EQ(Legs(path.list).size(), 1u);
}

// The estimate over neighbours rests on the registry's bounds: no link
// shorter than its smallest gap, no region wider than its largest radius.
TEST_F(RegionAStarTest, TheRegistryBoundsEveryNeighbourLink) {
    WorldRegistry& world = logic_.GetWorld();
    const auto expectBounds = [&](bool exact) {
        float smallest = kInfinity, largest = 0.0f;
        for (const Region* region : world.GetRegions()) {
            largest = std::max(largest, CircleOf(*region).radius);
            if (!region->GetNeighbours().empty())
                smallest = std::min(smallest, region->GetNeighbours().begin()->first);
        }
        EXPECT_LE(world.GetSmallestGap(), smallest);
        EXPECT_GE(world.GetLargestRadius(), largest);
        if (exact) {
            EXPECT_EQ(world.GetSmallestGap(), smallest);
            EXPECT_EQ(world.GetLargestRadius(), largest);
        }
    };
    const std::vector<Region*> regions = Place(RegionWorlds::Dense(12, 1500.0f, 4));
    expectBounds(true);
    // A region that moved makes the next registration link every pair again.
    regions[3]->GetTransform()->position_ = Vector3(5000, 0, 0);
    Place({{5100, 300, 250}});
    expectBounds(true);
    // Leaving only loosens the bounds.
    regions[0]->GetOwner()->Destroy();
    factory_.Update();
    expectBounds(false);
    EXPECT_GT(RegionAStar::RulesFrom(regions[1], false).estimate({0, 0, 10}, {5000, 0, 10}), 0.0f);

    // A region that the current registry does not list is searched without
    // an estimate.
    WorldRegistry other;
    WorldRegistry::SetCurrent(&other);
    EXPECT_EQ(RegionAStar::RulesFrom(regions[1], false).estimate({0, 0, 10}, {5000, 0, 10}), 0.0f);
    WorldRegistry::SetCurrent(&world);

    world.ClearLevel();
    EXPECT_EQ(world.GetSmallestGap(), kInfinity);
    EXPECT_EQ(world.GetLargestRadius(), 0.0f);
}

TEST_F(RegionAStarTest, AMissingRegionIsReported) {
    AssertRecorder recorder;
    const std::vector<Region*> regions = Place({{0, 0, 50}});
    OwnedPath path;
    EXPECT_FALSE(RegionAStar::FindPath(nullptr, path.list, regions[0], false));
    EXPECT_FALSE(RegionAStar::FindPath(regions[0], path.list, nullptr, true));
    EXPECT_FALSE(RegionAStar::FindPath(nullptr, path.list, nullptr, false));
    EXPECT_TRUE(path.list.Empty());
    if (VANTORIN_DEVELOPMENT) {
        EXPECT_TRUE(recorder.Saw("needs a start and a goal"));
    }
}

}  // namespace
}  // namespace Vantorin
