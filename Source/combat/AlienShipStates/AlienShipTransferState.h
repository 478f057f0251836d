#pragma once

#include "core/ComponentLink.h"
#include "core/Connector.h"
#include "core/State.h"
#include "core/Vector3.h"

namespace Vantorin {

class AIBot;
class AlienShip;
class Body;
class Region;
class Transform;

namespace AlienShipStates {

// State 3 of an alien ship's movement machine: the crossing to the next
// region of the route. The logic object flies along the leg's direction at
// the ship's speed until the bot touches another region; on the way the ship
// body first sinks towards the logic object (phase 1) by the distance flown,
// down to 5 units, then the logic object turns (phase 0) and, turned
// (phase 2) or arrived, the body rises back to the height it left at. Its
// one edge leads to state 0 once arrived and back at that height. Leaving
// in the region of the aliens' home planet makes the ship idle (mode 0).
class AlienShipTransferState : public State {
public:
    enum Phase { Turning = 0, Sinking = 1, Turned = 2 };

    void SetUp() override;
    void Enter() override;
    // Nothing while the aliens are stopped.
    void Update() override;
    void Exit() override;

private:
    // The ship body's offset inside the logic Connector's first entry, or null.
    Connector::Offset* Offset() const;

    AIBot* bot_ = nullptr;
    AlienShip* ship_ = nullptr;
    Body* body_ = nullptr;
    Connector* connector_ = nullptr;
    // Another object's part, so kept by its handle: only its object is
    // compared, and a new region made where a gone one lay is another.
    ComponentLink<Region> leftRegion_;
    Vector3 direction_;
    float entryHeight_ = 0.0f;
    bool hasArrived_ = false;
    int phase_ = Sinking;
    float angle_ = 0.0f;
    float targetAngle_ = 0.0f;
};

}  // namespace AlienShipStates
}  // namespace Vantorin
