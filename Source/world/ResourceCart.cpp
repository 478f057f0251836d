/*
 * Runs the Cart's and the Resource's steps over one object, with train_ as the switch: while it is
 * invalid the cart shows its tooltip and gets the resource's update, and once Train::AddCart sets
 * it, both stop.
 */
#include "world/ResourceCart.h"

#include "core/GameObject.h"
#include "core/Message.h"
#include "physics/CollisionMessage.h"
#include "world/BaseCart.h"
#include "world/BaseResource.h"
#include "world/EconomyRegistry.h"

namespace Vantorin {

void ResourceCart::Initialize() {
    Cart::Initialize();
    Resource::Initialize();
    // Both bases are initialized even without an owner; only the markers need one.
    if (owner_ == nullptr) return;
    if (BaseCart* marker = owner_->GetComponent<BaseCart>()) marker->name_ = GetName();
    if (BaseResource* marker = owner_->GetComponent<BaseResource>()) marker->name_ = GetName();
}

void ResourceCart::HandleMessage(Message* message) {
    if (message != nullptr && message->type_ == MessageType::Collision && !train_.IsValid()) {
        GameObject* other = static_cast<CollisionMessage*>(message)->handles_[1].Get();
        EconomyRegistry* economy = GetEconomy();
        // Named only where a click would lift it: a cart the cursor carries,
        // or one it passes while carrying something else, is not.
        if (other != nullptr && economy != nullptr && economy->IsCursor(*other) && !IsHeld() &&
            economy->GetResourcesOnMouse() == 0) {
            economy->ShowTooltip(GetTooltip());
            MarkHovered();
        }
    }
    // Outside the test above, so a coupled cart's collisions reach it too.
    HandleCartSelection(message);
}

void ResourceCart::Update() {
    Cart::Update();
    // Tested after the cart's move, so a train_ changed during that call counts at once.
    if (!train_.IsValid()) Resource::Update();
}

void ResourceCart::OnPlaced() {
    Resource::OnPlaced();
    ReloadCartBody();
}

}  // namespace Vantorin
