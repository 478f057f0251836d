#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/Factory.h"
#include "flow/GameLogic.h"
#include "world/FogTile.h"
#include "world/ViewCircle.h"
#include "world/WorldGrid.h"

namespace Vantorin {
namespace {

// What the hooks saw, by cell index; reset by every fixture.
std::map<int, int> createdCalls;
std::map<int, int> frontierCalls;
std::vector<std::string> callLog;
WorldGrid* hookGrid = nullptr;

void CountCreated(WorldCell* cell, const Vector3& centre, int) {
    ++createdCalls[cell->index_];
    EXPECT_EQ(centre, cell->position_);
    // The value names the cell, as a fog object would.
    cell->value_ = Handle<GameObject>(static_cast<uint32_t>(cell->index_ + 1), nullptr);
}
void CountFrontier(WorldCell* cell, int zero) {
    ++frontierCalls[cell->index_];
    EXPECT_EQ(zero, 0);
    EXPECT_EQ(hookGrid->GetFrontier().count(cell), 0u) << "the hook runs before the cell joins";
}
// Settles each new cell, as the planet roll does, and hides a "planet" in
// every third one.
void SettleAndPlant(WorldCell* cell, int zero) {
    CountFrontier(cell, zero);
    cell->settled_ = true;
    if (cell->index_ % 3 == 0) {
        WorldGrid::AddObjectToCell(Handle<GameObject>(100000u + cell->index_, nullptr), cell);
        ++hookGrid->HiddenPlanets();
    }
}
void UnhidePlanets(WorldCell* cell) {
    cell->settled_ = true;
    hookGrid->HiddenPlanets() -= static_cast<int>(cell->objects_.size());
}
void LogFrame() {
    callLog.push_back("frame");
}
// The origin's value stays empty (id 0): it gets no created hook.
bool LogRevealed(Handle<GameObject>& value) {
    callLog.push_back("revealed " + std::to_string(value.GetId()));
    return true;
}
void LogChanged(WorldCell* cell) {
    callLog.push_back("changed " + std::to_string(cell->index_));
}

WorldGrid::Hooks SettlingHooks() {
    WorldGrid::Hooks hooks;
    hooks.cellCreated = CountCreated;
    hooks.frontierCell = SettleAndPlant;
    hooks.cellRevealed = UnhidePlanets;
    return hooks;
}

WorldGrid::Hooks PlainHooks() {
    WorldGrid::Hooks hooks;
    hooks.cellCreated = CountCreated;
    hooks.frontierCell = CountFrontier;
    hooks.frame = LogFrame;
    hooks.revealedCell = LogRevealed;
    hooks.cellChanged = LogChanged;
    return hooks;
}

class WorldGridTest : public ::testing::Test {
protected:
    WorldGridTest() {
        createdCalls.clear();
        frontierCalls.clear();
        callLog.clear();
    }
    ~WorldGridTest() override { hookGrid = nullptr; }

    WorldGrid& Make(const WorldGrid::Hooks& hooks) {
        grid_ = std::make_unique<WorldGrid>(hooks);
        hookGrid = grid_.get();
        return *grid_;
    }

    static std::vector<WorldCell*> AllCells(const WorldGrid& grid) {
        std::vector<WorldCell*> cells = grid.GetCells();
        cells.push_back(grid.GetOrigin());
        return cells;
    }

    static std::pair<int, int> GridOf(const WorldCell* cell) {
        return {WorldGrid::GridCoordinate(cell->position_.x),
                WorldGrid::GridCoordinate(cell->position_.y)};
    }

