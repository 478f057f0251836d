#pragma once

#include <cstdint>

#include "network/NetworkMessage.h"

namespace Vantorin {

// Tells a client its player id (type 20).
class PlayerIDMessage : public NetworkMessage<PlayerIDMessage> {
public:
    PlayerIDMessage();
    void InitializeSerialization() override;

    int playerId_ = 0;
    // Travels, but nothing reads it.
    bool flag_ = false;
};

}  // namespace Vantorin
