#pragma once

#include "combat/AlienBuilding.h"

namespace Vantorin {

// The aliens' factory: takes a loaded ship that touches it while free as a
// delivery client (deliver here), busy until the visit ends or the ship
// goes, and receives the AlienResource objects the ship brings: each free
// one it touches becomes its own, its value goes to the mind's delivered
// total and the model pulses.
//
// Data file: "[SpaceShipCost] " float, "[ResourceTime] " float (carried
// through the file only: a ship's price is the mind's, the timings fixed).
class AlienFactory : public AlienBuilding {
public:
    static constexpr const char* kTypeName = "AlienFactory";

    // Leaves the mind.
    ~AlienFactory() override;

    void Serialize(Stream& stream) override;
    void Deserialize(Stream& stream) override;
    // The resource's and the building's steps, then joins the current mind.
    void Initialize() override;
    void HandleMessage(Message* message) override;

    float spaceShipCost_ = 0.0f;
    float resourceTime_ = 0.0f;
};

}  // namespace Vantorin
