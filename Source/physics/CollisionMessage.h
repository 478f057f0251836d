#pragma once

#include "core/GameObject.h"
#include "core/Handle.h"
#include "network/NetworkMessage.h"

namespace Vantorin {

// Tells a component that its object's shape overlaps another object's in
// this physics step: handles_[0] names the receiving object, handles_[1] the
// other one. It carries a network message's header but is delivered locally
// only: the serializer never registers it, and it is untimed (a physics step
// makes two for every contact).
class CollisionMessage : public NetworkMessage<CollisionMessage> {
public:
    CollisionMessage();
    // Takes the handles as they are, without resolving them again.
    CollisionMessage(const Handle<GameObject>& receiver, const Handle<GameObject>& other);
    void InitializeSerialization() override;

    Handle<GameObject> handles_[2];
};

}  // namespace Vantorin
