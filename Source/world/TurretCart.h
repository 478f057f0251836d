#pragma once

#include "core/CachedComponent.h"
#include "world/ResourceCart.h"

namespace Vantorin {

class Connector;
class Transform;

// A cart carrying a turret: the first object of its Connector. The turret is
// reached as that object's Resource: it is made unselectable (it does not
// answer the cursor on its own) and, once the cart is coupled, armed
// (Resource::Arm, which arms a turret). Without a resource there the cart
// rides as a plain cart.
// The turret and its gun (the first object of the turret's own Connector)
// take no part in collisions until the cart is coupled, when the gun does.
//
// Data file: no values.
class TurretCart : public ResourceCart {
public:
    static constexpr const char* kTypeName = "TurretCart";

    TurretCart();

    void Serialize(Stream&) override {}
    void Deserialize(Stream&) override {}
    void Initialize() override;
    // The cart's update, then the turret turns with the cart.
    void Update() override;
    void OnPlaced() override;

    // The turret's object, and its resource (null for none).
    GameObject* GetTurretObject() const;
    Resource* GetTurret() const;

protected:
    const char* GetName() const override { return kTypeName; }
    const char* GetTooltip() const override { return "Turret Cart"; }

private:
    // The body of the turret's gun, or null.
    Body* GunBody() const;

    Connector* connector_ = nullptr;
    // The cart's and the turret's Transforms, which every frame reads.
    CachedComponent<Transform> ownTransform_;
    CachedComponent<Transform> turretTransform_;
};

}  // namespace Vantorin
