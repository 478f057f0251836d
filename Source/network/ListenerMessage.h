#pragma once

#include "network/ListenerPacketHeader.h"
#include "network/NetworkMessage.h"

namespace Vantorin {
namespace Listener {

// The message that completes a discovery handshake inside the new session
// (type 22): the sender's packet header.
class ListenerMessage : public NetworkMessage<ListenerMessage> {
public:
    ListenerMessage();
    explicit ListenerMessage(const ListenerPacketHeader& header);
    void InitializeSerialization() override;

    ListenerPacketHeader header_;
};

}  // namespace Listener
}  // namespace Vantorin
