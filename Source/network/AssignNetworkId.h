#pragma once

#include <cstdint>

#include "core/Vector3.h"
#include "network/NetworkMessage.h"

namespace Vantorin {

// Gives the object that matches a file-name hash and a position its network id
// and the seed of its own random sequence (type 21).
class AssignNetworkId : public NetworkMessage<AssignNetworkId> {
public:
    AssignNetworkId();
    void InitializeSerialization() override;

    int networkId_ = 0;
    uint32_t seed_ = 0;
    int fileNameHash_ = 0;
    Vector3 position_;
};

}  // namespace Vantorin
