#pragma once

#include <cstdint>

#include "network/NetworkMessage.h"

namespace Vantorin {

// The network tests' second unreliable message (type 19). Its int's range is
// a member, copied into the serializer when the type registers.
class TestMessageNoAckSecond : public NetworkMessage<TestMessageNoAckSecond> {
public:
    TestMessageNoAckSecond();
    void InitializeSerialization() override;

    int intValue_ = 0;
    uint8_t byteValue_ = 0;
    bool boolValue_ = false;
    // -17 to 16; not sent.
    IntegerRange range_;
};

}  // namespace Vantorin
