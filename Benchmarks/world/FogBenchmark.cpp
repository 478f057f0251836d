#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/DataManager.h"
#include "core/Factory.h"
#include "core/GameObject.h"
#include "core/Memory.h"
#include "core/Random.h"
#include "core/TempFolder.h"
#include "core/Transform.h"
#include "flow/GameLogic.h"
#include "flow/MainLevel1.h"
#include "physics/PhysicsWorld.h"
#include "rendering/Model.h"
#include "rendering/Sprite.h"
#include "world/ViewCircle.h"
#include "world/WorldArchetypes.h"
#include "world/WorldGrid.h"

namespace Vantorin {
namespace {

// The main level with its hooks over small archetypes (fog, pop-up, the four
// planet kinds, and a view circle of radius 300), without a renderer.
class FogWorld {
public:
    FogWorld() : folder_(true) {
        factory_.AddCreator<Model>();
        factory_.AddCreator<Sprite>();
        WriteWorldArchetypes(folder_);
        WriteFogArchetypes(folder_);
        folder_.Write("Components/ViewCircles/Seer.kvd", "[ViewSize] 300");
        folder_.Write("Objects/Seer.kvd", "Transform Zero.kvd ViewCircle Seer.kvd");
    }
    ~FogWorld() {
        factory_.DestroyAll();
        Grid().Reset();
    }

    MainLevel1& Level() { return logic_.GetMainLevel1(); }
    WorldGrid& Grid() { return Level().GetWorldGrid(); }

    // Back to an unexplored world (the level's Free, without its registries).
    void Clear() {
        factory_.DestroyAll();
        Grid().Reset();
        logic_.ClearPopups();
        // Every run draws its kinds from the same weights.
        if (logic_.GetWorld().GetPlanetTypes().Size() == 4) {
            const float weights[] = {0.6f, 0.1f, 0.1f, 0.2f};
            logic_.GetWorld().GetPlanetTypes().SetWeights(weights);
        }
    }

    // A view circle of radius 300 sweeps the side x side cells around the
    // origin, visiting every cell centre row by row (a cell already seen
    // reveals nothing), so the whole square is revealed without holes. The
    // grid updates (a frame) after every 160 centres, as a circle that moves
    // a bounded way each frame reveals a bounded number of cells whatever the
    // size of the world, and then until the fog has faded.
    void Sweep(int side) {
        constexpr int kCentresPerFrame = 160;
        const int low = -side / 2;
        int visited = 0;
        for (int y = low; y < low + side; ++y) {
            // Each row starts with a walk from the origin, as a circle that
            // jumped does.
            WorldCell* cell = nullptr;
            for (int x = low; x < low + side; ++x) {
                const Vector3 position(float(x) * CellSlots::kCellSize,
                                       float(y) * CellSlots::kCellSize, 0);
                if (cell != nullptr) {
                    const int slot = ViewCircle::StepSlot(position, cell->position_);
                    if (slot >= 0) cell = cell->neighbours_[slot];
                }
                Grid().Reveal(position, 300.0f, cell);
                if (++visited % kCentresPerFrame == 0) Frame();
            }
        }
        // The frames that finish the fading, so every revealed cell's fog
        // has had its whole bookkeeping, however small the square.
        for (int i = 0; i < 10; ++i) Frame();
    }

    void Frame() {
        Grid().Update();
        // Faded fog is destroyed at the factory's step, as in a frame.
        factory_.Update();
    }

    int Planets() const { return int(logic_.GetWorld().GetPlanets().size()); }

