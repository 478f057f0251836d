/*
 * Runs ClearBits, CopyBits and CopyBitsInByte over four-byte buffers, with fixed cases and random
 * runs, and checks that a byte's width is a power of two. The two tests send their comparisons
 * through Check, which reports in development builds and hands the result back, so a test runs to
 * its end and returns false if one comparison failed. Words are stored big-endian, so the run that
 * starts at offset 0 begins at the word's top bit, as in the streams.
 */
#include "network/BitStreamSelfTest.h"

#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <random>

#include "core/Assert.h"
#include "network/BitStream.h"

namespace Vantorin {

namespace {

uint32_t ClockSeed() {
    return static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch().count());
}

// A failed self-check is a programming error of the bit routines.
bool Check(bool passed, int line, const char* what) {
#if VANTORIN_DEVELOPMENT
    if (!passed &&
        AssertReport(line, AssertError, what, __FILE__, "Bit routine self-check failed."))
        BreakIntoDebugger();
#else
    (void)line;
    (void)what;
#endif
    return passed;
}

// Check stands before `&& ok` so that it still runs, and reports, after an earlier failure. The
// caller needs a local `ok` that starts as true.
#define SELF_CHECK(condition) ok = Check((condition), __LINE__, #condition) && ok

uint32_t LoadBigEndian32(const uint8_t* bytes) {
    return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) |
           bytes[3];
}

void StoreBigEndian32(uint8_t* bytes, uint32_t value) {
    bytes[0] = static_cast<uint8_t>(value >> 24);
    bytes[1] = static_cast<uint8_t>(value >> 16);
    bytes[2] = static_cast<uint8_t>(value >> 8);
    bytes[3] = static_cast<uint8_t>(value);
}

// Bits first..first+count-1 of a big-endian word, everything else zero.
uint32_t KeepBits(uint32_t word, int first, int count) {
    // With count 0 and first 0 the shift below would be by 32, which is undefined for a 32-bit
    // word.
    if (count == 0) return 0;
    const uint32_t ones = count >= 32 ? ~0u : ((1u << count) - 1u);
    // first + count must not exceed 32. For first 3 and count 5 the mask is 0x1F << 24, or
    // 0x1F000000.
    return word & (ones << (32 - first - count));
}

}  // namespace

bool CheckByteWidth(int bitsPerByte) {
    const double width = log<2>(bitsPerByte);
    // A power of two has a whole logarithm: 8 gives 3 and passes, 12 gives about 3.58 and fails.
    const bool passed = width == std::floor(width);
#if VANTORIN_DEVELOPMENT
    if (!passed &&
        AssertReport(__LINE__, AssertError, "log<2>(8) != floor(log<2>(8))", __FILE__,
                     "CHAR_BIT is not the result of 2 to a power n, some optimizations are not "
                     "compatible such as (x &= (CHAR_BIT - 1)), etc.."))
        BreakIntoDebugger();
#endif
    return passed;
}

void CheckByteWidth() {
    CheckByteWidth(CHAR_BIT);
}

bool TestClearBits(uint32_t seed) {
    // A nonzero seed repeats the same sequence of words and runs; 0 takes the clock.
    std::mt19937 random(seed ? seed : ClockSeed());
    bool ok = true;

    uint8_t word[4];
    StoreBigEndian32(word, static_cast<uint32_t>(random()));
    uint8_t copy[4];
    std::memcpy(copy, word, sizeof(word));
    // An empty range must change nothing, whatever offset it starts at.
    ClearBits(copy, static_cast<int>(random() % 8), 0);
    SELF_CHECK(std::memcmp(copy, word, sizeof(word)) == 0);

    struct Case {
        int offset, count;
        uint8_t expected[4];
    };
    // Bits outside the range must stay set. For {7, 10} the range ends at bit 17: byte 0 keeps its
    // top seven bits (0xFE), byte 1 is cleared whole, and byte 2 loses only its top bit (0x7F).
    const Case cases[] = {
        {0, 32, {0x00, 0x00, 0x00, 0x00}}, {0, 8, {0x00, 0xFF, 0xFF, 0xFF}},
        {4, 4, {0xF0, 0xFF, 0xFF, 0xFF}},  {0, 4, {0x0F, 0xFF, 0xFF, 0xFF}},
        {0, 12, {0x00, 0x0F, 0xFF, 0xFF}}, {4, 8, {0xF0, 0x0F, 0xFF, 0xFF}},
        {4, 24, {0xF0, 0x00, 0x00, 0x0F}}, {2, 5, {0xC1, 0xFF, 0xFF, 0xFF}},
        {5, 8, {0xF8, 0x07, 0xFF, 0xFF}},  {7, 10, {0xFE, 0x00, 0x7F, 0xFF}},
    };
    for (const Case& c : cases) {
        uint8_t bytes[4] = {0xFF, 0xFF, 0xFF, 0xFF};
        ClearBits(bytes, c.offset, c.count);
        SELF_CHECK(std::memcmp(bytes, c.expected, sizeof(bytes)) == 0);
    }
    return ok;
}

bool TestCopyBits(uint32_t seed) {
    std::mt19937 random(seed ? seed : ClockSeed());
    bool ok = true;

    // Rebuild a word around its middle: low half of byte 0 and high half of
    // byte 3 by the single-byte copy, the middle bytes whole.
    {
        uint8_t word[4];
        StoreBigEndian32(word, static_cast<uint32_t>(random()));
        uint8_t rebuilt[4] = {static_cast<uint8_t>(word[0] & 0xF0), 0, 0,
                              static_cast<uint8_t>(word[3] & 0x0F)};
        CopyBitsInByte(word, 4, rebuilt, 4, 4);
        rebuilt[1] |= word[1];
        rebuilt[2] |= word[2];
        CopyBitsInByte(word + 3, 0, rebuilt + 3, 0, 4);
        SELF_CHECK(std::memcmp(rebuilt, word, sizeof(word)) == 0);
    }

    // An offset of at most 7 and a count of at most 24 end by bit 31, so each run stays inside the
    // four bytes.
    for (int pass = 0; pass < 257 * 255; ++pass) {
        const uint32_t w = static_cast<uint32_t>(random());
        uint8_t original[4];
        StoreBigEndian32(original, w);

        const int offset = static_cast<int>(random() % 8);
        const int count = static_cast<int>(random() % 25);
        uint8_t copy[4];
        std::memcpy(copy, original, sizeof(copy));
        // The copy only ORs, so the run has to be cleared first; otherwise the comparison would
        // hold even if nothing were copied.
        ClearBits(copy, offset, count);
        CopyBits(original, offset, copy, offset, count);
        SELF_CHECK(std::memcmp(copy, original, sizeof(copy)) == 0);

        const int sourceOffset = static_cast<int>(random() % 8);
        const uint32_t reduced = KeepBits(w, sourceOffset, count);
        uint8_t source[4];
        StoreBigEndian32(source, reduced);
        uint8_t destination[4] = {0, 0, 0, 0};
        CopyBits(source, sourceOffset, destination, offset, count);
        const uint32_t moved = LoadBigEndian32(destination);
        // Undoes the move between offsets. A run taken from offset 2 and placed at 6 sits four
        // bits lower, so shifting left by 4 brings it back.
        const uint32_t back = offset >= sourceOffset ? moved << (offset - sourceOffset)
                                                     : moved >> (sourceOffset - offset);
        SELF_CHECK(back == reduced);
    }
    return ok;
}

}  // namespace Vantorin
