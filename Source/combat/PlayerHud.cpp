/*
 * Keeps the queue of objects waiting to be placed and animates them until one goes onto the mouse.
 * Game code fills the queue; an unpaused update first purges it, then may hand the front item
 * over, then poses whatever remains. That order matters, because the later steps use the object
 * and its resource without checking either. Input comes from the combat registry's first player,
 * not from player_.
 */
#include "combat/PlayerHud.h"

#include <algorithm>
#include <cmath>

#include "combat/CombatRegistry.h"
#include "combat/Competitor.h"
#include "combat/Player.h"
#include "core/Assert.h"
#include "core/Math.h"
#include "core/Transform.h"
#include "input/Controller.h"
#include "input/GameControl.h"
#include "physics/Body.h"
#include "world/BaseResource.h"
#include "world/EconomyRegistry.h"
#include "world/PassengerCart.h"
#include "world/Resource.h"

namespace Vantorin {

void PlayerHud::Initialize() {
    player_ = owner_ ? owner_->GetComponent<Player>() : nullptr;
    competitor_ = owner_ ? owner_->GetComponent<Competitor>() : nullptr;
}

// Compares ids without resolving the handles, so an entry whose object is gone can still be
// removed. A second entry with the same id stays, and an unknown id changes nothing.
void PlayerHud::RemoveItem(uint32_t objectId) {
    auto found = std::find_if(
        items_.begin(), items_.end(),
        [objectId](const Handle<GameObject>& item) { return item.GetId() == objectId; });
    if (found != items_.end()) items_.erase(found);
}

void PlayerHud::Update() {
    // The waiting items stand still while the pause menu is open.
    const CombatRegistry* combat = CombatRegistry::Current();
    if (combat != nullptr && combat->IsPaused()) return;
    DropUnplaceable();
    TakeOldest();
    for (const Handle<GameObject>& item : items_) {
        GameObject* object = item.Get();
        const Resource* resource = ResourceOf(object);
        // The angle gives a unit axis: 0 yields (1, 0, 0), a quarter turn (0, 1, 0). At 0.1
        // radians an update, a full turn takes about 63 updates.
        const float angle = resource->GetAngle();
        Transform* transform = object->GetComponent<Transform>();
        Body* body = object->GetComponent<Body>();
        if (transform != nullptr)
            QuaternionRotateAboutAxis(transform->rotation_,
                                      Vector3(std::cos(angle), std::sin(angle), 0.0f), kSpin);
        if (object->GetComponent<PassengerCart>() == nullptr) {
            if (transform != nullptr) transform->position_.z = kWaitingDepth;
            if (body != nullptr) body->fixedZ_ = kWaitingDepth;
        }
        if (body != nullptr) body->mass_ = 0.0f;
    }
}

void PlayerHud::DropUnplaceable() {
    // remove_if keeps the survivors in order, so the front is still the oldest item.
    items_.erase(std::remove_if(items_.begin(), items_.end(),
                                [](const Handle<GameObject>& item) {
                                    GameObject* object = item.Get();
                                    if (object == nullptr) return true;
                                    return VANTORIN_FAILED(
                                        ResourceOf(object) == nullptr,
                                        "Object %u (\"%s\") waits to be placed but is no "
                                        "resource: it leaves the list.",
                                        item.GetId(), object->GetArchetypeFile().c_str());
                                }),
                 items_.end());
}

void PlayerHud::TakeOldest() {
    if (items_.empty()) return;
    const EconomyRegistry* economy = EconomyRegistry::Current();
    // Without an economy registry the mouse counts as free.
    if (economy != nullptr && economy->GetResourcesOnMouse() != 0) return;
    const CombatRegistry* combat = CombatRegistry::Current();
    const Controller* controller = combat ? combat->GetFirstPlayerController() : nullptr;
    if (controller == nullptr || !(controller->GetValue(GameControl::Take) > 0.0f)) return;
    Resource* resource = ResourceOf(items_.front().Get());
    // The entry goes first, so the queue no longer holds it while PickUp runs.
    items_.pop_front();
    resource->PickUp();
}

}  // namespace Vantorin
