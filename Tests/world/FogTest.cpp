#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "AssertRecorder.h"
#include "WorldFixture.h"
#include "core/Math.h"
#include "core/Memory.h"
#include "core/PoolAllocator.h"
#include "flow/AnimatedPopup.h"
#include "flow/MainLevel1.h"
#include "physics/Body.h"
#include "physics/Shape.h"
#include "world/FogTile.h"
#include "world/ViewCircle.h"
#include "world/WorldGrid.h"

namespace Vantorin {
namespace {

// The main level's fog and world-generation hooks over small archetypes:
// fog and pop-up sprites, and the four planet kinds (radius 1, resized by
// the generator).
class FogTest : public WorldFixture {
protected:
    FogTest() { WriteFogArchetypes(folder_); }
    ~FogTest() override {
        // The cells' fog goes with the objects; the grid starts again.
        factory_.DestroyAll();
        Level().GetWorldGrid().Reset();
    }

    MainLevel1& Level() { return logic_.GetMainLevel1(); }
    WorldGrid& Grid() { return Level().GetWorldGrid(); }

    static GameObject* FogOf(const WorldCell& cell) { return cell.value_.Get(); }
    static Sprite* SpriteOf(GameObject* object) {
        return object != nullptr ? dynamic_cast<Sprite*>(object->GetComponent("Sprite")) : nullptr;
    }

    // The planets in the cell's objects.
    static std::vector<Planet*> PlanetsIn(const WorldCell& cell) {
        std::vector<Planet*> planets;
        for (const Handle<GameObject>& object : cell.objects_)
            if (GameObject* live = object.Get())
                if (Planet* planet = live->GetComponent<Planet>()) planets.push_back(planet);
        return planets;
    }

    // Every cell of the grid, the origin first.
    std::vector<WorldCell*> AllCells() {
        std::vector<WorldCell*> cells{Grid().GetOrigin()};
        for (WorldCell* cell : Grid().GetCells()) cells.push_back(cell);
        return cells;
    }

    int PlanetsUnderFog() {
        int count = 0;
        for (WorldCell* cell : AllCells())
            if (!cell->revealed_) count += int(PlanetsIn(*cell).size());
        return count;
    }

    void ResetPlanetKinds() {
        const float weights[] = {0.6f, 0.1f, 0.1f, 0.2f};
        logic_.GetWorld().GetPlanetTypes().SetWeights(weights);
    }

