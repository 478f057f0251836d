/*
 * Registers one serializer for each member of the test message and prints the values received or
 * set. Each serializer holds a pointer to a member, so it belongs to the type and not to one
 * message. The order of the calls is the wire order.
 */
#include "network/TestMessage.h"

#include <cstdio>
#include <iostream>
#include <string>

namespace Vantorin {

TestMessage::TestMessage() : NetworkMessage(MessageType::Test, true, 0) {}

void TestMessage::InitializeSerialization() {
    if (!BaseInitializeSerialization()) return;
    using Self = TestMessage;
    AddSerialization(new MemberTypeSerializerDefault<Self, float>(&Self::floatValue_));
    AddSerialization(new MemberTypeSerializer<Self, int>(&Self::intValue_, IntegerRange(0, 100)));
    AddSerialization(new MemberTypeSerializerDefault<Self, int16_t>(&Self::shortValue_));
    AddSerialization(new MemberTypeSerializer<Self, bool>(&Self::boolValue_));
    AddSerialization(new MemberTypeSerializerDefault<Self, Vector3>(&Self::vectorValue_));
    AddSerialization(new MemberTypeSerializerDefault<Self, char[8]>(&Self::stringValue_));
}

void TestMessage::Print() const {
    // Eight characters may fill the array with no terminator, so the string is built by length and
    // then cut: "abc" keeps 3, a full array keeps all 8.
    std::string text(stringValue_, sizeof(stringValue_));
    text = text.substr(0, text.find('\0'));
    std::cout << "Printing Test Message:\n"
              << "Int: " << intValue_ << "\n"
              << "Bool: " << (boolValue_ ? 1 : 0) << "\n"
              << "Float: " << floatValue_ << "\n"
              << "Short: " << shortValue_ << "\n"
              << "String: " << text << "\n"
              << "Vector: " << vectorValue_.x << " " << vectorValue_.y << " " << vectorValue_.z
              << "\n";
}

}  // namespace Vantorin
