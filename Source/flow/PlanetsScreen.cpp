/*
 * Loads the level, joins its planets into a chain by ascending id and sends a train from the first
 * towards the second. The level file must be loaded before the planets are read. A path that fails
 * is logged and the rest are still tried; with fewer than two planets no train is made.
 */
#include "flow/PlanetsScreen.h"

#include <algorithm>
#include <vector>

#include "core/Assert.h"
#include "core/Factory.h"
#include "core/GameObject.h"
#include "flow/GameLogic.h"
#include "world/Planet.h"
#include "world/Train.h"

namespace Vantorin {

void PlanetsScreen::Initialize() {
    if (!Factory::Exists() || !GameLogic::Exists()) return;
    LoadLevelFile();
    // Planet numbers follow the order of the level file.
    std::vector<Planet*> planets;
    for (const auto& entry : GameLogic::Instance()->GetWorld().GetPlanets())
        planets.push_back(entry.second);
    std::sort(planets.begin(), planets.end(),
              [](const Planet* a, const Planet* b) { return a->GetId() < b->GetId(); });
    // Three planets get the paths 0-1 and 1-2, with none closing the ring. Writing i + 1 < size()
    // also avoids the unsigned wrap of size() - 1 when there are no planets.
    for (size_t i = 0; i + 1 < planets.size(); ++i) {
        const int result = planets[i]->CreatePath(planets[i + 1]);
        if (result != Planet::PathCreated)
            LogError("No path from planet %d to planet %d (result %d).", planets[i]->GetId(),
                     planets[i + 1]->GetId(), result);
    }
    if (planets.size() >= 2) RunTrain(*planets[0], *planets[1]);
}

void PlanetsScreen::RunTrain(Planet& from, Planet& to) {
    Factory* factory = Factory::Instance();
    GameObject* object = factory->CreateObject("Objects/HeroTrain.kvd").Get();
    Train* train = object != nullptr ? object->GetComponent<Train>() : nullptr;
    if (VANTORIN_FAILED(train == nullptr, "The train could not be made.")) return;
    const Handle<GameObject> start = from.GetOwner()->GetHandle();
    train->Current() = start;
    train->Next() = start;
    train->AddDestination(to.GetOwner()->GetHandle());
    for (int k = 0; k < kCarts; ++k) {
        const Handle<GameObject> cart = factory->CreateObject("Objects/PassengerCart.kvd");
        // A cart that could not be made is skipped, and the train runs with fewer.
        if (cart.IsValid()) train->AddCart(cart.GetId());
    }
}

}  // namespace Vantorin
