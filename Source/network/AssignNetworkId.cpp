/*
 * Registers the four fields of the message for serialization: the id and the file-name hash with
 * the range 0 to 65535, the seed and the position through the default serializers without a range.
 */
#include "network/AssignNetworkId.h"

namespace Vantorin {

AssignNetworkId::AssignNetworkId() : NetworkMessage(MessageType::AssignNetworkId, true, -900) {}

void AssignNetworkId::InitializeSerialization() {
    if (!BaseInitializeSerialization()) return;
    using Self = AssignNetworkId;
    AddSerialization(
        new MemberTypeSerializer<Self, int>(&Self::networkId_, IntegerRange(0, 65535)));
    AddSerialization(new MemberTypeSerializerDefault<Self, uint32_t>(&Self::seed_));
    AddSerialization(
        new MemberTypeSerializer<Self, int>(&Self::fileNameHash_, IntegerRange(0, 65535)));
    AddSerialization(new MemberTypeSerializerDefault<Self, Vector3>(&Self::position_));
}

}  // namespace Vantorin
