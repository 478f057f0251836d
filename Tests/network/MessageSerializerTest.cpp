/*
 * Pins the wire format and the failure behaviour of the message serializer against a table of
 * thirteen message kinds. Each row gives a kind's type value, its index on the wire, its header
 * defaults, its payload size and a factory for a filled message; several tests walk the rows,
 * others pick one by position. A message goes through the fixture's encoder into a byte buffer,
 * and a bit reader over that buffer, or over a shortened copy of it, feeds the read side. A
 * refused read or write must leave the stream's count of remaining bits as it was. Messages the
 * serializer creates count as live in the network arena until they are handed back to it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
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
#include "network/Session.h"
#include "network/TestMessage.h"
#include "network/TestMessageNoAck.h"
#include "network/TestMessageNoAckSecond.h"
#include "network/UpdateTrainMessage.h"

namespace Vantorin {
namespace {

using Bytes = std::vector<uint8_t>;

// What a registered kind must look like. `type` is the value held in type_, `index` the number
// sent in its place, and `bits` the payload alone, without the 4 index bits that precede it.
struct Kind {
    int type;
    int index;
    bool reliable;
    int ordering;
    float lifetime;
    int bits;
    // A message of the kind with values in every member.
    std::function<std::unique_ptr<NetworkMessageBase>()> make;
};

// T has to be named by the caller: it cannot be deduced from a lambda. Naming it fixes the
// std::function's argument type, which in turn gives the callers' `auto& m` its type.
template <class T>
std::unique_ptr<NetworkMessageBase> Make(std::function<void(T&)> fill) {
    auto message = std::make_unique<T>();
    fill(*message);
    return message;
}

// Rows stand in index order, so Kinds()[n] is the kind sent as index n. Tests below pick rows by
// that position, and a row inserted in the middle would shift them.
const std::vector<Kind>& Kinds() {
    static const std::vector<Kind> kinds = {
        {22, 0, true, 0, 1.0f, 64,
         [] {
             return Make<Listener::ListenerMessage>([](auto& m) {
                 m.header_ = {0x0DDBA115u, 0x90909090u};
             });
         }},
        {20, 1, true, -1000, 1.0f, 9,
         [] {
             // 9 bits: 8 for the id, filled with its highest value 255, and 1 for the flag.
             return Make<PlayerIDMessage>([](auto& m) {
                 m.playerId_ = 255;
                 m.flag_ = true;
             });
         }},
        {21, 2, true, -900, 1.0f, 160,
         [] {
             // 160 bits: 16 for the id, 32 for the seed, 16 for the hash and three 32-bit floats.
             // The position therefore starts at payload bit 64.
             return Make<AssignNetworkId>([](auto& m) {
                 m.networkId_ = 65535;
                 m.seed_ = 0xDEADBEEFu;
                 m.fileNameHash_ = 0x9DC5;
                 m.position_ = Vector3(-1.5f, 2.25f, 1e30f);
             });
         }},
        {17, 3, true, 0, 1.0f, 216,
         [] {
             return Make<TestMessage>([](auto& m) {
                 m.floatValue_ = 652.0798f;
                 m.intValue_ = 100;
                 m.shortValue_ = -1337;
                 m.boolValue_ = true;
                 m.vectorValue_ = Vector3(123.4567f, 234.5678f, 345.6789f);
                 // Eight bytes take in the terminating zero of the seven letters. All eight are
                 // sent, 64 of the 216 bits.
                 std::memcpy(m.stringValue_, "HerpDrp", 8);
             });
         }},
        {18, 4, false, 1, 1.0f, 43,
         [] {
             // 43 bits: 10 for the ranged int, 1 for the bool, 32 for the float. The int sits at
             // the top of its range, 10000.
             return Make<TestMessageNoAck>([](auto& m) {
                 m.intValue_ = 10000;
                 m.boolValue_ = true;
                 m.floatValue_ = -0.75f;
             });
         }},
        {19, 5, false, 0, 1.0f, 15,
         [] {
             // 15 bits: 6 for the ranged int, 8 for the byte and 1 for the bool. The int sits at
             // the bottom of its range, -17.
             return Make<TestMessageNoAckSecond>([](auto& m) {
                 m.intValue_ = -17;
                 m.byteValue_ = 0xAA;
                 m.boolValue_ = true;
             });
         }},
        {9, 6, true, 100, 1.0f, 32,
         [] {
             return Make<SelectResourceMessage>([](auto& m) {
                 m.resourceId_ = 5;
                 m.selectorId_ = 9;
             });
         }},
        {10, 7, true, 150, 1.0f, 16,
         [] { return Make<ReleaseResourceMessage>([](auto& m) { m.resourceId_ = 40000; }); }},
        {11, 8, true, 70, 1.0f, 64,
         [] {
             return Make<PlaceResourceMessage>([](auto& m) {
                 m.resourceId_ = 3;
                 m.planetId_ = 65000;
                 m.angle_ = -3.0f;
             });
         }},
        {12, 9, true, 150, 1.0f, 16,
         [] { return Make<SelectCometMessage>([](auto& m) { m.cometId_ = 1; }); }},
        {13, 10, true, 100, 1.0f, 32,
         [] {
             return Make<SelectCartMessage>([](auto& m) {
                 m.cartId_ = 77;
                 m.selectorId_ = 12345;
             });
         }},
        {14, 11, true, 70, 1.0f, 32,
         [] {
             return Make<AddCartMessage>([](auto& m) {
                 m.cartId_ = 2;
                 m.trainId_ = 65535;
             });
         }},
        {15, 12, false, 100, 0.2f, 64,
         [] {
             return Make<UpdateTrainMessage>([](auto& m) {
                 m.trainId_ = 8;
                 m.planetId_ = 9;
                 m.progress_ = 0.625f;
             });
         }},
    };
    return kinds;
}

class MessageSerializerTest : public ::testing::Test {
protected:
    MessageSerializerTest() { serializer_.Initialize(); }

    // The message with its index, written at a bit offset into a zeroed buffer.
    Bytes Encode(const NetworkMessageBase& message, int* bits, int offset = 0) {
        // 520 bytes hold the 4080 bits (510 bytes) at offsets up to 7 with room to spare. The zero
        // fill makes the unused bits around a message predictable, so whole buffers can be
        // compared.
        Bytes buffer(520, 0);
        BitStreamWriter writer(buffer.data(), offset, 4080, false);
        EXPECT_TRUE(serializer_.WriteMessage(&message, writer));
        *bits = 4080 - writer.bitsLeft_;
        // Rounds up to whole bytes, the leading offset included: 13 bits at offset 7 end at bit 20
        // and keep 3 bytes.
        buffer.resize((offset + *bits + 7) / 8);
        return buffer;
    }

    // Declared ahead of the serializer, so the arena exists before the serializer is built and
    // outlives it. Swapping the two members would reverse both.
    NetworkMemory memory_;
    MessageSerializer serializer_;
};

TEST_F(MessageSerializerTest, RegistersTheThirteenKindsInOrder) {
    EXPECT_EQ(serializer_.GetTypeCount(), 13);
    // Thirteen indices need 4 bits, as 3 bits count only to 8. Three codes, 13 to 15, are left
    // over.
    EXPECT_EQ(serializer_.GetTypeBits(), 4);
    // The position in this list is the index on the wire, so a change of order changes the format.
    EXPECT_EQ(serializer_.GetTypeValues(),
              (std::vector<int>{22, 20, 21, 17, 18, 19, 9, 10, 11, 12, 13, 14, 15}));
    const auto& nodes = serializer_.GetMessageNodes();
    // The nodes are looked up by type value, not by index: the highest type is 22, hence 23
    // entries, ten of them empty.
    ASSERT_EQ(nodes.size(), 23u);
    for (int type : {0, 1, 2, 3, 4, 5, 6, 7, 8, 16}) {
        EXPECT_EQ(nodes[type].serializedTypeValue_, -1) << type;
        EXPECT_EQ(nodes[type].nmb_, nullptr) << type;
    }
    for (const Kind& kind : Kinds()) {
        EXPECT_EQ(nodes[kind.type].serializedTypeValue_, kind.index);
        ASSERT_NE(nodes[kind.type].nmb_, nullptr);
        EXPECT_EQ(nodes[kind.type].nmb_->type_, kind.type);
    }
}

TEST_F(MessageSerializerTest, HeaderDefaultsAndBitSizes) {
    for (const Kind& kind : Kinds()) {
        // The factories fill payload members only, so the header values checked here come from the
        // message's own constructor.
        const auto message = kind.make();
        EXPECT_EQ(message->type_, kind.type);
        EXPECT_EQ(message->reliable_, kind.reliable) << kind.type;
        EXPECT_EQ(message->ordering_, kind.ordering) << kind.type;
        EXPECT_FLOAT_EQ(message->lifetime_, kind.lifetime) << kind.type;
        EXPECT_EQ(message->sentCount_, 0);
        EXPECT_EQ(message->recipientCount_, 0);
        EXPECT_EQ(message->owner_, 0);
        // The smallest kind is PlayerIDMessage: 4 index bits and 9 of payload make 13, which the
        // per-packet bound checked next may not exceed.
        EXPECT_EQ(message->GetBitSize(), kind.bits) << kind.type;
        // The bound on the messages one packet yields holds for every kind.
        EXPECT_GE(serializer_.GetTypeBits() + message->GetBitSize(), Session::kMinMessageBits)
            << kind.type;
    }
    TestMessageNoAck first;
    TestMessageNoAckSecond second;
    // The range sets the width: 9000 to 10000 spans 1000, which needs 10 bits, and -17 to 16 spans
    // 33, which needs 6.
    EXPECT_EQ(first.range_.min, 9000);
    EXPECT_EQ(first.range_.max, 10000);
    EXPECT_EQ(second.range_.min, -17);
    EXPECT_EQ(second.range_.max, 16);
}

TEST_F(MessageSerializerTest, GoldenLayouts) {
    int bits = 0;
    SelectResourceMessage select;
    select.resourceId_ = 5;
    select.selectorId_ = 9;
    Bytes bytes = Encode(select, &bits);
    EXPECT_EQ(bits, 36);
    // Index 6 in 4 bits (0110), then 5 and 9 in 16 bits each, highest bit first. In bytes, the
    // last four bits of the fifth are zero padding.
    EXPECT_EQ(BitString(bytes, 0, 36), "011000000000000001010000000000001001");
    EXPECT_EQ(bytes, (Bytes{0x60, 0x00, 0x50, 0x00, 0x90}));

    PlayerIDMessage player;
    player.playerId_ = 3;
    bytes = Encode(player, &bits);
    EXPECT_EQ(bits, 13);
    // Index 1 (0001), the id 3 in 8 bits (00000011), then the flag, clear by default.
    EXPECT_EQ(BitString(bytes, 0, 13), "0001000000110");

    UpdateTrainMessage train;
    EXPECT_EQ(BitString(Encode(train, &bits), 0, 4), "1100");
    Listener::ListenerMessage listener({0x50C1AB1Eu, 0x90909090u});
    bytes = Encode(listener, &bits);
    EXPECT_EQ(BitString(bytes, 0, 4), "0000");
    // The header keeps the discovery packet's big-endian words.
    BitStreamReader reader(bytes.data(), 4, 64, false);
    Bytes header(8, 0);
    ASSERT_TRUE(reader.ReadBits(header.data(), 0, 64));
    EXPECT_EQ(header, (Bytes{0x50, 0xC1, 0xAB, 0x1E, 0x90, 0x90, 0x90, 0x90}));
    PlaceResourceMessage place;
    EXPECT_EQ(BitString(Encode(place, &bits), 0, 4), "1000");
}

// Every kind, at every bit offset: written with the exact bit count, read
// back to the same bits, and refused from every truncation.
TEST_F(MessageSerializerTest, EveryKindRoundTripsAndEveryTruncationIsRejected) {
    // Taken before any read, so the comparison at the end also shows a message created for a
    // refused read and never released.
    const int live = memory_.GetLiveCount();
    for (const Kind& kind : Kinds()) {
        const auto message = kind.make();
        for (int offset = 0; offset < 8; ++offset) {
            int bits = 0;
            const Bytes bytes = Encode(*message, &bits, offset);
            ASSERT_EQ(bits, 4 + kind.bits) << kind.type;

            // Exactly sized copies, so a read past the encoding is caught.
            for (int length = 0; length <= bits; ++length) {
                // Only offset 0 with length 0 gives size 0; the extra term then keeps the
                // allocation at one byte. Elsewhere the last byte may still carry real bits beyond
                // `length`, and the reader's bit count alone must stop it there.
                const size_t size = (offset + length + 7) / 8;
                std::unique_ptr<uint8_t[]> copy(new uint8_t[size + (size == 0)]);
                std::memcpy(copy.get(), bytes.data(), size);
                BitStreamReader reader(copy.get(), offset, length, false);
                NetworkMessageBase* read = serializer_.ReadMessage(reader);
                if (length < bits) {
                    ASSERT_EQ(read, nullptr) << kind.type << " truncated to " << length;
                    // A refused read puts the reader back where it began, even when the index and
                    // some fields had already fitted.
                    ASSERT_EQ(reader.current_, copy.get());
                    ASSERT_EQ(reader.bitOffset_, offset);
                    ASSERT_EQ(reader.bitsLeft_, length);
                    continue;
                }
                ASSERT_NE(read, nullptr) << kind.type;
                EXPECT_EQ(reader.bitsLeft_, 0);
                EXPECT_EQ(read->type_, kind.type);
                int again = 0;
                // Encoding the result again at the same offset compares every sent bit without
                // naming a member, so it works for all kinds alike.
                EXPECT_EQ(Encode(*read, &again, offset), bytes) << kind.type;
                serializer_.Delete(read);
            }
        }
    }
    EXPECT_EQ(memory_.GetLiveCount(), live);
}

TEST_F(MessageSerializerTest, ReceivedValuesAreRestored) {
    int bits = 0;
    const auto original = Kinds()[3].make();  // TestMessage
    Bytes bytes = Encode(*original, &bits);
    BitStreamReader reader(bytes.data(), 0, bits, false);
    NetworkMessageBase* read = serializer_.ReadMessage(reader);
    ASSERT_NE(read, nullptr);
    const TestMessage& test = static_cast<const TestMessage&>(*read);
    EXPECT_EQ(test.intValue_, 100);
    EXPECT_EQ(test.shortValue_, -1337);
    EXPECT_TRUE(test.boolValue_);
    EXPECT_FLOAT_EQ(test.floatValue_, 652.0798f);
    EXPECT_EQ(test.vectorValue_, Vector3(123.4567f, 234.5678f, 345.6789f));
    EXPECT_STREQ(test.stringValue_, "HerpDrp");
    // Not sent: the 216 payload bits are used up by the members. The value comes from the object
    // created for the type.
    EXPECT_TRUE(read->reliable_);
    serializer_.Delete(read);
}

TEST_F(MessageSerializerTest, UnknownIndicesAreRejected) {
    AssertRecorder recorder;
    for (uint8_t index : {13, 14, 15}) {
        Bytes bytes(8, 0);
        // The index takes the high four bits of the first byte, so 13 becomes 0xD0. The 64 bits
        // available leave the index as the reason for refusal.
        bytes[0] = static_cast<uint8_t>(index << 4);
        BitStreamReader reader(bytes.data(), 0, 64, false);
        EXPECT_EQ(serializer_.ReadType(reader), -1);
        EXPECT_EQ(reader.bitsLeft_, 64);
        EXPECT_EQ(serializer_.ReadMessage(reader), nullptr);
        EXPECT_EQ(reader.bitsLeft_, 64);
        EXPECT_EQ(reader.current_, bytes.data());
    }
    EXPECT_EQ(recorder.Count(), 0u);  // outside input: the packet's reader reports
}

// Codes that no sender can produce: ranged ints above their maximum and
// floats that are not finite.
TEST_F(MessageSerializerTest, ValuesOutsideWhatCanBeSentAreRejected) {
    AssertRecorder recorder;
    struct Case {
        int kind;      // into Kinds()
        int bitIndex;  // first bit of the field after the type index
        int width;
        uint32_t value;
    };
    const uint32_t nan = 0x0000C07Fu;  // quiet NaN: bytes 00 00 C0 7F in wire order
    // Written highest bit first this gives the bytes 00 00 80 7F, which read as a little-endian
    // float are 0x7F800000, infinity.
    const uint32_t inf = 0x0000807Fu;
    // Ranged ints travel as the distance from their minimum. For kind 4 the highest code is 1000
    // and for kind 5 it is 33, so 1001 and 34 are the first codes refused, and 1023 and 63 the
    // largest that the widths can hold.
    const Case cases[] = {
        {3, 32, 7, 101},  {3, 32, 7, 127},   {4, 0, 10, 1001}, {4, 0, 10, 1023},  {5, 0, 6, 34},
        {5, 0, 6, 63},    {3, 0, 32, nan},   {3, 56, 32, inf}, {3, 120, 32, nan}, {2, 64, 32, inf},
        {8, 32, 32, nan}, {12, 32, 32, inf}, {4, 11, 32, nan},
    };
    for (const Case& c : cases) {
        const Kind& kind = Kinds()[c.kind];
        int bits = 0;
        Bytes bytes = Encode(*kind.make(), &bits);
        // Replaces one field of an otherwise valid encoding, so nothing else can cause the
        // refusal. Payload bit 32 is stream bit 36: byte 4, bit 4, from where a 7-bit field runs
        // on into byte 5.
        ClearBits(bytes.data() + (4 + c.bitIndex) / 8, (4 + c.bitIndex) % 8, c.width);
        BitStreamWriter patch(bytes.data() + (4 + c.bitIndex) / 8, (4 + c.bitIndex) % 8, c.width,
                              false);
        ASSERT_TRUE(patch.WriteUnsigned(c.value, c.width));
        BitStreamReader reader(bytes.data(), 0, bits, false);
        EXPECT_EQ(serializer_.ReadMessage(reader), nullptr) << kind.type << " bit " << c.bitIndex;
        EXPECT_EQ(reader.bitsLeft_, bits);
    }
    EXPECT_EQ(recorder.Count(), 0u);
}

TEST_F(MessageSerializerTest, UnregisteredTypesAreReported) {
    REQUIRE_ASSERTIONS();
    AssertRecorder recorder;
    // Type 6 lies inside the table of 23 nodes, but its node is empty.
    EXPECT_EQ(serializer_.CreateMessage(6), nullptr);
    EXPECT_TRUE(recorder.Saw("Message of with type that has value '6' has not been registered"));
    EXPECT_EQ(recorder.Reports()[0].condition, "allNetworkMessages_[type].nmb_ == nullptr");
    recorder.Clear();
    // Type 40 lies beyond the table, so it has to be refused without looking up a node. It must
    // yield exactly one report, counted from the Clear above.
    EXPECT_EQ(serializer_.CreateMessage(40), nullptr);
    EXPECT_EQ(recorder.Count(), 1u);

    // A message whose type (6, collision) is not registered cannot be written.
    class Unregistered : public NetworkMessage<Unregistered> {
    public:
        Unregistered() : NetworkMessage(MessageType::Collision, true, 100) {}
        void InitializeSerialization() override {}
    } collision;
    recorder.Clear();
    uint8_t byte = 0;
    // Eight bits are more than the 4 an index needs, so the refusal below is due to the type and
    // not to lack of room.
    BitStreamWriter writer(&byte, 0, 8, false);
    EXPECT_FALSE(serializer_.WriteType(&collision, writer));
    EXPECT_TRUE(recorder.Saw("Message of with type that has value '6' has not been registered"));
    EXPECT_EQ(writer.bitsLeft_, 8);
}

TEST_F(MessageSerializerTest, CreatedMessagesComeFromTheNetworkArena) {
    const int live = memory_.GetLiveCount();
    for (const Kind& kind : Kinds()) {
        NetworkMessageBase* message = serializer_.CreateMessage(kind.type);
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->type_, kind.type);
        EXPECT_EQ(message->ordering_, kind.ordering);
        // Exactly one live allocation per message. The Delete at the end of each round keeps
        // `live` valid as the base for the next kind.
        EXPECT_EQ(memory_.GetLiveCount(), live + 1);
        serializer_.Delete(message);
    }
    EXPECT_EQ(memory_.GetLiveCount(), live);
}

TEST_F(MessageSerializerTest, AMessageThatDoesNotFitIsNotWritten) {
    AssertRecorder recorder;
    const auto message = Kinds()[2].make();  // 4 + 160 bits
    Bytes buffer(32, 0);
    // One bit short of the 164 needed. The index and the first members would fit, so a writer that
    // checked room only field by field would leave part of a message behind.
    BitStreamWriter writer(buffer.data(), 5, 163, false);
    EXPECT_FALSE(serializer_.WriteMessage(message.get(), writer));
    EXPECT_EQ(writer.bitsLeft_, 163);
    EXPECT_EQ(buffer, Bytes(32, 0));
    // The same writer goes on after the refusal with one more bit allowed. From offset 5 the
    // message ends at bit 169, well inside the 256 bits of the buffer.
    writer.bitsLeft_ = 164;
    EXPECT_TRUE(serializer_.WriteMessage(message.get(), writer));
    EXPECT_EQ(writer.bitsLeft_, 0);
}

}  // namespace
}  // namespace Vantorin
