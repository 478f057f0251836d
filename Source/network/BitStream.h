#pragma once

#include <cmath>
#include <cstdint>

namespace Vantorin {

// Bit positions are (byte pointer, bit offset 0..7); offset 0 is the most
// significant bit (0x80). A run of bits fills a byte from the top down and
// continues at the top of the next byte, so a whole buffer reads as one
// big-endian bit string: stream bit k is bit (7 - k % 8) of byte k / 8.

// ORs `count` bits from (source, sourceBitOffset) into
// (destination, destinationBitOffset). No other destination bit changes, and
// no byte outside the two runs is read or written.
void CopyBits(const uint8_t* source, int sourceBitOffset, uint8_t* destination,
              int destinationBitOffset, int count);

// The single-byte case of CopyBits: destinationBitOffset + count <= 8. The
// second source byte is read only when the bits run into it.
void CopyBitsInByte(const uint8_t* source, int sourceBitOffset, uint8_t* destination,
                    int destinationBitOffset, int count);

// Zeroes `count` bits starting at (buffer, bitOffset); touches no byte outside
// the range.
void ClearBits(uint8_t* buffer, int bitOffset, int count);

namespace BitStreamDetail {

// Runs of 1 to 57 bits fit one 64-bit word wherever they start in a byte.
// These move such a run through a word, touching exactly the bytes the run
// covers. Byte by byte on purpose: with run lengths and offsets that cannot be
// predicted, this beat both a switch on the byte count and wider overlapping
// stores, which stall the next run's read of the shared byte.
constexpr int kWordRun = 57;

inline uint64_t GatherBits(const uint8_t* source, int bitOffset, int count) {
    const int bytes = (bitOffset + count + 7) >> 3;
    uint64_t word = 0;
    for (int i = 0; i < bytes; ++i) word = (word << 8) | source[i];
    word >>= bytes * 8 - bitOffset - count;
    return word & (~uint64_t{0} >> (64 - count));
}

inline void ScatterBits(uint8_t* destination, int bitOffset, uint64_t value, int count) {
    const int bytes = (bitOffset + count + 7) >> 3;
    value <<= bytes * 8 - bitOffset - count;
    for (int i = bytes - 1; i >= 0; --i, value >>= 8)
        destination[i] = static_cast<uint8_t>(destination[i] | value);
}

}  // namespace BitStreamDetail

// Base-b logarithm; bit widths are ceil(log<2>(n)). Exact for powers of two.
template <int Base>
inline double log(double value) {
    if constexpr (Base == 2)
        return std::log2(value);
    else
        return std::log(value) / std::log(static_cast<double>(Base));
}

// The smallest b with 2^b >= count: the bits that hold `count` different
// values (256 -> 8, 13 -> 4, 1 -> 0). The integer form of ceil(log<2>(count)).
int BitWidth(uint64_t count);

// The four fields an owner sets directly to point a stream at its buffer.
// Every operation subtracts what it moved from bitsLeft_, also when
// unbounded_, so an unbounded stream counts its bits as a negative budget.
class BaseBitStream {
public:
    BaseBitStream() = default;
    BaseBitStream(uint8_t* current, int bitOffset, int bitsLeft, bool unbounded)
        : current_(current), bitOffset_(bitOffset), unbounded_(unbounded), bitsLeft_(bitsLeft) {}
    virtual ~BaseBitStream() = default;

    // Whether `count` more bits fit in the budget.
    bool CanMove(int count) const { return count >= 0 && (unbounded_ || count <= bitsLeft_); }
    // Bits moved since a position: the budget spent, whatever the direction.
    int BitsSince(const BaseBitStream& earlier) const { return earlier.bitsLeft_ - bitsLeft_; }

    uint8_t* current_ = nullptr;
    int bitOffset_ = 0;
    bool unbounded_ = false;
    int bitsLeft_ = 0;

protected:
    void Advance(int count) {
        bitOffset_ += count;
        current_ += bitOffset_ >> 3;
        bitOffset_ &= 7;
        bitsLeft_ -= count;
    }
};

// Appends bits to a buffer that is zero from the writer's position on (a
// writer only ORs bits in).
class BitStreamWriter : public BaseBitStream {
public:
    using BaseBitStream::BaseBitStream;

    // Appends `count` bits from (source, sourceBitOffset). A write that does
    // not fit the budget is refused: nothing is written, the stream is
    // unchanged and the result is false.
    bool WriteBits(const void* source, int sourceBitOffset, int count);
    // The low `bits` bits of `value` (bits 0..32), most significant first.
    bool WriteUnsigned(uint32_t value, int bits) {
        if (bits > 32 || !CanMove(bits)) {
            ReportRefusal(bits);
            return false;
        }
        if (bits == 0) return true;
        BitStreamDetail::ScatterBits(current_, bitOffset_, value & (~uint64_t{0} >> (64 - bits)),
                                     bits);
        Advance(bits);
        return true;
    }

private:
    // A refused write is a programming error: the owner checks the budget.
    void ReportRefusal(int count) const;
};

// Reads bits from a buffer into destinations whose bits are zero.
class BitStreamReader : public BaseBitStream {
public:
    using BaseBitStream::BaseBitStream;

    // ORs the next `count` bits into (destination, destinationBitOffset). A
    // read beyond the budget is refused: nothing is read, the stream is
    // unchanged and the result is false.
    bool ReadBits(void* destination, int destinationBitOffset, int count);
    // `bits` bits (0..32), most significant first; `value` is left untouched
    // when the read is refused.
    bool ReadUnsigned(uint32_t& value, int bits) {
        // Running out of budget means a short or malformed packet: outside
        // input, so the caller decides what to report.
        if (bits > 32 || !CanMove(bits)) return false;
        value =
            bits == 0
                ? 0
                : static_cast<uint32_t>(BitStreamDetail::GatherBits(current_, bitOffset_, bits));
        Advance(bits);
        return true;
    }
};

}  // namespace Vantorin
