/*
 * Registers a ranged int, a byte and a bool, in that wire order, for a message sent without
 * acknowledgement.
 */
#include "network/TestMessageNoAckSecond.h"

namespace Vantorin {

TestMessageNoAckSecond::TestMessageNoAckSecond()
    : NetworkMessage(MessageType::TestNoAckSecond, false, 0), range_(-17, 16) {}

void TestMessageNoAckSecond::InitializeSerialization() {
    if (!BaseInitializeSerialization()) return;
    using Self = TestMessageNoAckSecond;
    // The range reaches below zero, so negative values down to -17 are valid here.
    AddSerialization(new MemberTypeSerializer<Self, int>(&Self::intValue_, range_));
    AddSerialization(new MemberTypeSerializerDefault<Self, uint8_t>(&Self::byteValue_));
    AddSerialization(new MemberTypeSerializer<Self, bool>(&Self::boolValue_));
}

}  // namespace Vantorin
