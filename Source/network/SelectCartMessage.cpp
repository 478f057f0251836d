/*
 * Registers cartId_ and then selectorId_, each limited to 0 to 65535; the two handles and
 * playerId_ are not registered, so they do not travel.
 */
#include "network/SelectCartMessage.h"

namespace Vantorin {

SelectCartMessage::SelectCartMessage() : NetworkMessage(MessageType::SelectCart, true, 100) {}

void SelectCartMessage::InitializeSerialization() {
    if (!BaseInitializeSerialization()) return;
    using Self = SelectCartMessage;
    AddSerialization(new MemberTypeSerializer<Self, int>(&Self::cartId_, IntegerRange(0, 65535)));
    AddSerialization(
        new MemberTypeSerializer<Self, int>(&Self::selectorId_, IntegerRange(0, 65535)));
}

}  // namespace Vantorin
