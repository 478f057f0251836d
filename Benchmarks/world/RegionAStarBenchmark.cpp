#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/DataManager.h"
#include "core/Factory.h"
#include "flow/GameLogic.h"
#include "physics/PhysicsWorld.h"
#include "world/Region.h"
#include "world/RegionAStar.h"
#include "world/RegionGraph.h"
#include "world/RegionWorlds.h"

namespace Vantorin {
namespace {

// Raised so that no search of these worlds fails for want of a node.
constexpr int kRaisedPool = 1 << 20;
constexpr int kPairs = 200;

// A seeded world of `count` regions spaced as the generator spaces planets,
// and seeded start and goal pairs that a route joins. Both searches check,
// in the set-up, that they find routes of the same cost for every pair.
class RouteWorld {
public:
    explicit RouteWorld(int count) : folder_(true) {
        RegionWorlds::WriteRegionArchetype(folder_);
        for (const Circle& circle : RegionWorlds::Generated(count, 1))
            regions_.push_back(RegionWorlds::PlaceRegion(factory_, circle));
        std::mt19937 random(2);
        while (int(pairs_.size()) < kPairs) {
            Region* start = regions_[random() % regions_.size()];
            Region* goal = regions_[random() % regions_.size()];
            if (start == goal) continue;
            const RouteStats dijkstra = Dijkstra(start, goal);
            if (!dijkstra.found) {
                ++unjoined_;
                continue;
            }
            IntrusiveList<PathLeg> path;
            RouteStats aStar;
            RegionAStar::FindPath(start, path, goal, false, kRaisedPool, &aStar);
            DeletePathLegs(path);
            if (!aStar.found || std::fabs(aStar.cost - dijkstra.cost) > 1e-5f * dijkstra.cost)
                ++unequalCosts_;
            pairs_.emplace_back(start, goal);
            dijkstraExpanded_ += dijkstra.expanded;
            aStarExpanded_ += aStar.expanded;
            if (aStar.nodesUsed > RegionAStar::kPoolNodes) ++refusedAt250_;
        }
    }
    ~RouteWorld() { factory_.DestroyAll(); }

    // Dijkstra's search over the same links, reach and node bookkeeping.
    RouteStats Dijkstra(Region* start, Region* goal) {
        RouteRules rules;
        rules.reach = RegionAStar::kNeighbourReach;
        return SearchRoute(RegionGraph(false), start, goal, rules, route_);
    }

    // Fails the benchmark when the two searches disagreed; adds the
    // world's figures per search.
    bool Report(benchmark::State& state, bool aStar) const {
        if (unequalCosts_ != 0) {
            state.SkipWithError("A* and Dijkstra found routes of different costs");
            return false;
        }
        state.counters["regions"] = double(regions_.size());
        state.counters["expanded"] = double(aStar ? aStarExpanded_ : dijkstraExpanded_) / kPairs;
        state.counters["expandedRatio"] = double(aStarExpanded_) / double(dijkstraExpanded_);
        state.counters["refusedAt250"] = double(refusedAt250_) / kPairs;
        state.counters["unjoinedPairs"] = double(unjoined_) / double(unjoined_ + kPairs);
        return true;
    }

    const std::vector<std::pair<Region*, Region*>>& Pairs() const { return pairs_; }

private:
    TempFolder folder_;
    DataManager cache_;
    Factory factory_;
    PhysicsWorld physics_;
    GameLogic logic_;
    std::vector<Region*> regions_;
    std::vector<std::pair<Region*, Region*>> pairs_;
    std::vector<Region*> route_;
    int unequalCosts_ = 0;
    int unjoined_ = 0;
    int refusedAt250_ = 0;
    long dijkstraExpanded_ = 0;
    long aStarExpanded_ = 0;
};

// A bot's search through the neighbour links, legs made and freed, one
// pair per iteration.
void BM_RegionAStar(benchmark::State& state) {
    RouteWorld world(int(state.range(0)));
    if (!world.Report(state, true)) return;
    IntrusiveList<PathLeg> path;
    size_t next = 0;
    for (auto _ : state) {
        const auto& pair = world.Pairs()[next++ % world.Pairs().size()];
        benchmark::DoNotOptimize(
            RegionAStar::FindPath(pair.first, path, pair.second, false, kRaisedPool));
        DeletePathLegs(path);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RegionAStar)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The same pairs by Dijkstra's search, the route's regions only.
void BM_Dijkstra(benchmark::State& state) {
    RouteWorld world(int(state.range(0)));
    if (!world.Report(state, false)) return;
    size_t next = 0;
    for (auto _ : state) {
        const auto& pair = world.Pairs()[next++ % world.Pairs().size()];
        benchmark::DoNotOptimize(world.Dijkstra(pair.first, pair.second).found);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Dijkstra)->Arg(1000)->Unit(benchmark::kMicrosecond);

// A ship's look-up of the point it leaves its region from, as each leg of
// its route starts, one pair per iteration. While no region moved, joined
// or left, it should cost a glance over the regions, not the pairs of them.
void BM_FindConnection(benchmark::State& state) {
    RouteWorld world(int(state.range(0)));
    state.counters["regions"] = double(state.range(0));
    size_t next = 0;
    for (auto _ : state) {
        const auto& pair = world.Pairs()[next++ % world.Pairs().size()];
        benchmark::DoNotOptimize(pair.first->FindConnection(pair.second));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindConnection)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Vantorin
