#pragma once

#include "core/Message.h"

namespace Vantorin {

class Resource;

// Raised on a transportable's own object when it changes holder: first
// Left with the old holder, then Arrived with the new one. Delivered at once
// to each component of the object, never broadcast or sent to a peer.
class TransportEvent : public Message {
public:
    enum Kind { Left = 0, Arrived = 1 };

    TransportEvent(Resource* holder, int kind)
        : Message(MessageType::TransportEvent), holder_(holder), kind_(kind) {}

    Resource* holder_;
    int kind_;
};

}  // namespace Vantorin
