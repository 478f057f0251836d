/*
 * Holds the worth of a carried load and the factory that took it. SetReceiver marks the load as
 * received, and the next Update then destroys its owner.
 */
#include "combat/AlienResource.h"

#include "core/Stream.h"
#include "physics/Body.h"

namespace Vantorin {

void AlienResource::Serialize(Stream& stream) {
    stream.Write("[ResourceValue] ").Write(static_cast<int>(value_));
}

void AlienResource::Deserialize(Stream& stream) {
    int value = value_;
    stream.ReadChecked(value, "[ResourceValue]", kNotNegative);
    value_ = value;
}

void AlienResource::Initialize() {
    receiver_ = Handle<GameObject>();
}

void AlienResource::Update() {
    if (IsReceived() && owner_ != nullptr) owner_->Destroy();
}

// Collisions end here, not in Update, so no second factory can touch the load in between.
void AlienResource::SetReceiver(Handle<GameObject> factory) {
    receiver_ = factory;
    if (Body* body = owner_ != nullptr ? owner_->GetComponent<Body>() : nullptr)
        body->collidable_ = false;
}

}  // namespace Vantorin
