#pragma once

#include <string>

#include "CombatScene.h"
#include "combat/AIBot.h"
#include "combat/AlienMind.h"
#include "combat/AlienShip.h"
#include "core/Connector.h"
#include "core/Random.h"
#include "core/StateMachine.h"
#include "world/Region.h"

namespace Vantorin {

// Shipped alien ships among shipped planets of radius 70, run frame by frame
// by the real systems, with a mind of their own current and the random
// sequence seeded, so each test runs the same whatever ran before.
class AlienShipScene : public CombatScene {
protected:
    AlienShipScene() {
        AlienMind::SetCurrent(&mind_);
        RandomSeed(35);
    }
    ~AlienShipScene() override {
        factory_.DestroyAll();
        AlienMind::SetCurrent(nullptr);
    }

    Region* PlanetAt(const Vector3& at) {
        return Make("Objects/RegularPlanet.kvd", at)->GetComponent<Region>();
    }
    // A ship whose logic object stands at `at`.
    AlienShip* ShipAt(const Vector3& at, const char* file = "Objects/AlienShipLogic.kvd") {
        return Make(file, at)->GetComponent<AlienShip>();
    }
    static StateMachine* Movement(const AlienShip* ship) { return ship->movementMachine_; }
    static StateMachine* Shooting(const AlienShip* ship) { return ship->shootingMachine_; }
    static Transform* LogicOf(const AlienShip* ship) {
        return ship->GetOwner()->GetComponent<Transform>();
    }
    static Transform* BodyOf(const AlienShip* ship) {
        return ComponentOf<Transform>(ship->GetShipBody());
    }

    AlienMind mind_;
};

}  // namespace Vantorin
