#include "network/BitStream.h"

#include <cstring>

#include "core/Assert.h"

namespace Vantorin {

namespace {

uint64_t LoadBigEndian64(const uint8_t* bytes) {
    uint64_t value;
    std::memcpy(&value, bytes, sizeof(value));
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    value = __builtin_bswap64(value);
#endif
    return value;
}

void StoreBigEndian64(uint8_t* bytes, uint64_t value) {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    value = __builtin_bswap64(value);
#endif
    std::memcpy(bytes, &value, sizeof(value));
}

}  // namespace

void CopyBitsInByte(const uint8_t* source, int sourceBitOffset, uint8_t* destination,
                    int destinationBitOffset, int count) {
    const int s = sourceBitOffset;
    const int d = destinationBitOffset;
    VANTORIN_ASSERT(AssertError, s < 0 || s > 7 || d < 0 || d > 7 || count < 0 || d + count > 8,
                    "Bit copy within one byte out of range (%d, %d, %d).", s, d, count);
    if (count <= 0) return;
    unsigned window;
    if (s < d) {
        window = source[0] >> (d - s);
    } else if (s > d) {
        window = static_cast<unsigned>(source[0]) << (s - d);
        // The run reaches into the next source byte only when it passes the
        // first one's last bit; that byte may lie beyond the buffer otherwise.
        if (s + count > 8) window |= source[1] >> (8 - (s - d));
    } else {
        window = source[0];
    }
    const unsigned mask = (0xFFu >> d) & (0xFFu << (8 - d - count));
    destination[0] = static_cast<uint8_t>(destination[0] | (window & mask));
}

void CopyBits(const uint8_t* source, int sourceBitOffset, uint8_t* destination,
              int destinationBitOffset, int count) {
    VANTORIN_ASSERT(AssertError,
                    sourceBitOffset < 0 || sourceBitOffset > 7 || destinationBitOffset < 0 ||
                        destinationBitOffset > 7 || count < 0,
                    "Bit copy out of range (%d, %d, %d).", sourceBitOffset, destinationBitOffset,
                    count);
    if (count <= 0) return;
    if (count <= BitStreamDetail::kWordRun) {
        BitStreamDetail::ScatterBits(destination, destinationBitOffset,
                                     BitStreamDetail::GatherBits(source, sourceBitOffset, count),
                                     count);
        return;
    }
    int s = sourceBitOffset;
    int d = destinationBitOffset;

    // Head: complete the first destination byte.
    if (d != 0 && d + count > 8) {
        const int head = 8 - d;
        CopyBitsInByte(source, s, destination, d, head);
        s += head;
        source += s >> 3;
        s &= 7;
        ++destination;
        d = 0;
        count -= head;
    }

    // Body: whole destination bytes, eight at a time while the run is long.
    if (d == 0) {
        if (s == 0) {
            for (; count >= 64; count -= 64, source += 8, destination += 8)
                StoreBigEndian64(destination,
                                 LoadBigEndian64(destination) | LoadBigEndian64(source));
            for (; count >= 8; count -= 8) *destination++ |= *source++;
        } else {
            // Sixty-four destination bits need the source bits s..s+63, which
            // end inside the ninth source byte: all of them belong to the run.
            for (; count >= 64; count -= 64, source += 8, destination += 8) {
                const uint64_t bits =
                    (LoadBigEndian64(source) << s) | (static_cast<uint64_t>(source[8]) >> (8 - s));
                StoreBigEndian64(destination, LoadBigEndian64(destination) | bits);
            }
            for (; count >= 8; count -= 8, ++source)
                *destination++ |= static_cast<uint8_t>((source[0] << s) | (source[1] >> (8 - s)));
        }
    }

    // Tail: what is left of the last byte.
    CopyBitsInByte(source, s, destination, d, count);
}

void ClearBits(uint8_t* buffer, int bitOffset, int count) {
    VANTORIN_ASSERT(AssertError, bitOffset < 0 || bitOffset > 7 || count < 0,
                    "Bit clear out of range (%d, %d).", bitOffset, count);
    if (count <= 0) return;
    const int end = bitOffset + count;
    if (end <= 8) {
        const unsigned cleared = (0xFFu >> bitOffset) & (0xFFu << (8 - end));
        buffer[0] = static_cast<uint8_t>(buffer[0] & ~cleared);
        return;
    }
    buffer[0] = static_cast<uint8_t>(buffer[0] & (0xFFu << (8 - bitOffset)));
    const int whole = (end - 8) / 8;
    std::memset(buffer + 1, 0, static_cast<size_t>(whole));
    // A range that ends on a byte boundary has no partial last byte: the byte
    // after it is not part of the range and may lie beyond the buffer.
    const int rest = (end - 8) % 8;
    if (rest != 0) buffer[1 + whole] = static_cast<uint8_t>(buffer[1 + whole] & (0xFFu >> rest));
}

int BitWidth(uint64_t count) {
    int bits = 0;
    while (bits < 64 && (uint64_t{1} << bits) < count) ++bits;
    return bits;
}

void BitStreamWriter::ReportRefusal(int count) const {
    VANTORIN_ASSERT(AssertError, true, "Bit stream write of %d bits refused, %d left.", count,
                    bitsLeft_);
    (void)count;
}

bool BitStreamWriter::WriteBits(const void* source, int sourceBitOffset, int count) {
    if (!CanMove(count)) {
        ReportRefusal(count);
        return false;
    }
    CopyBits(static_cast<const uint8_t*>(source), sourceBitOffset, current_, bitOffset_, count);
    Advance(count);
    return true;
}

bool BitStreamReader::ReadBits(void* destination, int destinationBitOffset, int count) {
    // Running out of budget here means a short or malformed packet: outside
    // input, so the caller decides what to report.
    if (!CanMove(count)) return false;
    CopyBits(current_, bitOffset_, static_cast<uint8_t*>(destination), destinationBitOffset, count);
    Advance(count);
    return true;
}

}  // namespace Vantorin
