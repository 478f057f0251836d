#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "MatchDeterminism.h"
#include "combat/Competitor.h"
#include "core/KeyCodes.h"
#include "core/Transform.h"
#include "network/NetworkIdComponent.h"
#include "world/Planet.h"
#include "world/Region.h"
#include "world/SpawnPoint.h"
#include "world/ViewCircle.h"

namespace Vantorin {
namespace {

// Every object in id order: its file, its transform and its network id.
void HashObjects(Match& match, MatchHash& hash) {
    for (const Factory::ObjectPair& pair : match.GetFactory().GetObjects()) {
        const GameObject* object = pair.second;
        hash.Add(pair.first);
        hash.Add(object->GetArchetypeFile());
        if (const Transform* transform = object->GetComponent<Transform>()) {
            hash.Add(transform->position_);
            const Quaternion& rotation = transform->rotation_;
            for (float value : {rotation.x, rotation.y, rotation.z, rotation.w}) hash.Add(value);
        }
        if (const auto* id = object->GetComponent<NetworkIdComponent>())
            hash.Add(id->GetNetworkId());
    }
}

// The map of the world: the planets in the order of their numbers, the
// regions in order with their neighbour links, the view circles, the spawn
// points and the planet kinds' weights. Planet numbers count over the whole
// program, not the match: their order goes in, they do not.
void HashWorld(Match& match, MatchHash& hash) {
    WorldRegistry& world = match.GetLogic().GetWorld();
    std::vector<const Planet*> planets;
    for (const auto& entry : world.GetPlanets()) planets.push_back(entry.second);
    std::sort(planets.begin(), planets.end(),
              [](const Planet* a, const Planet* b) { return a->GetId() < b->GetId(); });
    for (const Planet* planet : planets) {
        hash.AddOwner(planet);
        hash.Add(planet->GetType());
    }
    for (const Region* region : world.GetRegions()) {
        hash.AddOwner(region);
        for (const RegionLink& link : region->GetNeighbours()) {
            hash.Add(link.first);
            hash.AddOwner(link.second.region);
            hash.Add(link.second.point);
        }
    }
    for (const ViewCircle* circle : world.GetViewCircles()) {
        hash.AddOwner(circle);
        hash.Add(circle->viewSize_);
        hash.Add(circle->cell_ != nullptr ? circle->cell_->index_ : -1);
    }
    for (const SpawnPoint* point : world.GetSpawnPoints().GetAll()) {
        hash.AddOwner(point);
        hash.Add(point->team_);
    }
    for (const auto& entry : world.GetPlanetTypes().GetEntries()) hash.Add(entry.weight);
}

// The main level's grid: every cell by index with its place, state and
// planets, then the frontier and the revealed cells in their order.
void HashGrid(Match& match, MatchHash& hash) {
    const WorldGrid& grid = match.GetLevel().GetWorldGrid();
    hash.Add(grid.GetCellCount());
    hash.Add(grid.GetHiddenPlanets());
    std::vector<const WorldCell*> cells{grid.GetOrigin()};
    cells.insert(cells.end(), grid.GetCells().begin(), grid.GetCells().end());
    for (const WorldCell* cell : cells) {
        hash.Add(cell->index_);
        hash.Add(cell->position_);
        hash.Add(cell->tileCode_);
        hash.Add(cell->revealed_);
        hash.Add(cell->settled_);
        hash.Add(cell->value_.GetId());
        for (const Handle<GameObject>& object : cell->objects_) hash.Add(object.GetId());
    }
    for (const WorldCell* cell : grid.GetFrontier()) hash.Add(cell->index_);
    for (const WorldCell* cell : grid.GetRevealed()) hash.Add(cell->index_);
}

// The match's registries: players, competitors and the teams.
void HashCombat(Match& match, MatchHash& hash) {
    CombatRegistry& combat = match.GetLogic().GetCombat();
    for (const Player* player : combat.GetPlayers()) hash.AddOwner(player);
    for (const Competitor& competitor : combat.GetCompetitors()) hash.AddOwner(&competitor);
    for (int team = 0; team < CombatRegistry::kTeamCount; ++team) {
        const Team& entry = combat.GetTeam(team);
        hash.Add(entry.score_);
        hash.Add(entry.deaths_);
        hash.Add(entry.leader_.GetId());
        for (const Competitor* member : entry.members_) hash.AddOwner(member);
    }
    hash.Add(combat.IsPaused());
}

// The explorer flies up and right, turns up and left, then stops.
void FlyTurnStop(Match& match) {
    match.Press(0, KeyCode::Letter('W'));
    match.Press(0, KeyCode::Letter('D'));
    match.Release(150, KeyCode::Letter('D'));
    match.Press(150, KeyCode::Letter('A'));
    match.Release(300, KeyCode::Letter('W'));
    match.Release(300, KeyCode::Letter('A'));
}

// The parts of the match, each system's state after its own: a gameplay
// system appends its part here (see MatchDeterminism.h).
std::vector<MatchPart> MatchParts() {
    return {
        {"objects", nullptr, HashObjects},
        {"world", FlyTurnStop, HashWorld},
        {"grid", nullptr, HashGrid},
        {"combat", nullptr, HashCombat},
    };
}

constexpr int kFrames = 360;
constexpr unsigned kSeed = 2026;

uint64_t PlayMatch(unsigned seed) {
    return Match(seed).Play(kFrames, MatchParts());
}

// The main level, seeded, six seconds of a player who flies, turns and
// stops: the world it generates and reveals, every object and the
// registries come out the same on every run and in every configuration, as
// every peer of a networked match must see them.
TEST(MatchDeterminismTest, ASeededMatchEndsInTheStoredState) {
    const uint64_t first = PlayMatch(kSeed);
    EXPECT_EQ(first, PlayMatch(kSeed));
    EXPECT_NE(first, PlayMatch(kSeed + 1));
    // Changes only when the match is meant to change: then record the new
    // value, and say why in the commit message.
    constexpr uint64_t kExpected = 0x2e60f9fae6632831ull;
    EXPECT_EQ(first, kExpected) << std::hex << "0x" << first;
}

}  // namespace
}  // namespace Vantorin
