/*
 * Checks how network messages turn into bits and back. A message type lists its members through
 * InitializeSerialization; Serialize then packs them in that order through a BitStreamWriter,
 * without padding, and Deserialize takes them back from a BitStreamReader. Small message types
 * declared here add layouts such as a bool ahead of a byte, and the tests compare exact bits,
 * sizes and the writer's position after a refusal. Registration has to come before packing and
 * counts for the whole type, so most tests go through EnsureInitialized first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "AssertRecorder.h"
#include "core/NetworkMemory.h"
#include "network/AddCartMessage.h"
#include "network/AssignNetworkId.h"
#include "network/BitStream.h"
#include "network/BitString.h"
#include "network/ListenerMessage.h"
#include "network/MessageSerializer.h"
#include "network/PlaceResourceMessage.h"
#include "network/PlayerIDMessage.h"
#include "network/ReleaseResourceMessage.h"
#include "network/SelectCartMessage.h"
#include "network/SelectCometMessage.h"
#include "network/SelectResourceMessage.h"
#include "network/TestMessage.h"
#include "network/TestMessageNoAck.h"
#include "network/TestMessageNoAckSecond.h"
#include "network/UpdateTrainMessage.h"

namespace Vantorin {

class GameObject;

namespace {

using Bytes = std::vector<uint8_t>;

// A bool followed by a raw byte.
class BoolByteMessage : public NetworkMessage<BoolByteMessage> {
public:
    BoolByteMessage() : NetworkMessage(MessageType::TestNoAck, true, 0) {}
    void InitializeSerialization() override {
        // False once the type is registered, so a repeated call stops here. Going on would append
        // both members again and turn 9 bits into 18.
        if (!BaseInitializeSerialization()) return;
        // The order of these calls is the order in the stream: the flag takes the first bit, the
        // byte the eight after it.
        AddSerialization(new MemberTypeSerializer<BoolByteMessage, bool>(&BoolByteMessage::flag_));
        AddSerialization(
            new MemberTypeSerializerDefault<BoolByteMessage, uint8_t>(&BoolByteMessage::byte_));
    }
    bool flag_ = false;
    uint8_t byte_ = 0;
};

// The physics collision message's shape: type 6, two handles, never registered.
class HandlePairMessage : public NetworkMessage<HandlePairMessage> {
public:
    HandlePairMessage() : NetworkMessage(MessageType::Collision, true, 100) {}
    void InitializeSerialization() override {
        if (!BaseInitializeSerialization()) return;
        // One entry covers the whole array, so both handles go out through it, 64 bits each.
        AddSerialization(new MemberTypeSerializerDefault<HandlePairMessage, Handle<GameObject>[2]>(
            &HandlePairMessage::objects_));
    }
    Handle<GameObject> objects_[2];
};

// A type that adds a member without starting its registration.
class UnstartedMessage : public NetworkMessage<UnstartedMessage> {
public:
    UnstartedMessage() : NetworkMessage(MessageType::PlayerId, true, 0) {}
    void InitializeSerialization() override {
        AddSerialization(
            new MemberTypeSerializer<UnstartedMessage, bool>(&UnstartedMessage::flag_));
    }
    bool flag_ = false;
};

// Registration is shared by the instances of a type and starting it twice is reported, so the
// state is asked first. This lets the tests run alone or in any order.
void EnsureInitialized(NetworkMessageBase& message) {
    if (!message.IsSerializationInitialized()) message.InitializeSerialization();
}

// Writes the members alone (no type index) into a zeroed buffer.
Bytes Members(const NetworkMessageBase& message, int* bits = nullptr) {
    Bytes buffer(64, 0);
    // The budget of 512 bits is exactly the 64 bytes of the buffer; what is missing from it
    // afterwards is the size of the message.
    BitStreamWriter writer(buffer.data(), 0, 512, false);
    EXPECT_TRUE(message.Serialize(writer));
    const int used = 512 - writer.bitsLeft_;
    if (bits) *bits = used;
    // Rounds up to whole bytes: 9 bits give (9 + 7) / 8 = 2. The unused bits of the last byte keep
    // the zeros the buffer started with.
    buffer.resize((used + 7) / 8);
    return buffer;
}

TEST(NetworkMessageTest, IntegerRangeWidths) {
    struct Case {
        int min, max, bits;
    };
    // The width follows the distance between the limits, not their size: 9000 to 10000 spans 1000
    // and fits 10 bits, -17 to 16 spans 33 and needs 6, and a single possible value needs none.
    // The full int range spans more than an int can hold.
    const Case cases[] = {{0, 255, 8},
                          {0, 65535, 16},
                          {0, 100, 7},
                          {9000, 10000, 10},
                          {-17, 16, 6},
                          {5, 5, 0},
                          {std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), 32}};
    for (const Case& c : cases) EXPECT_EQ(IntegerRange(c.min, c.max).bits, c.bits) << c.min;
}

TEST(NetworkMessageTest, MemberEncodings) {
    TestMessage test;
    EnsureInitialized(test);
    test.floatValue_ = 1.0f;
    test.intValue_ = 100;
    test.shortValue_ = 0x1234;
    const Bytes bytes = Members(test);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), (Bytes{0x00, 0x00, 0x80, 0x3F}));
    // The integer fills bits 32 to 38, so the short after it starts at bit 39, off a byte
    // boundary.
    EXPECT_EQ(BitString(bytes, 32, 7), "1100100");
    EXPECT_EQ(BitString(bytes, 39, 16), "0011010000010010");  // 34 12, little-endian

    TestMessageNoAckSecond second;
    EnsureInitialized(second);
    // A ranged integer travels as its distance from the minimum, here -17: the minimum itself
    // becomes 0, and 16 becomes 33, or 100001.
    second.intValue_ = -17;
    EXPECT_EQ(BitString(Members(second), 0, 6), "000000");
    second.intValue_ = 16;
    EXPECT_EQ(BitString(Members(second), 0, 6), "100001");

    BoolByteMessage boolByte;
    EnsureInitialized(boolByte);
    boolByte.flag_ = true;
    boolByte.byte_ = 0x81;
    int bits = 0;
    // The flag's 1 followed by 10000001 gives 11000000 and then a lone 1 in the top bit of the
    // second byte, hence C0 80.
    EXPECT_EQ(Members(boolByte, &bits), (Bytes{0xC0, 0x80}));
    EXPECT_EQ(bits, 9);
}

TEST(NetworkMessageTest, CharactersTravelWholeAndSizesDoNotDependOnValues) {
    TestMessage test;
    EnsureInitialized(test);
    EXPECT_EQ(test.GetBitSize(), 216);
    // The zero in the middle would end a string copy early; copying and comparing by memory covers
    // all eight characters.
    std::memcpy(test.stringValue_, "ab\0cdefg", 8);
    int bits = 0;
    const Bytes bytes = Members(test, &bits);
    EXPECT_EQ(bits, 216);
    // The characters are the last 64 of the 216 bits, so they start at bit 152, which is byte 19.
    EXPECT_EQ(Bytes(bytes.begin() + 19, bytes.end()),
              Bytes({'a', 'b', 0, 'c', 'd', 'e', 'f', 'g'}));

    TestMessage copy;
    // The copy is not initialized itself: it relies on the registration already made for its type
    // through the first object.
    BitStreamReader reader(const_cast<uint8_t*>(bytes.data()), 0, 216, false);
    ASSERT_TRUE(copy.Deserialize(reader));
    EXPECT_EQ(std::memcmp(copy.stringValue_, "ab\0cdefg", 8), 0);
    EXPECT_EQ(reader.bitsLeft_, 0);
}

TEST(NetworkMessageTest, HandlesTravelAsIdsWithoutPointers) {
    // The ids below belong to no real object, so the resolver answers null for whatever it is
    // asked.
    Handle<GameObject>::SetResolver([](uint32_t) { return nullptr; });
    HandlePairMessage message;
    EnsureInitialized(message);
    EXPECT_EQ(message.GetBitSize(), 128);
    // The addresses are made up and are not dereferenced here. Being nonzero, they would show up
    // in the zero bytes after each id if a pointer were written.
    new (&message.objects_[0]) Handle<GameObject>(0x01020304, reinterpret_cast<GameObject*>(0x99));
    new (&message.objects_[1]) Handle<GameObject>(7, reinterpret_cast<GameObject*>(0x77));
    const Bytes bytes = Members(message);
    EXPECT_EQ(bytes, (Bytes{0x04, 0x03, 0x02, 0x01, 0, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0}));
    HandlePairMessage copy;
    BitStreamReader reader(const_cast<uint8_t*>(bytes.data()), 0, 128, false);
    ASSERT_TRUE(copy.Deserialize(reader));
    EXPECT_EQ(copy.objects_[0].GetId(), 0x01020304u);
    EXPECT_EQ(copy.objects_[1].GetId(), 7u);
    EXPECT_EQ(copy.objects_[1].GetCachedPointer(), nullptr);
    // The resolver belongs to the handle type, not to this test, so it is taken out again before
    // other tests run.
    Handle<GameObject>::SetResolver(nullptr);
}

TEST(NetworkMessageTest, ValuesThatCannotTravelAreRefusedWholly) {
    AssertRecorder recorder;
    PlaceResourceMessage message;
    EnsureInitialized(message);
    Bytes buffer(16, 0);
    struct Case {
        int resource, planet;
        float angle;
    };
    // Two ids just outside 16 bits, one above and one below, then two angles that are not finite
    // numbers.
    const Case cases[] = {{65536, 1, 0.5f},
                          {-1, 1, 0.5f},
                          {1, 2, std::numeric_limits<float>::quiet_NaN()},
                          {1, 2, std::numeric_limits<float>::infinity()}};
    for (const Case& c : cases) {
        message.resourceId_ = c.resource;
        message.planetId_ = c.planet;
        message.angle_ = c.angle;
        // Starting at bit 3 makes the check stricter, as a refusal has to restore the offset
        // within the byte as well as the pointer.
        BitStreamWriter writer(buffer.data(), 3, 100, false);
        const BitStreamWriter before = writer;
        EXPECT_FALSE(message.Serialize(writer)) << c.resource << " " << c.angle;
        EXPECT_EQ(writer.current_, before.current_);
        EXPECT_EQ(writer.bitOffset_, before.bitOffset_);
        EXPECT_EQ(writer.bitsLeft_, before.bitsLeft_);
        // The ids 1 and 2 of the last two cases have set bits, so a member written before the
        // refusal and left behind would show here.
        EXPECT_EQ(buffer, Bytes(16, 0));
    }
}

TEST(NetworkMessageTest, RegistrationMisuseIsReported) {
    REQUIRE_ASSERTIONS();
    AssertRecorder recorder;
    BoolByteMessage boolByte;
    EnsureInitialized(boolByte);
    // Drops whatever the setup reported, so that the checks below see only what the second call
    // causes.
    recorder.Clear();
    EXPECT_EQ(boolByte.GetBitSize(), 9);
    boolByte.InitializeSerialization();  // a second time: reported, lists kept
    EXPECT_TRUE(recorder.Saw("Base Serialization already initialized."));
    EXPECT_EQ(boolByte.GetBitSize(), 9);

    recorder.Clear();
    UnstartedMessage unstarted;
    unstarted.InitializeSerialization();
    EXPECT_TRUE(recorder.Saw("Base Serialization for message type of value '20' not intialized."));
    EXPECT_FALSE(unstarted.IsSerializationInitialized());
    uint8_t byte = 0;
    // Exactly one byte of room, enough for the bool, so the refusal comes from the lacking
    // registration and not from a full stream.
    BitStreamWriter writer(&byte, 0, 8, false);
    EXPECT_FALSE(unstarted.Serialize(writer));
    EXPECT_EQ(writer.bitsLeft_, 8);
}

TEST(NetworkMessageTest, TestMessagePrintsItsValues) {
    TestMessage test;
    test.intValue_ = 50;
    test.boolValue_ = true;
    test.floatValue_ = 2.5f;
    test.shortValue_ = 666;
    // Eight bytes are the seven letters and the terminating zero.
    std::memcpy(test.stringValue_, "YargYar", 8);
    test.vectorValue_ = Vector3(1, 2, 3);
    testing::internal::CaptureStdout();
    test.Print();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Printing Test Message:\nInt: 50\nBool: 1\nFloat: 2.5\nShort: 666\nString: "
              "YargYar\nVector: 1 2 3\n");
}

}  // namespace
}  // namespace Vantorin