    // One cell per position, exact and symmetric links, a frontier apart
    // from the revealed cells, one created-hook call per cell but the
    // origin, and the hidden planets those under unrevealed cells.
    static void ExpectSound(const WorldGrid& grid) {
        const std::vector<WorldCell*> cells = AllCells(grid);
        EXPECT_EQ(static_cast<int>(cells.size()), grid.GetCellCount());
        std::set<std::pair<int, int>> positions;
        std::set<int> indices;
        int hidden = 0;
        for (const WorldCell* cell : cells) {
            EXPECT_TRUE(positions.insert(GridOf(cell)).second)
                << "two cells at " << cell->position_.x << ", " << cell->position_.y;
            EXPECT_TRUE(indices.insert(cell->index_).second);
            EXPECT_EQ(grid.FindCell(GridOf(cell).first, GridOf(cell).second), cell);
            if (!cell->revealed_) hidden += static_cast<int>(cell->objects_.size());
            for (int slot = 0; slot < CellSlots::kCount; ++slot) {
                const WorldCell* other = cell->neighbours_[slot];
                const Vector3 centre = cell->position_ + CellSlots::Offset(slot);
                if (other == nullptr) {
                    EXPECT_EQ(grid.FindCell(WorldGrid::GridCoordinate(centre.x),
                                            WorldGrid::GridCoordinate(centre.y)),
                              nullptr)
                        << "cell " << cell->index_ << " misses its neighbour in slot " << slot;
                    continue;
                }
                EXPECT_EQ(other->position_, centre) << cell->index_ << " slot " << slot;
                EXPECT_EQ(other->neighbours_[CellSlots::Opposite(slot)], cell)
                    << cell->index_ << " slot " << slot;
            }
            if (cell != grid.GetOrigin()) {
                EXPECT_EQ(createdCalls[cell->index_], 1) << "cell " << cell->index_;
            }
        }
        // The origin is made without hooks, and gets the created hook only
        // when it joins the frontier, as a cell made there would.
        EXPECT_EQ(createdCalls.count(grid.GetOrigin()->index_),
                  frontierCalls.count(grid.GetOrigin()->index_));
        for (const WorldCell* cell : grid.GetFrontier()) EXPECT_FALSE(cell->revealed_);
        for (const WorldCell* cell : grid.GetRevealed()) {
            EXPECT_TRUE(cell->revealed_);
            EXPECT_EQ(grid.GetFrontier().count(const_cast<WorldCell*>(cell)), 0u);
        }
        EXPECT_EQ(grid.GetHiddenPlanets(), hidden);
    }

