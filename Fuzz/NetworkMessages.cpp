// Feeds arbitrary bytes to the message decoder, as a session's packet reader
// would: messages one after another until the bits run out or one is refused.
// Every message read must write back to exactly the bits it was read from.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/Assert.h"
#include "core/NetworkMemory.h"
#include "network/BitStream.h"
#include "network/MessageSerializer.h"
#include "network/NetworkMessageBase.h"

using namespace Vantorin;

namespace {

struct Setup {
    Setup() {
        // Any assertion report is a finding.
        SetAssertPolicy(AssertPolicy::Abort);
        serializer.Initialize();
    }
    NetworkMemory memory;
    MessageSerializer serializer;
};

bool SameBits(const uint8_t* a, int aOffset, const uint8_t* b, int bOffset, int count) {
    for (int i = 0; i < count; ++i) {
        const int x = aOffset + i, y = bOffset + i;
        if (((a[x / 8] >> (7 - x % 8)) & 1) != ((b[y / 8] >> (7 - y % 8)) & 1)) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    if (size == 0) return 0;
    // The first byte picks where the stream starts and how much budget it
    // has, so offsets and budgets that end inside a byte are covered too.
    const int offset = data[0] & 7;
    const int trim = (data[0] >> 3) & 7;
    ++data;
    --size;
    if (size > 4096) size = 4096;
    const int bits = static_cast<int>(size) * 8 - offset - trim;
    if (bits < 0) return 0;

    const int live = setup.memory.GetLiveCount();
    BitStreamReader reader(const_cast<uint8_t*>(data), offset, bits, false);
    std::vector<uint8_t> copy(size + 1, 0);
    while (reader.bitsLeft_ > 0) {
        const BitStreamReader before = reader;
        NetworkMessageBase* message = setup.serializer.ReadMessage(reader);
        if (message == nullptr) {
            if (reader.current_ != before.current_ || reader.bitOffset_ != before.bitOffset_ ||
                reader.bitsLeft_ != before.bitsLeft_)
                std::abort();
            break;
        }
        const int used = before.bitsLeft_ - reader.bitsLeft_;
        std::fill(copy.begin(), copy.end(), 0);
        BitStreamWriter writer(copy.data(), 0, used, false);
        if (!setup.serializer.WriteMessage(message, writer) || writer.bitsLeft_ != 0) std::abort();
        if (!SameBits(before.current_, before.bitOffset_, copy.data(), 0, used)) std::abort();
        setup.serializer.Delete(message);
    }
    if (setup.memory.GetLiveCount() != live) std::abort();
    return 0;
}
