/*
 * Registers an int, a bool and a float, in that wire order, for a message sent without
 * acknowledgement.
 */
#include "network/TestMessageNoAck.h"

namespace Vantorin {

TestMessageNoAck::TestMessageNoAck()
    : NetworkMessage(MessageType::TestNoAck, false, 1), range_(9000, 10000) {}

void TestMessageNoAck::InitializeSerialization() {
    if (!BaseInitializeSerialization()) return;
    using Self = TestMessageNoAck;
    // The constructor must have set the range by now; the int's default, 9000, is its lower end.
    AddSerialization(new MemberTypeSerializer<Self, int>(&Self::intValue_, range_));
    AddSerialization(new MemberTypeSerializer<Self, bool>(&Self::boolValue_));
    AddSerialization(new MemberTypeSerializerDefault<Self, float>(&Self::floatValue_));
}

}  // namespace Vantorin
