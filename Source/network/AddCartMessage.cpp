/*
 * Registers the two ids of an AddCartMessage, each with the range 0 to 65535; the handles beside
 * them are not registered for serialization.
 */
#include "network/AddCartMessage.h"

namespace Vantorin {

AddCartMessage::AddCartMessage() : NetworkMessage(MessageType::AddCart, true, 70) {}

void AddCartMessage::InitializeSerialization() {
    if (!BaseInitializeSerialization()) return;
    using Self = AddCartMessage;
    AddSerialization(new MemberTypeSerializer<Self, int>(&Self::cartId_, IntegerRange(0, 65535)));
    AddSerialization(new MemberTypeSerializer<Self, int>(&Self::trainId_, IntegerRange(0, 65535)));
}

}  // namespace Vantorin
