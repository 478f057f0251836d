#include <cmath>
#include <cstdlib>
#include <vector>

#include <benchmark/benchmark.h>

#include "world/ViewCircle.h"
#include "world/WorldGrid.h"

namespace Vantorin {
namespace {

// Frontier cells settle as the planet roll settles them, so the frontier
// grows two deep around the explored area as in the game.
void Settle(WorldCell* cell, int) {
    cell->settled_ = true;
}

WorldGrid::Hooks SettlingHooks() {
    WorldGrid::Hooks hooks;
    hooks.frontierCell = Settle;
    hooks.cellRevealed = [](WorldCell* cell) { cell->settled_ = true; };
    return hooks;
}

// A grid whose revealed cells fill a square of at least `cells` cells
// around the origin.
void Explore(WorldGrid& grid, int cells) {
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(cells))));
    for (int x = -side / 2; x < side - side / 2; ++x)
        for (int y = -side / 2; y < side - side / 2; ++y) {
            WorldCell* cell = nullptr;
            grid.Reveal(Vector3(x * CellSlots::kCellSize, y * CellSlots::kCellSize, 0), 0, cell);
        }
}

// Four circles flying rounds inside the smallest explored square, each on
// its own ring and speed, so they cross cells every few frames.
struct Seer {
    Vector3 position;
    WorldCell* cell = nullptr;
};

constexpr int kSeers = 4;
constexpr float kViewSize = 300.0f;

Vector3 SeerPosition(int seer, int frame) {
    const float radius = 300.0f + 350.0f * seer;
    const float angle = frame * (0.004f + 0.001f * seer) + seer;
    return Vector3(radius * std::cos(angle), radius * std::sin(angle), 0);
}

// Every frame each circle moves, follows its cell one step as a view circle
// does, and asks for a reveal, which finds its cell seen and ends.
void BM_CircleCells(benchmark::State& state) {
    WorldGrid grid(SettlingHooks());
    Explore(grid, static_cast<int>(state.range(0)));
    Seer seers[kSeers];
    int frame = 0;
    for (auto _ : state) {
        for (int i = 0; i < kSeers; ++i) {
            Seer& seer = seers[i];
            seer.position = SeerPosition(i, frame);
            if (seer.cell != nullptr) {
                const int slot = ViewCircle::StepSlot(seer.position, seer.cell->position_);
                if (slot >= 0) seer.cell = seer.cell->neighbours_[slot];
            }
            grid.Reveal(seer.position, kViewSize, seer.cell);
            benchmark::DoNotOptimize(seer.cell);
        }
        ++frame;
    }
    state.SetItemsProcessed(state.iterations() * kSeers);
    state.counters["revealed"] = static_cast<double>(grid.GetRevealed().size());
}
BENCHMARK(BM_CircleCells)->Arg(1000)->Arg(10000);

// The same frames, each circle's cell found by looking through every cell.
void BM_NaiveCellScan(benchmark::State& state) {
    WorldGrid grid(SettlingHooks());
    Explore(grid, static_cast<int>(state.range(0)));
    std::vector<WorldCell*> cells = grid.GetCells();
    cells.push_back(grid.GetOrigin());
    int frame = 0;
    for (auto _ : state) {
        for (int i = 0; i < kSeers; ++i) {
            const Vector3 position = SeerPosition(i, frame);
            WorldCell* found = nullptr;
            for (WorldCell* cell : cells) {
                if (std::fabs(position.x - cell->position_.x) <= CellSlots::kHalfCell &&
                    std::fabs(position.y - cell->position_.y) <= CellSlots::kHalfCell) {
                    found = cell;
                    break;
                }
            }
            grid.Reveal(position, kViewSize, found);
            benchmark::DoNotOptimize(found);
        }
        ++frame;
    }
    state.SetItemsProcessed(state.iterations() * kSeers);
    state.counters["revealed"] = static_cast<double>(grid.GetRevealed().size());
}
BENCHMARK(BM_NaiveCellScan)->Arg(1000)->Arg(10000);

}  // namespace
}  // namespace Vantorin
