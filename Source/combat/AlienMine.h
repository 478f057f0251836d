#pragma once

#include "combat/AlienBuilding.h"

namespace Vantorin {

// The aliens' mine: an empty ship that touches it while it is free takes it
// as its task (mine here) and keeps it busy until its visit ends or the ship
// goes; the model pulses 2.5 s later, when the load is handed over.
//
// Data file: "[NumberofResources] " float (falls by one a visit; nothing
// else reads it, so a mine never runs out).
class AlienMine : public AlienBuilding {
public:
    static constexpr const char* kTypeName = "AlienMine";
    // Seconds from taking a ship on to the pulse.
    static constexpr float kPulseDelay = 2.5f;

    // Takes back the waiting pulse and leaves the mind.
    ~AlienMine() override;

    void Serialize(Stream& stream) override;
    void Deserialize(Stream& stream) override;
    // The resource's and the building's steps, the body turned upright,
    // then joins the current mind.
    void Initialize() override;
    void HandleMessage(Message* message) override;

    float numberOfResources_ = 0.0f;
    const Handle<Event>& GetDelayedPulse() const { return delayedPulse_; }

private:
    Handle<Event> delayedPulse_;
};

}  // namespace Vantorin
