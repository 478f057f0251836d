#pragma once

#include "core/GameObject.h"
#include "core/Handle.h"
#include "core/Message.h"

namespace Vantorin {

// Tells a component that its object's shape overlaps another object's in
// this physics step: handles_[0] names the receiving object, handles_[1] the
// other one.
class CollisionMessage : public Message {
public:
    CollisionMessage() : Message(MessageType::Collision) {}

    Handle<GameObject> handles_[2];
};

}  // namespace Vantorin
