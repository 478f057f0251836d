#pragma once

#include <cstdint>

#include "core/Handle.h"
#include "network/NetworkMessage.h"

namespace Vantorin {

class GameObject;

// A held cart was coupled to an object with a cart component (type 14).
class AddCartMessage : public NetworkMessage<AddCartMessage> {
public:
    AddCartMessage();
    void InitializeSerialization() override;

    int cartId_ = 0;
    Handle<GameObject> cart_;
    // The train-side object (an object with a cart component).
    int trainId_ = 0;
    Handle<GameObject> train_;
};

}  // namespace Vantorin
