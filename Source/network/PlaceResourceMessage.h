#pragma once

#include <cstdint>

#include "core/Handle.h"
#include "network/NetworkMessage.h"

namespace Vantorin {

class GameObject;

// A held resource was put on a planet at an angle (type 11).
class PlaceResourceMessage : public NetworkMessage<PlaceResourceMessage> {
public:
    PlaceResourceMessage();
    void InitializeSerialization() override;

    int resourceId_ = 0;
    Handle<GameObject> resource_;
    // The sender's player id; not sent.
    int playerId_ = 0;
    int planetId_ = 0;
    Handle<GameObject> planet_;
    // Radians on the planet; a received angle that is not finite makes the message invalid.
    float angle_ = 0.0f;
};

}  // namespace Vantorin
