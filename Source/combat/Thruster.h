#pragma once

#include "combat/Class.h"
#include "combat/Thrust.h"

namespace Vantorin {

// The jet pack kit: a Class with one ability, the Thrust, bound to
// GameControl::Release with both thresholds at 0.5. An object without a
// Controller gets no events and never thrusts.
//
// Data file, by order: "[BodyThrustForce]" (the push in the air, 2500) and
// "[PlanetThrustForce]" (the push against a planet, 750), floats.
class Thruster : public Class {
public:
    static constexpr const char* kTypeName = "Thruster";

    Thruster();
    // Unregisters the thrust and takes it off the list before the member
    // goes, so no event fires for it and the class walks no freed node.
    ~Thruster() override;

    void Serialize(Stream& stream) override;
    void Deserialize(Stream& stream) override;
    // The thrust's own set-up (its fire object), its events, then its place
    // in the list. Once only.
    void Initialize() override;

    // The owner's death puts the jet pack out; a hold kept through the death
    // burns again only once the owner is back (see Thrust::OnHeld).
    void OwnerDied() { thrust_.OnReleased(); }

    Thrust& GetThrust() { return thrust_; }

private:
    Thrust thrust_;
};

}  // namespace Vantorin
