#pragma once

#include <cstdint>

#include "core/Vector3.h"
#include "network/NetworkMessage.h"

namespace Vantorin {

// The network tests' reliable message (type 17), one member of each
// encoding. The wire order (float, int, short, bool, vector, characters)
// differs from the order of the members here.
class TestMessage : public NetworkMessage<TestMessage> {
public:
    TestMessage();
    void InitializeSerialization() override;

    // Writes the values to the console, one per line.
    void Print() const;

    Vector3 vectorValue_;
    // 0 to 100.
    int intValue_ = 0;
    bool boolValue_ = false;
    char stringValue_[8] = {};
    float floatValue_ = 0.0f;
    int16_t shortValue_ = 0;
};

}  // namespace Vantorin
