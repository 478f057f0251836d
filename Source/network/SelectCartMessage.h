#pragma once

#include <cstdint>

#include "core/Handle.h"
#include "network/NetworkMessage.h"

namespace Vantorin {

class GameObject;

// A player's selector took hold of a free cart (type 13).
class SelectCartMessage : public NetworkMessage<SelectCartMessage> {
public:
    SelectCartMessage();
    void InitializeSerialization() override;

    int cartId_ = 0;
    Handle<GameObject> cart_;
    int selectorId_ = 0;
    Handle<GameObject> selector_;
    // The sender's player id; not sent.
    int playerId_ = 0;
};

}  // namespace Vantorin
