#pragma once

#include "network/NetworkMessage.h"

namespace Vantorin {

// The network tests' first unreliable message (type 18). Its int's range is
// a member, copied into the serializer when the type registers.
class TestMessageNoAck : public NetworkMessage<TestMessageNoAck> {
public:
    TestMessageNoAck();
    void InitializeSerialization() override;

    int intValue_ = 9000;
    bool boolValue_ = false;
    float floatValue_ = 0.0f;
    // 9000 to 10000; not sent.
    IntegerRange range_;
};

}  // namespace Vantorin
