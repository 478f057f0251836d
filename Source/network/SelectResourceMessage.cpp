/*
 * Registers resourceId_ and then selectorId_, each limited to 0 to 65535, when the base call
 * returns true; the handles and playerId_ are not registered and stay local.
 */
#include "network/SelectResourceMessage.h"

namespace Vantorin {

SelectResourceMessage::SelectResourceMessage()
    : NetworkMessage(MessageType::SelectResource, true, 100) {}

void SelectResourceMessage::InitializeSerialization() {
    if (!BaseInitializeSerialization()) return;
    using Self = SelectResourceMessage;
    AddSerialization(
        new MemberTypeSerializer<Self, int>(&Self::resourceId_, IntegerRange(0, 65535)));
    AddSerialization(
        new MemberTypeSerializer<Self, int>(&Self::selectorId_, IntegerRange(0, 65535)));
}

}  // namespace Vantorin
