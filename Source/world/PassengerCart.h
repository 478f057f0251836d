#pragma once

#include <set>

#include "world/ResourceCart.h"

namespace Vantorin {

// A cart that carries one transportable (a worker or an element) between
// buildings: passing a house or an industry while it circles a planet, an
// empty cart takes a waiting transportable of a type it accepts, and a
// loaded one delivers its passenger to a building of a kind the passenger
// wants (swapping with the one waiting at an industry). Its model shows its
// load: "passengercar0" empty, "passengercar2" with a passenger bound for an
// industry, "passengercar1" with any other. The passenger is the resource's
// transportable, so the two always point at each other.
//
// Data file: any number of "[Passenger]" entries, each with a type name
// ("WORKER" or "ELEMENT"). Only entries under that label are read, so as a
// level's override it leaves the object's other overrides alone.
class PassengerCart : public ResourceCart {
public:
    static constexpr const char* kTypeName = "PassengerCart";
    static constexpr float kGlowTime = 0.5f;

    PassengerCart();

    void Serialize(Stream& stream) override;
    void Deserialize(Stream& stream) override;

    void OnPassResource(Resource* resource) override;
    // A passenger destroyed aboard leaves the cart empty, and showing it.
    void TransportableGone() override;

    Transportable* GetPassenger() const { return GetTransportable(); }
    const std::set<int>& GetAcceptedTypes() const { return acceptedTypes_; }

    std::set<int> acceptedTypes_;

protected:
    const char* GetName() const override { return kTypeName; }
    const char* GetTooltip() const override { return "Passenger Cart"; }

private:
    void Show(const char* modelName);
};

}  // namespace Vantorin
