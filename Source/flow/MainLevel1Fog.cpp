#include "flow/MainLevel1.h"

namespace Vantorin {

// Placeholders until the fog of war comes: the grid grows without fog or
// planets.

void MainLevel1::CreateFog(WorldCell*, const Vector3&, int) {}

void MainLevel1::GeneratePlanet(WorldCell* cell, int) {
    // Settled, so the frontier still grows two cells deep.
    cell->settled_ = true;
}

void MainLevel1::InitFogTile(WorldCell*) {}

void MainLevel1::RevealCell(WorldCell* cell) {
    cell->settled_ = true;
}

void MainLevel1::PlaceFogTiles() {}

void MainLevel1::FadeRevealedFog(Handle<GameObject>&) {}

int MainLevel1::ComputeFogTileCode(const WorldCell*) {
    return 0;
}

}  // namespace Vantorin
