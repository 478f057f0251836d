/*
 * Loads a level, collects the planets that the game logic then holds and joins each to the next by
 * id, so n planets get at most n - 1 paths in an open chain.
 */
#include "flow/PlanetsState.h"

#include <algorithm>
#include <vector>

#include "core/Assert.h"
#include "core/Factory.h"
#include "flow/GameLogic.h"
#include "world/Planet.h"

namespace Vantorin {

void PlanetsState::Initialize() {
    if (!Factory::Exists() || !GameLogic::Exists()) return;
    LoadLevelFile();
    // Planet numbers follow the order of the level file.
    std::vector<Planet*> planets;
    for (const auto& entry : GameLogic::Instance()->GetPlanets()) planets.push_back(entry.second);
    std::sort(planets.begin(), planets.end(),
              [](const Planet* a, const Planet* b) { return a->GetId() < b->GetId(); });
    // Written as i + 1 < size because size() - 1 would wrap around for an empty list. A pair that
    // fails is logged and the rest are still joined.
    for (size_t i = 0; i + 1 < planets.size(); ++i) {
        const int result = planets[i]->CreatePath(planets[i + 1]);
        if (result != Planet::PathCreated)
            LogError("No path from planet %d to planet %d (result %d).", planets[i]->GetId(),
                     planets[i + 1]->GetId(), result);
    }
}

}  // namespace Vantorin
