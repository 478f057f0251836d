/*
 * Registers resourceId_, limited to 0 to 65535, as its one travelling member; the resource_ handle
 * is not registered and stays local.
 */
#include "network/ReleaseResourceMessage.h"

namespace Vantorin {

ReleaseResourceMessage::ReleaseResourceMessage()
    : NetworkMessage(MessageType::ReleaseResource, true, 150) {}

void ReleaseResourceMessage::InitializeSerialization() {
    if (!BaseInitializeSerialization()) return;
    using Self = ReleaseResourceMessage;
    AddSerialization(
        new MemberTypeSerializer<Self, int>(&Self::resourceId_, IntegerRange(0, 65535)));
}

}  // namespace Vantorin
