#pragma once

#include <string>

#include "world/Cart.h"
#include "world/Resource.h"

namespace Vantorin {

// What the three cart kinds share: each is a Cart (it rides behind the train
// it is coupled to) and a Resource (free, it can be hovered, picked up with
// the cursor, carried and dropped on a train, which couples it), over one
// Component. Coupled, it rides and is done with the cursor for good.
class ResourceCart : public Cart, public Resource {
public:
    ~ResourceCart() override = default;

    // The Cart's and the Resource's initialization, then both markers get
    // the kind's component name.
    void Initialize() override;
    // A free cart touched by the cursor shows its name on the tooltip and is
    // hovered; every message then goes to the cart selection.
    void HandleMessage(Message* message) override;
    // The cart's move; while free, the resource's update too.
    void Update() override;
    // The resource's placing, then the body of a coupled cart.
    void OnPlaced() override;

protected:
    // The component name ("BoosterCart", ...) and the tooltip ("Caboost", ...).
    virtual const char* GetName() const = 0;
    virtual const char* GetTooltip() const = 0;
};

}  // namespace Vantorin
