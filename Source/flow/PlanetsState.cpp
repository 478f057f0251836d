#include "flow/PlanetsState.h"

#include <algorithm>
#include <vector>

#include "core/Assert.h"
#include "core/Factory.h"
#include "flow/GameLogic.h"
#include "rendering/Graphics.h"
#include "world/Planet.h"

namespace Vantorin {

void PlanetsState::Load() {
    if (!Graphics::Exists()) return;
    // The loading picture that LoadAssets shows is of no use once loading
    // is over: whatever it made goes.
    const uint32_t lastId = Factory::Exists() ? Factory::Instance()->GetLastId() : 0;
    Graphics::Instance()->LoadAssets();
    if (!Factory::Exists()) return;
    Factory* factory = Factory::Instance();
    for (const Factory::ObjectPair& entry : factory->GetObjects())
        if (entry.first > lastId) factory->Destroy(entry.second);
}

void PlanetsState::Initialize() {
    if (!Factory::Exists() || !GameLogic::Exists()) return;
    if (!Factory::Instance()->LoadLevel(GetLevelFile()))
        LogError("The level %s could not be loaded.", GetLevelFile().c_str());
    // Planet numbers follow the order of the level file.
    std::vector<Planet*> planets;
    for (const auto& entry : GameLogic::Instance()->GetPlanets()) planets.push_back(entry.second);
    std::sort(planets.begin(), planets.end(),
              [](const Planet* a, const Planet* b) { return a->GetId() < b->GetId(); });
    for (size_t i = 0; i + 1 < planets.size(); ++i) {
        const int result = planets[i]->CreatePath(planets[i + 1]);
        if (result != Planet::PathCreated)
            LogError("No path from planet %d to planet %d (result %d).", planets[i]->GetId(),
                     planets[i + 1]->GetId(), result);
    }
}

void PlanetsState::Free() {
    if (Factory::Exists()) Factory::Instance()->DestroyAll();
    if (GameLogic::Exists()) GameLogic::Instance()->ClearLevelRegistries();
}

}  // namespace Vantorin
