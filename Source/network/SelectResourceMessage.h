#pragma once

#include <cstdint>

#include "core/Handle.h"
#include "network/NetworkMessage.h"

namespace Vantorin {

class GameObject;

// A player's selector took hold of a resource (type 9).
class SelectResourceMessage : public NetworkMessage<SelectResourceMessage> {
public:
    SelectResourceMessage();
    void InitializeSerialization() override;

    int resourceId_ = 0;
    Handle<GameObject> resource_;
    int selectorId_ = 0;
    Handle<GameObject> selector_;
    // The sender's player id; not sent.
    int playerId_ = 0;
};

}  // namespace Vantorin