    std::unique_ptr<WorldGrid> grid_;
};

TEST_F(WorldGridTest, FindsCellsByWalkingAndTakesHalvesAwayFromZero) {
    struct Case {
        float x, y;
        bool create;
        bool found;
        float centreX, centreY;
    };
    const Case cases[] = {
        {-150, 0, false, false, 0, 0},   {-150, 0, true, true, -128, 0},
        {-150, 0, false, true, -128, 0}, {63.9f, 0, false, true, 0, 0},
        {64, 0, true, true, 128, 0},     {-64, 0, true, true, -128, 0},
        {0, -64, true, true, 0, -128},   {200, 300, true, true, 256, 256},
    };
    WorldGrid& grid = Make(PlainHooks());
    for (const Case& c : cases) {
        const WorldCell* cell = grid.FindOrCreateCell(Vector3(c.x, c.y, 0), c.create);
        ASSERT_EQ(cell != nullptr, c.found) << c.x << ", " << c.y;
        if (cell != nullptr) {
            EXPECT_EQ(cell->position_, Vector3(c.centreX, c.centreY, 0));
        }
    }
    EXPECT_EQ(grid.GetOrigin()->neighbours_[3]->position_, Vector3(-128, 0, 0));
    EXPECT_EQ(grid.GetOrigin()->neighbours_[3]->index_, 1);
    // Walked cells join neither the frontier nor the changed cells.
    EXPECT_TRUE(grid.GetFrontier().empty());
    EXPECT_TRUE(frontierCalls.empty());
    grid.Update();
    EXPECT_EQ(callLog, std::vector<std::string>{"frame"});
    ExpectSound(grid);
}

TEST_F(WorldGridTest, RevealSpreadsDepthFirstWithTheRadiusShrinkingACellAStep) {
    struct Case {
        float radius;
        int cells;
        int minX, maxX, minY, maxY;
    };
    const Case cases[] = {
        {0, 1, 0, 0, 0, 0},      {64, 1, 0, 0, 0, 0},     {100, 9, -1, 1, -1, 1},
        {200, 25, -2, 2, -2, 2}, {300, 25, -2, 2, -2, 2}, {500, 38, -4, 2, -1, 4},
    };
    for (const Case& c : cases) {
        createdCalls.clear();
        WorldGrid& grid = Make(SettlingHooks());
        WorldCell* cell = nullptr;
        grid.Reveal(Vector3(), c.radius, cell);
        EXPECT_EQ(cell, grid.GetOrigin());
        std::set<std::pair<int, int>> revealed;
        for (const WorldCell* shown : grid.GetRevealed()) revealed.insert(GridOf(shown));
        EXPECT_EQ(static_cast<int>(revealed.size()), c.cells) << c.radius;
        EXPECT_EQ(grid.GetRevealed().size(), revealed.size()) << c.radius;
        int minX = 0, maxX = 0, minY = 0, maxY = 0;
        for (const auto& [x, y] : revealed) {
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
        EXPECT_EQ(minX, c.minX) << c.radius;
        EXPECT_EQ(maxX, c.maxX) << c.radius;
        EXPECT_EQ(minY, c.minY) << c.radius;
        EXPECT_EQ(maxY, c.maxY) << c.radius;
        // The blocks are full.
        if (c.cells == (c.maxX - c.minX + 1) * (c.maxY - c.minY + 1)) {
            for (int x = c.minX; x <= c.maxX; ++x)
                for (int y = c.minY; y <= c.maxY; ++y) {
                    EXPECT_TRUE(revealed.count({x, y})) << c.radius << ": " << x << ", " << y;
                }
        }
        ExpectSound(grid);
    }
}

TEST_F(WorldGridTest, ARevealedStartCellCallsNoHookWhateverTheRadius) {
    WorldGrid& grid = Make(SettlingHooks());
    WorldCell* cell = nullptr;
    grid.Reveal(Vector3(), 100, cell);
    const size_t revealed = grid.GetRevealed().size();
    const int cells = grid.GetCellCount();
    createdCalls.clear();
    frontierCalls.clear();
    grid.Reveal(Vector3(), 1000, cell);
    // Starting on a revealed cell stops even where unrevealed cells lie in reach.
    WorldCell* edge = grid.FindCell(1, 0);
    grid.Reveal(Vector3(128, 0, 0), 1000, edge);
    EXPECT_EQ(grid.GetRevealed().size(), revealed);
    EXPECT_EQ(grid.GetCellCount(), cells);
    EXPECT_TRUE(createdCalls.empty());
    EXPECT_TRUE(frontierCalls.empty());
}

TEST_F(WorldGridTest, SettledFrontierCellsExpandOnceAndUnsettledOnesNot) {
    struct Case {
        WorldGrid::Hooks hooks;
        int frontier;
    };
    // Settled: the eight neighbours and their missing neighbours (the block
    // of 5 x 5 around the cell); unsettled: the eight only.
    const Case cases[] = {{SettlingHooks(), 24}, {PlainHooks(), 8}};
    for (const Case& c : cases) {
        frontierCalls.clear();
        createdCalls.clear();
        WorldGrid& grid = Make(c.hooks);
        WorldCell* cell = nullptr;
        grid.Reveal(Vector3(10, -20, 0), 0, cell);
        EXPECT_EQ(static_cast<int>(grid.GetFrontier().size()), c.frontier);
        EXPECT_EQ(static_cast<int>(frontierCalls.size()), c.frontier);
        for (const auto& [index, calls] : frontierCalls) EXPECT_EQ(calls, 1) << index;
        for (const WorldCell* frontier : grid.GetFrontier()) {
            EXPECT_LE(std::max(std::abs(GridOf(frontier).first), std::abs(GridOf(frontier).second)),
                      c.frontier == 8 ? 1 : 2);
        }
        ExpectSound(grid);
    }
}

TEST_F(WorldGridTest, UpdateCallsTheFrameThenTheRevealedThenTheChangedCellsOnce) {
    WorldGrid& grid = Make(PlainHooks());
    WorldCell* cell = nullptr;
    grid.Reveal(Vector3(), 0, cell);
    grid.Update();
    const std::vector<std::string> first = {"frame",     "revealed 0", "changed 1", "changed 2",
                                            "changed 3", "changed 4",  "changed 5", "changed 6",
                                            "changed 7", "changed 8"};
    EXPECT_EQ(callLog, first);
    callLog.clear();
    grid.Update();
    EXPECT_EQ(callLog, (std::vector<std::string>{"frame", "revealed 0"}));
}

TEST_F(WorldGridTest, AWalkedCellIsLinkedAsItIsWhenTheFrontierReachesIt) {
    WorldGrid& grid = Make(SettlingHooks());
    WorldCell* far = grid.FindOrCreateCell(Vector3(384, 256, 0), true);
    ASSERT_NE(far, nullptr);
    const int farIndex = far->index_;
    WorldCell* cell = nullptr;
    grid.Reveal(Vector3(), 300, cell);
    EXPECT_EQ(grid.FindCell(3, 2), far);
    EXPECT_EQ(far->index_, farIndex);
    // It borders the revealed area now: a frontier cell like any other.
    EXPECT_EQ(grid.GetFrontier().count(far), 1u);
    EXPECT_EQ(frontierCalls[farIndex], 1);
    EXPECT_EQ(createdCalls[farIndex], 1);
    ExpectSound(grid);
    // Revealing it later keeps it the one cell there.
    WorldCell* start = nullptr;
    grid.Reveal(Vector3(384, 256, 0), 130, start);
    EXPECT_EQ(start, far);
    EXPECT_TRUE(far->revealed_);
    ExpectSound(grid);
}

// A circle that jumps far away walks a line of cells from the origin; coming
// back along that line, each walked cell that comes to border the revealed
// area joins the frontier with its hooks, once, as a cell made there would.
TEST_F(WorldGridTest, WalkedCellsJoinTheFrontierOnceWhenTheRevealedAreaReachesThem) {
    WorldGrid::Hooks hooks = SettlingHooks();
    hooks.cellChanged = LogChanged;
    WorldGrid& grid = Make(hooks);
    std::map<int, int> changedCalls;
    // After a frame: every unrevealed cell beside a revealed one is in the
    // frontier, rolled and shaped once.
    auto expectRing = [&](int frame) {
        grid.Update();
        for (const std::string& call : callLog) ++changedCalls[std::stoi(call.substr(8))];
        callLog.clear();
        for (const WorldCell* shown : grid.GetRevealed())
            for (WorldCell* next : shown->neighbours_) {
                ASSERT_NE(next, nullptr);
                if (next->revealed_) continue;
                EXPECT_EQ(grid.GetFrontier().count(next), 1u) << "frame " << frame;
                EXPECT_EQ(frontierCalls[next->index_], 1) << "frame " << frame;
                EXPECT_EQ(changedCalls[next->index_], 1) << "frame " << frame;
            }
    };
    WorldCell* cell = nullptr;
    grid.Reveal(Vector3(), 300, cell);
    expectRing(0);
    // The jump: the circle's cell is lost and found again by a walk from the
    // origin, which makes plain cells on the way.
    cell = nullptr;
    grid.Reveal(Vector3(40 * 128, 0, 0), 0, cell);
    expectRing(1);
    // Halfway back along the walked line, a cell a frame.
    for (int x = 39; x >= 20; --x) {
        const Vector3 position(x * 128.0f, 0, 0);
        const int slot = ViewCircle::StepSlot(position, cell->position_);
        if (slot >= 0) cell = cell->neighbours_[slot];
        grid.Reveal(position, 100, cell);
        expectRing(41 - x);
    }
    for (const WorldCell* frontier : grid.GetFrontier()) EXPECT_TRUE(frontier->settled_);
    for (const auto& [index, calls] : frontierCalls) EXPECT_EQ(calls, 1) << index;
    for (const auto& [index, calls] : changedCalls) EXPECT_EQ(calls, 1) << index;
    ExpectSound(grid);
}

TEST_F(WorldGridTest, SeededCirclesWanderingAndJumpingKeepTheGridSound) {
    WorldGrid& grid = Make(SettlingHooks());
    struct Seer {
        Vector3 position;
        float viewSize;
        WorldCell* cell = nullptr;
    };
    std::vector<Seer> seers = {{Vector3(0, 0, 0), 300.0f},
                               {Vector3(500, -200, 0), 150.0f},
                               {Vector3(-900, 700, 0), 0.0f},
                               {Vector3(64, -64, 0), 450.0f}};
    std::mt19937 random(20261214);
    std::uniform_real_distribution<float> wander(-90.0f, 90.0f);
    std::uniform_real_distribution<float> jump(-2500.0f, 2500.0f);
    std::uniform_int_distribution<int> oneIn(0, 39);
    for (int frame = 0; frame < 300; ++frame) {
        for (Seer& seer : seers) {
            if (oneIn(random) == 0) {
                seer.position = Vector3(jump(random), jump(random), 0);
            } else {
                seer.position.x += wander(random);
                seer.position.y += wander(random);
            }
            // As a view circle follows its owner: one step a frame, and no
            // cell when the step leads nowhere.
            if (seer.cell != nullptr) {
                const int slot = ViewCircle::StepSlot(seer.position, seer.cell->position_);
                if (slot >= 0) seer.cell = seer.cell->neighbours_[slot];
            }
            grid.Reveal(seer.position, seer.viewSize, seer.cell);
        }
        grid.Update();
    }
    EXPECT_GT(grid.GetRevealed().size(), 100u);
    ExpectSound(grid);
    for (const auto& [index, calls] : frontierCalls) EXPECT_EQ(calls, 1) << index;
}

// What the frame hook was handed to shape, by frame.
std::vector<std::set<int>> shapedCells;
void RecordShaping() {
    std::set<int>& cells = shapedCells.emplace_back();
    for (const WorldCell* cell : hookGrid->GetShapingCells()) {
        EXPECT_EQ(hookGrid->GetFrontier().count(const_cast<WorldCell*>(cell)), 1u);
        cells.insert(cell->index_);
    }
}

// The frame hook is handed every frontier cell that is new or has seen a
// neighbour revealed since the previous frame, so shaping only those keeps
// every fog code right; a frame that reveals nothing hands it none.
TEST_F(WorldGridTest, TheFrameHookShapesTheFrontierCellsWhoseNeighbourhoodChanged) {
    shapedCells.clear();
    WorldGrid::Hooks hooks = SettlingHooks();
    hooks.frame = RecordShaping;
    WorldGrid& grid = Make(hooks);
    std::map<int, int> codes;  // by cell index, as the last shaping left them
    std::mt19937 random(77);
    std::uniform_real_distribution<float> wander(-100.0f, 100.0f);
    WorldCell* cell = nullptr;
    Vector3 position;
    for (int frame = 0; frame < 120; ++frame) {
        // Every third frame stands still.
        if (frame % 3 != 2) {
            position.x += wander(random);
            position.y += wander(random);
            if (cell != nullptr) {
                const int slot = ViewCircle::StepSlot(position, cell->position_);
                if (slot >= 0) cell = cell->neighbours_[slot];
            }
            grid.Reveal(position, 150.0f, cell);
        }
        grid.Update();
        const std::set<int>& shaped = shapedCells.back();
        for (WorldCell* frontier : grid.GetFrontier()) {
            const int code = FogTile::ComputeCode(*frontier);
            auto known = codes.find(frontier->index_);
            if (known == codes.end() || known->second != code) {
                EXPECT_EQ(shaped.count(frontier->index_), 1u)
                    << "frame " << frame << ", cell " << frontier->index_;
            }
            if (shaped.count(frontier->index_) != 0) codes[frontier->index_] = code;
        }
        if (frame % 3 == 2) {
            EXPECT_TRUE(shaped.empty()) << "frame " << frame;
        }
    }
    EXPECT_TRUE(grid.GetShapingCells().empty());
}

TEST_F(WorldGridTest, ResetForgetsTheCirclesCellsAndStartsAgainAtIndexZero) {
    Factory factory;
    GameLogic logic;
    ViewCircle circle;
    logic.AddViewCircle(&circle);
    {
        WorldGrid& grid = Make(SettlingHooks());
        grid.Reveal(Vector3(), 300, circle.cell_);
        ASSERT_NE(circle.cell_, nullptr);
        ASSERT_GT(grid.GetHiddenPlanets(), 0);
        grid.Reset();
        EXPECT_EQ(circle.cell_, nullptr);
        EXPECT_EQ(grid.GetCellCount(), 1);
        EXPECT_EQ(grid.GetOrigin()->index_, 0);
        EXPECT_EQ(grid.GetOrigin()->position_, Vector3());
        EXPECT_TRUE(grid.GetCells().empty());
        EXPECT_TRUE(grid.GetRevealed().empty());
        EXPECT_TRUE(grid.GetFrontier().empty());
        EXPECT_EQ(grid.GetHiddenPlanets(), 0);
        EXPECT_EQ(grid.FindCell(1, 0), nullptr);
        createdCalls.clear();
        frontierCalls.clear();
        grid.Reveal(Vector3(), 0, circle.cell_);
        EXPECT_EQ(circle.cell_, grid.GetOrigin());
        EXPECT_EQ(grid.GetCellCount(), 25);
        ExpectSound(grid);
    }
    // The grid's end clears them too.
    grid_.reset();
    EXPECT_EQ(circle.cell_, nullptr);
    logic.RemoveViewCircle(&circle);
}

TEST_F(WorldGridTest, AnObjectJoinsACellOncePerObjectId) {
    WorldGrid& grid = Make(WorldGrid::Hooks());
    WorldCell* cell = grid.GetOrigin();
    WorldGrid::AddObjectToCell(Handle<GameObject>(7, nullptr), cell);
    WorldGrid::AddObjectToCell(Handle<GameObject>(7, nullptr), cell);
    WorldGrid::AddObjectToCell(Handle<GameObject>(8, nullptr), cell);
    WorldGrid::AddObjectToCell(Handle<GameObject>(9, nullptr), nullptr);
    ASSERT_EQ(cell->objects_.size(), 2u);
    EXPECT_EQ(cell->objects_.front().GetId(), 7u);
    EXPECT_EQ(cell->objects_.back().GetId(), 8u);
}

}  // namespace
}  // namespace Vantorin
