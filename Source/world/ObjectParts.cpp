/*
 * Finds an object's components by name once and hands them out again while the handle's id, the
 * object's address and its revision all still match.
 */
#include "world/ObjectParts.h"

#include "core/GameObject.h"
#include "core/Transform.h"
#include "physics/Body.h"
#include "world/Planet.h"
#include "world/Train.h"

namespace Vantorin {

// The result refers to a slot that a later call may refill for another object, so it should not be
// kept across calls.
const ObjectParts& ObjectPartsCache::Of(const Handle<GameObject>& handle) {
    const GameObject* object = handle.Get();
    if (object == nullptr) return none_;
    const uint32_t id = handle.GetId();
    for (const ObjectParts& slot : slots_)
        if (slot.id == id && slot.object == object && slot.revision == object->GetRevision())
            return slot;
    // Looked up again in the slot that held this object, else in turn.
    int index = replace_;
    for (int k = 0; k < kSlots; ++k)
        if (slots_[k].id == id) index = k;
    // The turn moves on only when its own slot is used; after slot 3 comes slot 0.
    if (index == replace_) replace_ = (replace_ + 1) % kSlots;
    ObjectParts& slot = slots_[index];
    slot.id = id;
    slot.object = object;
    slot.revision = object->GetRevision();
    slot.planet = object->GetComponent<Planet>();
    slot.transform = object->GetComponent<Transform>();
    slot.body = object->GetComponent<Body>();
    slot.train = object->GetComponent<Train>();
    return slot;
}

}  // namespace Vantorin