    std::vector<float> PlanetKindWeights() {
        std::vector<float> weights;
        for (const auto& entry : logic_.GetWorld().GetPlanetTypes().GetEntries())
            weights.push_back(entry.weight);
        return weights;
    }
};

TEST_F(FogTest, EveryNewCellGetsFogAtItsCentreAndFrontierFogIsThinner) {
    ScriptedRandom draws;  // zeros: every roll may make a planet
    WorldCell* start = nullptr;
    Grid().Reveal(Vector3(), 0.0f, start);
    ASSERT_EQ(Grid().GetCells().size(), 24u);
    EXPECT_EQ(FogOf(*Grid().GetOrigin()), nullptr);  // the origin gets no hooks
    for (WorldCell* cell : Grid().GetCells()) {
        GameObject* fog = FogOf(*cell);
        ASSERT_NE(fog, nullptr) << cell->index_;
        EXPECT_EQ(fog->GetComponent<Transform>()->position_, cell->position_);
        EXPECT_TRUE(cell->settled_);
        EXPECT_FLOAT_EQ(SpriteOf(fog)->color_.w, 0.9f);
    }
    // The first update shapes the frontier's fog and records the codes.
    Grid().Update();
    for (WorldCell* cell : Grid().GetFrontier()) {
        const FogTile& tile = FogTile::ForCode(FogTile::ComputeCode(*cell));
        EXPECT_EQ(cell->tileCode_, FogTile::ComputeCode(*cell));
        EXPECT_TRUE(cell->tileSet_);
        EXPECT_EQ(SpriteOf(FogOf(*cell))->textureName_, tile.texture);
    }
    const WorldCell* above = Grid().FindCell(0, 1);
    EXPECT_EQ(above->tileCode_, 1);
    EXPECT_EQ(SpriteOf(FogOf(*above))->textureName_, "fogEdge");
    const Quaternion quarter = QuaternionRotationAxis(Vector3(0, 0, 1), kHalfPi);
    const Quaternion& turn = FogOf(*above)->GetComponent<Transform>()->rotation_;
    EXPECT_NEAR(turn.z, quarter.z, 1e-6f);
    EXPECT_NEAR(turn.w, quarter.w, 1e-6f);
}

// A circle that jumps far away walks a line of cells from the origin; as
// the revealed area comes back along that line, each walked cell beside it
// gets its roll and its shape like any other frontier cell.
TEST_F(FogTest, WalkedCellsBesideTheRevealedAreaAreRolledAndShaped) {
    RandomSeed(5);
    ResetPlanetKinds();
    WorldCell* cell = nullptr;
    Grid().Reveal(Vector3(), 300.0f, cell);
    cell = nullptr;
    Grid().Reveal(Vector3(40 * 128, 0, 0), 0.0f, cell);
    for (int x = 39; x >= 20; --x) {
        const Vector3 position(x * 128.0f, 0, 0);
        const int slot = ViewCircle::StepSlot(position, cell->position_);
        if (slot >= 0) cell = cell->neighbours_[slot];
        Grid().Reveal(position, 100.0f, cell);
        Grid().Update();
        for (const WorldCell* shown : Grid().GetRevealed())
            for (WorldCell* next : shown->neighbours_) {
                if (next == nullptr || next->revealed_) continue;
                SCOPED_TRACE(testing::Message() << "x " << x << ", cell " << next->index_);
                EXPECT_EQ(Grid().GetFrontier().count(next), 1u);
                EXPECT_TRUE(next->settled_);
                EXPECT_TRUE(next->tileSet_);
                const Sprite* fog = SpriteOf(FogOf(*next));
                ASSERT_NE(fog, nullptr);
                EXPECT_FLOAT_EQ(fog->color_.w, 0.9f);
                EXPECT_EQ(fog->textureName_, FogTile::ForCode(FogTile::ComputeCode(*next)).texture);
            }
    }
    EXPECT_EQ(Grid().GetHiddenPlanets(), PlanetsUnderFog());
}

// One frontier cell's attempt at a planet, with scripted draws: the roll d
// (d % 5 == 0 lifts the limits), the radius 70..110, the 1-in-3 roll for a
// large planet and its radius 170..210, then the kind (by the table's
// 0.6 / 0.1 / 0.1 / 0.2 shares out of 10000).
TEST_F(FogTest, GenerationRules) {
    struct Case {
        const char* name;
        int hidden;        // hidden planets before (the frontier holds 24: cap 3)
        bool holdsPlanet;  // the cell already holds a planet
        float regionGap;   // x distance from the cell to a region of radius 100; 0 none
        std::deque<int> draws;
        bool made;
        float radius;
        PlanetType kind;
        std::vector<float> weights;
        int drawnWhenRefused;
    };
    const std::vector<float> start{0.6f, 0.1f, 0.1f, 0.2f};
    const std::vector<float> afterRegular{0.56f, 0.11f, 0.11f, 0.22f};
    const std::vector<float> afterAbandoned{0.66f, 0.11f, 0.11f, 0.12f};
    const std::vector<float> afterSand{0.66f, 0.01f, 0.11f, 0.22f};
    const Case cases[] = {
        {"under the cap", 0, false, 0, {1, 0, 1, 0}, true, 70, REGULAR, afterRegular, 0},
        {"cap reached", 3, false, 0, {1}, false, 0, REGULAR, start, 1},
        {"cap reached, one in five",
         3,
         false,
         0,
         {5, 32767, 1, 0},
         true,
         110,
         REGULAR,
         afterRegular,
         0},
        {"holds a planet", 0, true, 0, {1}, false, 0, REGULAR, start, 1},
        {"holds a planet, one in five",
         0,
         true,
         0,
         {10, 0, 1, 0},
         true,
         70,
         REGULAR,
         afterRegular,
         0},
        {"large", 0, false, 0, {1, 0, 3, 32767, 0}, true, 210, REGULAR, afterRegular, 0},
        {"large, smallest", 0, false, 0, {1, 32767, 6, 0, 0}, true, 170, REGULAR, afterRegular, 0},
        {"within 450", 0, false, 600, {1, 0, 1}, false, 0, REGULAR, start, 3},
        {"large within 450", 0, false, 700, {1, 0, 3, 32767}, false, 0, REGULAR, start, 4},
        {"beyond 450", 0, false, 630, {1, 0, 1, 0}, true, 70, REGULAR, afterRegular, 0},
        {"abandoned", 0, false, 0, {1, 0, 1, 9999}, true, 70, ABANDONED, afterAbandoned, 0},
        {"sand", 0, false, 0, {1, 0, 1, 6001}, true, 70, SAND, afterSand, 0},
    };
    // A frontier of 24 cells whose rolls all meet the cap.
    {
        Grid().HiddenPlanets() = 1000;
        ScriptedRandom ones(std::deque<int>(24, 1));
        WorldCell* start = nullptr;
        Grid().Reveal(Vector3(), 0.0f, start);
        ASSERT_EQ(Grid().GetFrontier().size(), 24u);
    }
    const Vector3 centre(1280, 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        factory_.DestroyAll();
        ResetPlanetKinds();
        Grid().HiddenPlanets() = c.hidden;
        WorldCell cell(999, centre);
        Level().CreateFog(&cell, centre, 4);
        if (c.holdsPlanet) WorldGrid::AddObjectToCell(Make(-9000, -9000, 50)->GetHandle(), &cell);
        if (c.regionGap > 0) Make(centre.x - c.regionGap, 0, 100, false);
        const size_t objectsBefore = cell.objects_.size();

        ScriptedRandom draws(c.draws);
        Level().GeneratePlanet(&cell, 0);
        EXPECT_TRUE(cell.settled_);
        EXPECT_FLOAT_EQ(SpriteOf(FogOf(cell))->color_.w, 0.9f);
        const std::vector<float> weights = PlanetKindWeights();
        for (size_t i = 0; i < weights.size(); ++i) EXPECT_NEAR(weights[i], c.weights[i], 1e-5f);
        if (!c.made) {
            EXPECT_EQ(cell.objects_.size(), objectsBefore);
            EXPECT_EQ(Grid().GetHiddenPlanets(), c.hidden);
            EXPECT_EQ(draws.Drawn(), c.drawnWhenRefused);
            continue;
        }
        ASSERT_EQ(cell.objects_.size(), objectsBefore + 1);
        EXPECT_EQ(Grid().GetHiddenPlanets(), c.hidden + 1);
        GameObject* made = cell.objects_.back().Get();
        ASSERT_NE(made, nullptr);
        const Planet* planet = made->GetComponent<Planet>();
        ASSERT_NE(planet, nullptr);
        EXPECT_EQ(planet->GetType(), c.kind);
        EXPECT_FALSE(planet->IsRevealed());
        EXPECT_EQ(made->GetComponent<Transform>()->position_, centre);
        EXPECT_NEAR(made->GetComponent<Body>()->GetShape()->GetSize(0), c.radius, 1e-3f);
        EXPECT_NEAR(made->GetComponent<Model>()->size_.y, c.radius, 1e-3f);
        EXPECT_NE(logic_.GetWorld().FindPlanet(planet->GetId()), nullptr);  // registered
    }
}

TEST_F(FogTest, RevealedAndSettledCellsRollNothing) {
    for (int flag = 0; flag < 2; ++flag) {
        WorldCell cell(999, Vector3(1280, 0, 0));
        Level().CreateFog(&cell, cell.position_, 4);
        (flag == 0 ? cell.revealed_ : cell.settled_) = true;
        ScriptedRandom draws;
        Level().GeneratePlanet(&cell, 0);
        EXPECT_EQ(draws.Drawn(), 0);
        EXPECT_TRUE(cell.objects_.empty());
        EXPECT_FLOAT_EQ(SpriteOf(FogOf(cell))->color_.w, 1.0f);
    }
}

TEST_F(FogTest, APlanetArchetypeWithoutItsPartsIsReportedAndNothingIsMade) {
    AssertRecorder recorder;
    folder_.Write("Objects/RegularPlanet.kvd",
                  "Transform Zero.kvd Model Unit.kvd Region None.kvd Planet Regular.kvd");
    WorldCell cell(999, Vector3(1280, 0, 0));
    Level().CreateFog(&cell, cell.position_, 4);
    ScriptedRandom draws({5, 0, 1, 0});
    Level().GeneratePlanet(&cell, 0);
    factory_.Update();
    EXPECT_TRUE(cell.objects_.empty());
    EXPECT_EQ(Grid().GetHiddenPlanets(), 0);
    EXPECT_TRUE(logic_.GetWorld().GetPlanets().empty());
    EXPECT_TRUE(logic_.GetWorld().GetRegions().empty());
    if (VANTORIN_DEVELOPMENT) {
        EXPECT_TRUE(recorder.Saw("needs a Transform, a Body"));
    }
}

TEST_F(FogTest, RevealingACellAnnouncesEachOfItsPlanetsOnce) {
    WorldCell cell(999, Vector3(1280, 0, 0));
    Level().CreateFog(&cell, cell.position_, 4);
    {
        ScriptedRandom draws({5, 0, 1, 0});
        Level().GeneratePlanet(&cell, 0);
    }
    // A second planet under the same fog (generated elsewhere: a planet at
    // the same centre is always refused by the spacing rule).
    WorldGrid::AddObjectToCell(Make(-9000, 0, 50)->GetHandle(), &cell);
    ++Grid().HiddenPlanets();
    const std::vector<Planet*> planets = PlanetsIn(cell);
    ASSERT_EQ(planets.size(), 2u);
    ASSERT_EQ(Grid().GetHiddenPlanets(), 2);
    GameObject* doomed = Make(-9000, 0, 50, false);
    cell.doomed_.push_back(doomed->GetHandle());
    const uint32_t doomedId = doomed->GetId();

    Level().RevealCell(&cell);
    EXPECT_TRUE(cell.settled_);
    EXPECT_TRUE(cell.doomed_.empty());
    EXPECT_EQ(SpriteOf(FogOf(cell))->textureName_, "blackSpriteFade");
    for (const Planet* planet : planets) EXPECT_TRUE(planet->IsRevealed());
    EXPECT_EQ(Grid().GetHiddenPlanets(), 0);
    ASSERT_EQ(logic_.GetPopups().size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        GameObject* popup = logic_.GetPopups()[i]->GetObject().Get();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->GetComponent<Transform>()->position_,
                  planets[i]->GetTransform()->position_);
        EXPECT_EQ(SpriteOf(popup)->textureName_, "newplanet");
    }
    factory_.Update();
    EXPECT_EQ(factory_.Find(doomedId), nullptr);
}

// Cells revealed in the same frame fade out as one patch: full fog towards
// each other, open towards everything else, so the patch has soft edges and
// no seams; a cell revealed alone fades as a puff.
TEST_F(FogTest, CellsRevealedTogetherFadeAsOnePatch) {
    // A row of three cells (slot 3 is -x, slot 4 +x) and one far away.
    WorldCell row[3] = {
        {901, Vector3(0, 0, 0)}, {902, Vector3(128, 0, 0)}, {903, Vector3(256, 0, 0)}};
    WorldCell alone(904, Vector3(2560, 0, 0));
    for (int i = 0; i < 2; ++i) {
        row[i].neighbours_[4] = &row[i + 1];
        row[i + 1].neighbours_[3] = &row[i];
    }
    for (WorldCell* cell : {&row[0], &row[1], &row[2], &alone}) {
        Level().CreateFog(cell, cell->position_, 0);
        cell->revealed_ = true;
        Level().RevealCell(cell);
        EXPECT_EQ(SpriteOf(FogOf(*cell))->textureName_, "blackSpriteFade");
    }
    Level().ShapeFadingFog();

    struct Case {
        const WorldCell* cell;
        const char* texture;
        int code;
    };
    // The ends open towards -x or +x, +y and -y (hats); the middle towards +y
    // and -y (a column).
    const Case cases[] = {{&row[0], "fogHat", 105},
                          {&row[1], "fogColumn", 109},
                          {&row[2], "fogHat", 104},
                          {&alone, "blackSpriteFade", -1}};
    for (const Case& c : cases) {
        GameObject* fog = FogOf(*c.cell);
        EXPECT_EQ(SpriteOf(fog)->textureName_, c.texture) << c.cell->index_;
        // Turned as the frontier's tile of that code; the puff unturned.
        const FogTile tile = c.code >= 0 ? FogTile::ForCode(c.code) : FogTile{c.texture, 0};
        EXPECT_EQ(tile.texture, std::string(c.texture)) << c.code;
        const Quaternion turn = QuaternionRotationAxis(Vector3(0, 0, 1), tile.Turn());
        EXPECT_NEAR(std::fabs(QuaternionDot(fog->GetComponent<Transform>()->rotation_, turn)), 1.0f,
                    1e-4f)
            << c.cell->index_;
    }
}

TEST_F(FogTest, RevealedFogSinksAndFadesATenthAnUpdate) {
    struct Case {
        float alpha;
        int updatesToGo;
    };
    for (const Case c : {Case{0.9f, 9}, Case{1.0f, 10}, Case{0.05f, 1}}) {
        Handle<GameObject> fog = factory_.CreateObject("Objects/Fog.kvd");
        Sprite* sprite = SpriteOf(fog.Get());
        sprite->color_.w = c.alpha;
        for (int i = 1; i <= c.updatesToGo + 1; ++i) {
            // Wanted again until the update that ends the fade.
            EXPECT_EQ(Level().FadeRevealedFog(fog), i < c.updatesToGo) << c.alpha << " " << i;
            EXPECT_EQ(fog.Get()->GetComponent<Transform>()->position_.z, -100.0f);
            if (i < c.updatesToGo)
                EXPECT_NEAR(sprite->color_.w, c.alpha - 0.1f * float(i), 1e-5f) << c.alpha;
            else
                EXPECT_EQ(sprite->color_.w, 0.0f) << c.alpha << " after " << i;
        }
    }
    // The faded fog is destroyed.
    factory_.Update();
    EXPECT_TRUE(factory_.GetObjects().empty());
    Handle<GameObject> gone;
    EXPECT_FALSE(Level().FadeRevealedFog(gone));  // nothing to fade
}

// The bytes of the engine arena's blocks handed out now.
long long LiveArenaBytes() {
    return EngineMemory().GetLiveBlockBytes();
}

// A long exploration used to stop the game when the engine arena's 32 MiB
// were full (at about 400 planets: each planet's objects and every pair of
// regions' neighbour links). A view circle sweeps 128 x 128 cells row by
// row, with a grid update every other row.
TEST_F(FogTest, ALongExplorationOutgrowsTheEngineArenasFirstBlock) {
    const long long before = LiveArenaBytes();
    RandomSeed(3);
    ResetPlanetKinds();
    constexpr int kSide = 128;
    for (int y = -kSide / 2; y < kSide / 2; ++y) {
        WorldCell* cell = nullptr;
        for (int x = -kSide / 2; x < kSide / 2; ++x) {
            const Vector3 position(float(x) * CellSlots::kCellSize, float(y) * CellSlots::kCellSize,
                                   0);
            if (cell != nullptr) {
                const int slot = ViewCircle::StepSlot(position, cell->position_);
                if (slot >= 0) cell = cell->neighbours_[slot];
            }
            Grid().Reveal(position, 300.0f, cell);
        }
        if (y % 2 == 0) {
            Grid().Update();
            factory_.Update();
        }
    }
    EXPECT_GE(Grid().GetRevealed().size(), size_t(kSide * kSide));
    const int planets = int(logic_.GetWorld().GetPlanets().size());
    EXPECT_GT(planets, 500);
    EXPECT_EQ(int(logic_.GetWorld().GetRegions().size()), planets);
    EXPECT_GT(LiveArenaBytes() - before, 32ll * 1024 * 1024);
    // Every region still links with every other.
    for (Region* region : logic_.GetWorld().GetRegions())
        ASSERT_EQ(int(region->GetNeighbours().size()), planets - 1);
}

// A revealed cell whose hook says it is done leaves the grid's walk.
int revealedCalls = 0;
TEST(FogWalkTest, ACellLeavesTheRevealedWalkWhenItsHookIsDone) {
    WorldGrid::Hooks hooks;
    // Each cell's value is empty: count the calls, done at the third for
    // every cell (the calls come in rounds of one per cell).
    hooks.revealedCell = [](Handle<GameObject>&) { return ++revealedCalls % 3 != 0; };
    WorldGrid grid(hooks);
    WorldCell* cell = nullptr;
    grid.Reveal(Vector3(), 0.0f, cell);
    ASSERT_EQ(grid.GetRevealed().size(), 1u);
    revealedCalls = 0;
    for (int i = 0; i < 10; ++i) grid.Update();
    EXPECT_EQ(revealedCalls, 3);
    EXPECT_EQ(grid.GetRevealed().size(), 1u);  // still listed as revealed
}

// What a scripted exploration leaves: the cells, their codes and the planets
// with their decorations.
struct WorldPicture {
    struct Cell {
        int index, tileCode;
        float x, y;
        bool revealed;
        bool operator==(const Cell& o) const {
            return index == o.index && tileCode == o.tileCode && x == o.x && y == o.y &&
                   revealed == o.revealed;
        }
    };
    struct PlanetRecord {
        int cell;
        PlanetType kind;
        Vector3 position;
        float radius;
        std::vector<float> decorations;
        bool operator==(const PlanetRecord& o) const {
            return cell == o.cell && kind == o.kind && position == o.position &&
                   radius == o.radius && decorations == o.decorations;
        }
    };
    std::vector<Cell> cells;
    std::vector<PlanetRecord> planets;
    bool operator==(const WorldPicture& o) const {
        return cells == o.cells && planets == o.planets;
    }
};

class FogExplorationTest : public FogTest {
protected:
    // A view circle of radius 300 flies a zigzag over 3,000 units, followed
    // along the grid's links as a view circle does, one grid update a step.
    // Checks on the way that the hidden count is the planets under fog and
    // that every revealed planet popped up once.
    WorldPicture Explore(unsigned seed) {
        factory_.DestroyAll();
        Grid().Reset();
        logic_.ClearPopups();
        ResetPlanetKinds();
        RandomSeed(seed);
        WorldCell* cell = nullptr;
        for (int step = 0; step < 60; ++step) {
            const float x = 50.0f * float(step);
            const float y = 600.0f * std::sin(float(step) * 0.25f);
            const Vector3 position(x, y, 0);
            if (cell != nullptr) {
                const int slot = ViewCircle::StepSlot(position, cell->position_);
                if (slot >= 0) cell = cell->neighbours_[slot];
            }
            Grid().Reveal(position, 300.0f, cell);
            Grid().Update();
            EXPECT_EQ(Grid().GetHiddenPlanets(), PlanetsUnderFog()) << "step " << step;
        }
        WorldPicture picture;
        int revealedPlanets = 0;
        for (WorldCell* c : AllCells()) {
            picture.cells.push_back(
                {c->index_, c->tileCode_, c->position_.x, c->position_.y, c->revealed_});
            for (Planet* planet : PlanetsIn(*c)) {
                revealedPlanets += planet->IsRevealed() ? 1 : 0;
                planet->Advance(0.016f, 1.0f, 0.0f);  // the first frame decorates
                WorldPicture::PlanetRecord record{
                    c->index_,
                    planet->GetType(),
                    planet->GetTransform()->position_,
                    planet->GetOwner()->GetComponent<Model>()->size_.x,
                    {}};
                for (const Planet::Cloud& d : planet->GetClouds())
                    record.decorations.insert(record.decorations.end(), {d.angle, d.distance});
                for (const Planet::Decoration& d : planet->GetMountains())
                    record.decorations.insert(record.decorations.end(), {d.angle, d.distance});
                picture.planets.push_back(record);
            }
        }
        EXPECT_EQ(int(logic_.GetPopups().size()), revealedPlanets);
        return picture;
    }
};

TEST_F(FogExplorationTest, TheSameSeedMakesTheSameWorldAndAnotherSeedAnother) {
    const WorldPicture first = Explore(7);
    ASSERT_GT(first.cells.size(), 300u);
    ASSERT_GE(first.planets.size(), 3u);
    int hidden = 0, shown = 0;
    for (const WorldPicture::Cell& cell : first.cells) (cell.revealed ? shown : hidden)++;
    EXPECT_GT(shown, 100);
    EXPECT_EQ(Explore(7), first);
    EXPECT_FALSE(Explore(8) == first);
}

}  // namespace
}  // namespace Vantorin
