/*
 * Registers cometId_, limited to 0 to 65535; the comet_ handle is not registered, so the comet
 * travels as an id.
 */
#include "network/SelectCometMessage.h"

namespace Vantorin {

SelectCometMessage::SelectCometMessage() : NetworkMessage(MessageType::SelectComet, true, 150) {}

void SelectCometMessage::InitializeSerialization() {
    if (!BaseInitializeSerialization()) return;
    using Self = SelectCometMessage;
    AddSerialization(new MemberTypeSerializer<Self, int>(&Self::cometId_, IntegerRange(0, 65535)));
}

}  // namespace Vantorin
