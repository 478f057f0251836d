#pragma once

#include <string>
#include <vector>

#include "EconomyFixture.h"
#include "WorldFixture.h"
#include "core/Core.h"
#include "core/Events.h"
#include "rendering/Sparkle.h"
#include "sound/Audio.h"
#include "world/BoosterCart.h"
#include "world/Cart.h"
#include "world/PassengerCart.h"
#include "world/Train.h"

namespace Vantorin {

// Trains and carts over the shipped data files on the economy's systems,
// with a core stepped 1/60 s a frame (game logic and the events run in it).
class TrainFixture : public EconomyFixture {
protected:
    TrainFixture() {
        // What the sound system and graphics would register.
        factory_.AddCreator<Audio>();
        factory_.AddCreator<Sparkle>();
        core_.SetStepMode(true);
        core_.AddSystem(&events_);
        core_.AddSystem(logic_.get());
    }
    ~TrainFixture() override {
        factory_.DestroyAll();
        core_.RemoveAllSystems();
    }

    // Planets at the points, each joined to the next by a path.
    std::vector<GameObject*> Row(const std::vector<Vector3>& points, float radius = 80.0f) {
        std::vector<GameObject*> planets;
        for (const Vector3& point : points) planets.push_back(MakePlanet(point, radius, radius));
        for (size_t k = 1; k < planets.size(); ++k)
            PlanetIn(planets[k - 1])->CreatePath(PlanetIn(planets[k]));
        return planets;
    }

    // A train circling `at`, heading for `to`.
    Train* MakeTrain(GameObject* at, GameObject* to,
                     const std::string& file = "Objects/Train.kvd") {
        GameObject* object = Make(file, PositionOf(at));
        Train* train = object->GetComponent<Train>();
        train->Current() = at->GetHandle();
        train->Next() = at->GetHandle();
        train->AddDestination(to->GetHandle());
        return train;
    }
    GameObject* MakeCart(const char* file = "Objects/PassengerCart.kvd") {
        return Make(file, Vector3(0.0f, -1000.0f, 0.0f));
    }

    // Whole frames of 1/60 s.
    void Frames(int count) {
        for (int k = 0; k < count; ++k) {
            core_.StepFrame();
            core_.RunFrame();
        }
    }

    Core core_;
    Events events_;
};

}  // namespace Vantorin
