#pragma once

#include <cstdint>

#include "core/Handle.h"
#include "network/NetworkMessage.h"

namespace Vantorin {

class GameObject;

// A player's selector touched a comet (type 12).
class SelectCometMessage : public NetworkMessage<SelectCometMessage> {
public:
    SelectCometMessage();
    void InitializeSerialization() override;

    int cometId_ = 0;
    Handle<GameObject> comet_;
};

}  // namespace Vantorin
