/*
 * Builds collision messages, empty or with both handles set, and adds the handles to the message's
 * serialization.
 */
#include "physics/CollisionMessage.h"

namespace Vantorin {

CollisionMessage::CollisionMessage()
    : NetworkMessage(Untimed{}, MessageType::Collision, true, 100) {}

CollisionMessage::CollisionMessage(const Handle<GameObject>& receiver,
                                   const Handle<GameObject>& other)
    : NetworkMessage(Untimed{}, MessageType::Collision, true, 100), handles_{receiver, other} {}

void CollisionMessage::InitializeSerialization() {
    if (!BaseInitializeSerialization()) return;
    using Self = CollisionMessage;
    // Both handles go in as one array member, so they keep their order.
    AddSerialization(new MemberTypeSerializerDefault<Self, Handle<GameObject>[2]>(&Self::handles_));
}

}  // namespace Vantorin
