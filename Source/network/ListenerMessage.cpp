/*
 * Builds the handshake message around a packet header and describes that header as its only
 * serialized member.
 */
#include "network/ListenerMessage.h"

namespace Vantorin {
namespace Listener {

ListenerMessage::ListenerMessage() : NetworkMessage(MessageType::Listener, true, 0) {}

ListenerMessage::ListenerMessage(const ListenerPacketHeader& header) : ListenerMessage() {
    header_ = header;
}

void ListenerMessage::InitializeSerialization() {
    if (!BaseInitializeSerialization()) return;
    using Self = ListenerMessage;
    // RawMember packs the two words into 8 bytes, so this adds 64 bits.
    AddSerialization(new MemberTypeSerializerDefault<Self, ListenerPacketHeader>(&Self::header_));
}

}  // namespace Listener
}  // namespace Vantorin
