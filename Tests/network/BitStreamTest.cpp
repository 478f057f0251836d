/*
 * Checks the bit-level clear, copy, write and read routines for packet data, down to the exact
 * bytes and stream positions they leave behind. The raw helpers are compared with hand-made tables
 * and a slow bit-by-bit reference. The writer and reader tests also inspect the stream's own
 * state: its byte pointer, bit offset and remaining bit budget, which must move together on
 * success and stay put on refusal. Bit 0 is the top bit of byte 0 throughout, and the generators
 * have fixed seeds so that a failure repeats.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "AssertRecorder.h"
#include "network/BitStream.h"
#include "network/BitStreamSelfTest.h"

namespace Vantorin {
namespace {

using Bytes = std::vector<uint8_t>;

// Bit 9, for example, is read as bytes[1] >> 6, the second bit from the top of the second byte.
bool GetBit(const uint8_t* bytes, int bit) {
    return (bytes[bit / 8] >> (7 - bit % 8)) & 1;
}
// Can turn a bit on but not off. The reference copy relies on this: a zero source bit leaves the
// destination bit as it was.
void SetBit(uint8_t* bytes, int bit) {
    bytes[bit / 8] |= static_cast<uint8_t>(0x80 >> (bit % 8));
}

// Buffers on the heap at their exact size, so that the address sanitizer
// catches a byte touched beyond them.
struct ExactBuffer {
    explicit ExactBuffer(size_t size, uint8_t fill = 0) : bytes(new uint8_t[size]), size(size) {
        std::memset(bytes, fill, size);
    }
    ~ExactBuffer() { delete[] bytes; }
    Bytes ToVector() const { return Bytes(bytes, bytes + size); }
    uint8_t* bytes;
    size_t size;
};

// Each case starts from all ones, so a cleared bit outside the range shows as well as a missed one
// inside it. For {7, 10} the range is bits 7 to 16: the last bit of byte 0 (0xFE), all of byte 1
// (0x00) and the top bit of byte 2 (0x7F).
TEST(BitStreamTest, ClearBitsTableTouchesOnlyTheRange) {
    struct Case {
        int offset, count;
        Bytes expected;
    };
    const Case cases[] = {
        {0, 32, {0x00, 0x00, 0x00, 0x00}}, {0, 8, {0x00, 0xFF, 0xFF, 0xFF}},
        {4, 4, {0xF0, 0xFF, 0xFF, 0xFF}},  {0, 4, {0x0F, 0xFF, 0xFF, 0xFF}},
        {0, 12, {0x00, 0x0F, 0xFF, 0xFF}}, {4, 8, {0xF0, 0x0F, 0xFF, 0xFF}},
        {4, 24, {0xF0, 0x00, 0x00, 0x0F}}, {2, 5, {0xC1, 0xFF, 0xFF, 0xFF}},
        {5, 8, {0xF8, 0x07, 0xFF, 0xFF}},  {7, 10, {0xFE, 0x00, 0x7F, 0xFF}},
        {0, 0, {0xFF, 0xFF, 0xFF, 0xFF}},  {3, 29, {0xE0, 0x00, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        ExactBuffer buffer(4, 0xFF);
        ClearBits(buffer.bytes, c.offset, c.count);
        EXPECT_EQ(buffer.ToVector(), c.expected) << c.offset << ", " << c.count;
    }
    // A range that ends on the last byte's boundary of a shorter buffer.
    ExactBuffer one(1, 0xFF);
    ClearBits(one.bytes, 0, 8);
    EXPECT_EQ(one.bytes[0], 0x00);
}

TEST(BitStreamTest, WritesMostSignificantBitFirstAcrossBytes) {
    uint8_t buffer[2] = {0, 0};
    // Starting at bit 6 with a budget of 10, the four bits 1010 split in two: 10 fills the end of
    // byte 0 (0x02) and 10 opens byte 1 (0x80). The position ends at byte 1, bit 2, with 10 - 4 =
    // 6 bits left.
    BitStreamWriter writer(buffer, 6, 10, false);
    const uint8_t value = 0xA0;  // 1010 in the top four bits
    ASSERT_TRUE(writer.WriteBits(&value, 0, 4));
    EXPECT_EQ(buffer[0], 0x02);
    EXPECT_EQ(buffer[1], 0x80);
    EXPECT_EQ(writer.current_, buffer + 1);
    EXPECT_EQ(writer.bitOffset_, 2);
    EXPECT_EQ(writer.bitsLeft_, 6);
}

TEST(BitStreamTest, SingleByteCopyReadsOnlyTheBytesItNeeds) {
    // Source offset above the destination offset, run inside the first byte:
    // the byte after the source must not be read.
    ExactBuffer source(1, 0xFF);
    uint8_t destination = 0;
    // Source bits 5 to 7 land on destination bits 2 to 4, giving 00111000, which is 0x38.
    CopyBitsInByte(source.bytes, 5, &destination, 2, 3);
    EXPECT_EQ(destination, 0x38);
    // The same through CopyBits, and a run that does cross into byte two.
    destination = 0;
    CopyBits(source.bytes, 1, &destination, 0, 7);
    EXPECT_EQ(destination, 0xFE);
    const uint8_t two[2] = {0x01, 0x80};
    destination = 0;
    // Two bits from offset 7 are the last bit of 0x01 and the first of 0x80, both ones, so here
    // the second source byte has to be read.
    CopyBitsInByte(two, 7, &destination, 0, 2);
    EXPECT_EQ(destination, 0xC0);
}

// Every offset pair and every count up to a few bytes, plus whole packets,
// against a bit-by-bit copy; destinations start with random bits that must
// survive outside the run.
TEST(BitStreamTest, CopyBitsMatchesBitByBitCopy) {
    std::mt19937 random(7);
    std::vector<int> counts;
    for (int n = 0; n <= 80; ++n) counts.push_back(n);
    counts.push_back(4080);
    counts.push_back(4079);
    for (int count : counts) {
        for (int s = 0; s < 8; ++s) {
            for (int d = 0; d < 8; ++d) {
                // Sized to the last byte the run touches: offset 7 with 2 bits gives 16 / 8 = 2
                // bytes. An empty run gets one byte more, since offset 0 would otherwise give a
                // buffer of no bytes.
                ExactBuffer source((s + count + 7) / 8 + (count == 0));
                ExactBuffer destination((d + count + 7) / 8 + (count == 0));
                for (size_t i = 0; i < source.size; ++i) source.bytes[i] = random() & 0xFF;
                for (size_t i = 0; i < destination.size; ++i)
                    destination.bytes[i] = random() & 0xFF;
                // Taken before the copy, as the reference needs the same random starting bits.
                // Source ones are merged into it, so the copy must behave as an OR: a destination
                // bit already set stays set under a zero source bit.
                Bytes expected = destination.ToVector();
                for (int i = 0; i < count; ++i)
                    if (GetBit(source.bytes, s + i)) SetBit(expected.data(), d + i);
                CopyBits(source.bytes, s, destination.bytes, d, count);
                ASSERT_EQ(destination.ToVector(), expected)
                    << "count " << count << " from " << s << " to " << d;
            }
        }
    }
}

TEST(BitStreamTest, SelfChecksPass) {
    // Has to exist before the checks run, because the last expectation is that none of them raised
    // an assertion report, besides returning true.
    AssertRecorder recorder;
    for (uint32_t seed : {1u, 2u, 3u}) {
        EXPECT_TRUE(TestClearBits(seed));
        EXPECT_TRUE(TestCopyBits(seed));
    }
    EXPECT_TRUE(TestClearBits());
    CheckByteWidth();
    EXPECT_EQ(recorder.Count(), 0u);
}

TEST(BitStreamTest, CheckByteWidthReportsAWidthThatIsNoPowerOfTwo) {
    REQUIRE_ASSERTIONS();
    AssertRecorder recorder;
    EXPECT_TRUE(CheckByteWidth(8));
    EXPECT_EQ(recorder.Count(), 0u);
    // A width of 6 must both return false and leave exactly one report. Its condition is compared
    // as literal text, so rewording the assertion means changing this test too.
    EXPECT_FALSE(CheckByteWidth(6));
    ASSERT_EQ(recorder.Count(), 1u);
    EXPECT_EQ(recorder.Reports()[0].condition, "log<2>(8) != floor(log<2>(8))");
    EXPECT_TRUE(recorder.Saw("CHAR_BIT is not the result of 2 to a power n"));
}

// The width is the number of bits needed to tell that many values apart, the base-2 logarithm
// rounded up: 16 values fit in 4 bits, 17 need 5, and a single value needs none. The
// floating-point log<2> is held to the same answers, so it must not land slightly above a whole
// number, where rounding up would add a bit.
TEST(BitStreamTest, BitWidths) {
    struct Case {
        uint64_t values;
        int bits;
    };
    const Case cases[] = {{1, 0},      {2, 1},   {3, 2},          {13, 4},    {16, 4},
                          {17, 5},     {101, 7}, {256, 8},        {1001, 10}, {65536, 16},
                          {65537, 17}, {34, 6},  {1ull << 32, 32}};
    for (const Case& c : cases) {
        EXPECT_EQ(BitWidth(c.values), c.bits) << c.values;
        EXPECT_EQ(static_cast<int>(std::ceil(log<2>(static_cast<double>(c.values)))), c.bits)
            << c.values;
    }
    EXPECT_EQ(log<2>(8), 3.0);
}

// Compares positions by pointer, so two streams match only when they stand in the same buffer.
bool SameState(const BaseBitStream& a, const BaseBitStream& b) {
    return a.current_ == b.current_ && a.bitOffset_ == b.bitOffset_ &&
           a.unbounded_ == b.unbounded_ && a.bitsLeft_ == b.bitsLeft_;
}

TEST(BitStreamTest, RefusedWriteLeavesStreamAndBufferUnchanged) {
    AssertRecorder recorder;  // a refused write is reported in development
    uint8_t buffer[4] = {0, 0, 0, 0};
    const uint8_t ones[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    // Offset 3 plus a budget of 13 ends exactly at bit 16. After the first 5 bits, 8 remain, so 9
    // is one too many.
    BitStreamWriter writer(buffer, 3, 13, false);
    ASSERT_TRUE(writer.WriteBits(ones, 0, 5));
    const BitStreamWriter before = writer;
    EXPECT_FALSE(writer.WriteBits(ones, 0, 9));
    EXPECT_FALSE(writer.WriteBits(ones, 0, -1));
    EXPECT_TRUE(SameState(writer, before));
    EXPECT_EQ(Bytes(buffer, buffer + 4), (Bytes{0x1F, 0x00, 0x00, 0x00}));
    EXPECT_TRUE(writer.WriteBits(ones, 0, 8));  // exactly the rest of the budget
    EXPECT_EQ(writer.bitsLeft_, 0);
    EXPECT_EQ(Bytes(buffer, buffer + 4), (Bytes{0x1F, 0xFF, 0x00, 0x00}));
    EXPECT_EQ(writer.current_, buffer + 2);  // ends on a byte boundary
    EXPECT_EQ(writer.bitOffset_, 0);
    EXPECT_FALSE(writer.WriteBits(ones, 0, 1));
    // A write of zero bits succeeds even with the budget used up.
    EXPECT_TRUE(writer.WriteBits(ones, 0, 0));
    EXPECT_EQ(writer.bitsLeft_, 0);
}

TEST(BitStreamTest, RefusedReadLeavesStreamAndDestinationUnchanged) {
    AssertRecorder recorder;
    const uint8_t buffer[2] = {0xAB, 0xCD};
    // The 12-bit budget stops in the middle of the second byte: the reads give 0xA and then 0xBC,
    // and the final 0xD stays out of reach.
    BitStreamReader reader(const_cast<uint8_t*>(buffer), 0, 12, false);
    uint32_t value = 0;
    ASSERT_TRUE(reader.ReadUnsigned(value, 4));
    EXPECT_EQ(value, 0xAu);
    const BitStreamReader before = reader;
    uint32_t untouched = 77;
    EXPECT_FALSE(reader.ReadUnsigned(untouched, 9));
    EXPECT_EQ(untouched, 77u);
    uint8_t destination[2] = {0, 0};
    EXPECT_FALSE(reader.ReadBits(destination, 0, 9));
    EXPECT_EQ(destination[0], 0);
    EXPECT_TRUE(SameState(reader, before));
    ASSERT_TRUE(reader.ReadUnsigned(value, 8));
    EXPECT_EQ(value, 0xBCu);
    EXPECT_EQ(reader.bitsLeft_, 0);
    EXPECT_FALSE(reader.ReadUnsigned(value, 1));
    EXPECT_EQ(reader.bitsLeft_, 0);
    EXPECT_EQ(recorder.Count(), 0u);  // short input is the caller's to report
}

// The widths 1 to 32 add up to 528 bits, or 66 bytes, which fits the 80 allocated. An unbounded
// writer has no limit of its own, so the buffer must be large enough beforehand.
TEST(BitStreamTest, UnboundedWriterCountsBitsAsNegativeBudget) {
    std::vector<uint8_t> buffer(80, 0);
    BitStreamWriter writer(buffer.data(), 0, 0, true);
    int written = 0;
    for (int bits = 1; bits <= 32; ++bits) {
        ASSERT_TRUE(writer.WriteUnsigned(0xFFFFFFFFu, bits));
        written += bits;
    }
    EXPECT_EQ(writer.bitsLeft_, -written);
    EXPECT_EQ(writer.current_, buffer.data() + written / 8);
    EXPECT_EQ(writer.bitOffset_, written % 8);
}

TEST(BitStreamTest, UnsignedFieldsRoundTrip) {
    std::mt19937 random(11);
    std::vector<uint8_t> buffer(600, 0);
    struct Field {
        uint32_t value;
        int bits;
    };
    std::vector<Field> fields;
    BitStreamWriter writer(buffer.data(), 0, 4080, false);
    for (;;) {
        const int bits = static_cast<int>(random() % 33);
        // Masks the value to its width, since the reader can only return the bits written. Width
        // 32 is handled apart because shifting a 32-bit one by 32 is undefined; width 0 gives mask
        // 0 and so value 0.
        const uint32_t value = bits == 32 ? static_cast<uint32_t>(random())
                                          : static_cast<uint32_t>(random()) & ((1u << bits) - 1u);
        if (!writer.CanMove(bits)) break;
        ASSERT_TRUE(writer.WriteUnsigned(value, bits));
        fields.push_back({value, bits});
    }
    // The reader's budget is the number of bits really written, so reading every field back must
    // bring it to exactly zero.
    BitStreamReader reader(buffer.data(), 0, 4080 - writer.bitsLeft_, false);
    for (const Field& field : fields) {
        uint32_t value = 0;
        ASSERT_TRUE(reader.ReadUnsigned(value, field.bits));
        EXPECT_EQ(value, field.value);
    }
    EXPECT_EQ(reader.bitsLeft_, 0);
}

}  // namespace
}  // namespace Vantorin
