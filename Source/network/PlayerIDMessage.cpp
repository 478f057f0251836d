/*
 * Registers playerId_, limited to 0 to 255, and then flag_, once BaseInitializeSerialization has
 * returned true; otherwise nothing is registered here.
 */
#include "network/PlayerIDMessage.h"

namespace Vantorin {

PlayerIDMessage::PlayerIDMessage() : NetworkMessage(MessageType::PlayerId, true, -1000) {}

void PlayerIDMessage::InitializeSerialization() {
    if (!BaseInitializeSerialization()) return;
    using Self = PlayerIDMessage;
    AddSerialization(new MemberTypeSerializer<Self, int>(&Self::playerId_, IntegerRange(0, 255)));
    AddSerialization(new MemberTypeSerializer<Self, bool>(&Self::flag_));
}

}  // namespace Vantorin
