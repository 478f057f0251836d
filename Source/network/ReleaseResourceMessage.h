#pragma once

#include <cstdint>

#include "core/Handle.h"
#include "network/NetworkMessage.h"

namespace Vantorin {

class GameObject;

// A held resource was let go (type 10).
class ReleaseResourceMessage : public NetworkMessage<ReleaseResourceMessage> {
public:
    ReleaseResourceMessage();
    void InitializeSerialization() override;

    int resourceId_ = 0;
    Handle<GameObject> resource_;
};

}  // namespace Vantorin
