#pragma once

#include <cstdint>

#include "core/Handle.h"
#include "network/NetworkMessage.h"

namespace Vantorin {

class GameObject;

// A train's progress towards the planet it is heading for (type 15): the one
// game action that is not reliable; an unsent one goes stale after 0.2 s.
class UpdateTrainMessage : public NetworkMessage<UpdateTrainMessage> {
public:
    UpdateTrainMessage();
    void InitializeSerialization() override;

    int trainId_ = 0;
    Handle<GameObject> train_;
    int planetId_ = 0;
    Handle<GameObject> planet_;
    // A received progress that is not finite makes the message invalid.
    float progress_ = 0.0f;
};

}  // namespace Vantorin