    TempFolder folder_;
    DataManager cache_;
    Factory factory_;
    PhysicsWorld physics_;
    GameLogic logic_;
};

constexpr int kSeers = 4;

Vector3 SeerPosition(int seer, int frame) {
    const float radius = 300.0f + 350.0f * float(seer);
    const float angle = float(frame) * (0.004f + 0.001f * float(seer)) + float(seer);
    return Vector3(radius * std::cos(angle), radius * std::sin(angle), 0);
}

// The level's grid step of a frame over an explored square of `cells`
// cells: four view circles move and follow their cells, then the grid
// update shapes the frontier's fog, reveals round the circles (nothing is
// new), walks the fading cells and the changed ones. The cost should follow
// the frontier, not the explored area.
void BM_GridFrame(benchmark::State& state) {
    FogWorld world;
    // No planets: nothing new is revealed in the timed frames, so they
    // would only lengthen the set-up.
    WeightedTable<PlanetType> noKinds;
    std::swap(world.logic_.GetWorld().GetPlanetTypes(), noKinds);
    RandomSeed(1);
    const int side = int(std::ceil(std::sqrt(double(state.range(0)))));
    for (int x = -side / 2; x < side - side / 2; ++x)
        for (int y = -side / 2; y < side - side / 2; ++y) {
            WorldCell* cell = nullptr;
            world.Grid().Reveal(
                Vector3(float(x) * CellSlots::kCellSize, float(y) * CellSlots::kCellSize, 0), 0.0f,
                cell);
        }
    // Every revealed cell's fog fades out and goes.
    for (int i = 0; i < 12; ++i) world.Grid().Update();
    world.factory_.Update();
    std::vector<std::pair<Transform*, ViewCircle*>> seers;
    for (int i = 0; i < kSeers; ++i) {
        GameObject* seer = world.factory_.CreateObject("Objects/Seer.kvd").Get();
        seers.emplace_back(seer->GetComponent<Transform>(), seer->GetComponent<ViewCircle>());
    }
    int frame = 0;
    for (auto _ : state) {
        for (int i = 0; i < kSeers; ++i) {
            seers[size_t(i)].first->position_ = SeerPosition(i, frame);
            seers[size_t(i)].second->Update();
        }
        world.Grid().Update();
        ++frame;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["revealed"] = double(world.Grid().GetRevealed().size());
    state.counters["frontier"] = double(world.Grid().GetFrontier().size());
    std::swap(world.logic_.GetWorld().GetPlanetTypes(), noKinds);
}
BENCHMARK(BM_GridFrame)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// What a timed sweep counts per item.
enum class Made { RevealedCells, Planets };

// Seeded sweeps over side x side cells with the fog's bookkeeping (fog
// objects, tile codes, fades, the planet rolls), each from an unexplored
// world, counting `made`. Without planets, every roll is refused at the
// kind (an empty kind table), so none is made.
void TimedSweeps(benchmark::State& state, Made made) {
    FogWorld world;
    WeightedTable<PlanetType> noKinds;
    if (made != Made::Planets) std::swap(world.logic_.GetWorld().GetPlanetTypes(), noKinds);
    const int side = int(state.range(0));
    // One sweep first: the engine's pools take their pages from the arena
    // once, and every later sweep reuses them.
    world.Sweep(side);
    int64_t items = 0;
    for (auto _ : state) {
        state.PauseTiming();
        world.Clear();
        RandomSeed(1);
        state.ResumeTiming();
        world.Sweep(side);
        items +=
            made == Made::Planets ? world.Planets() : int64_t(world.Grid().GetRevealed().size());
    }
    state.SetItemsProcessed(items);
    state.counters["planets"] = double(world.Planets());
    state.counters["revealed"] = double(world.Grid().GetRevealed().size());
    // What the engine arena has taken from the heap so far (it only grows).
    state.counters["arenaMiB"] = double(EngineMemory().GetReservedBytes()) / (1024.0 * 1024.0);
    if (made != Made::Planets) std::swap(world.logic_.GetWorld().GetPlanetTypes(), noKinds);
}

// Per revealed cell: should not grow with the side.
void BM_ExploreArea(benchmark::State& state) {
    TimedSweeps(state, Made::RevealedCells);
}
BENCHMARK(BM_ExploreArea)->Arg(32)->Arg(64)->Arg(128)->Unit(benchmark::kMillisecond);

// Per planet made through the factory: grows with the planets already made
// (each new region links with every other), but not with their square.
void BM_GenerateWorld(benchmark::State& state) {
    TimedSweeps(state, Made::Planets);
}
BENCHMARK(BM_GenerateWorld)->Arg(32)->Arg(64)->Arg(128)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace Vantorin
