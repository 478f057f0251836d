/*
 * Registers resourceId_, planetId_ and angle_, in that order, as the members that travel;
 * playerId_ and the two handles are not registered, so an arriving message does not fill them in.
 */
#include "network/PlaceResourceMessage.h"

namespace Vantorin {

PlaceResourceMessage::PlaceResourceMessage()
    : NetworkMessage(MessageType::PlaceResource, true, 70) {}

void PlaceResourceMessage::InitializeSerialization() {
    if (!BaseInitializeSerialization()) return;
    using Self = PlaceResourceMessage;
    AddSerialization(
        new MemberTypeSerializer<Self, int>(&Self::resourceId_, IntegerRange(0, 65535)));
    AddSerialization(new MemberTypeSerializer<Self, int>(&Self::planetId_, IntegerRange(0, 65535)));
    AddSerialization(new MemberTypeSerializerDefault<Self, float>(&Self::angle_));
}

}  // namespace Vantorin
