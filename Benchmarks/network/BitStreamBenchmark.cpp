#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "network/BitStream.h"

namespace Vantorin {
namespace {

constexpr int kPacketBits = 4080;

// Packs runs of n bits one after another into a packet-sized buffer, each
// taken from a source position that drifts against the destination, so both
// sides are unaligned in every combination; the packet is cleared and refilled
// when full.
void BM_CopyBits(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::vector<uint8_t> source(kPacketBits / 8 + 16);
    std::mt19937 random(1);
    for (uint8_t& byte : source) byte = static_cast<uint8_t>(random());
    std::vector<uint8_t> packet(kPacketBits / 8 + 16, 0);
    int sourceBit = 3;
    int destinationBit = 5;
    int64_t bits = 0;
    for (auto _ : state) {
        if (destinationBit + count > kPacketBits) {
            std::memset(packet.data(), 0, packet.size());
            destinationBit = count == kPacketBits ? (destinationBit + 1) % 8 : 5;
        }
        if (sourceBit + count > kPacketBits) sourceBit = (sourceBit + 3) % 8;
        CopyBits(source.data() + sourceBit / 8, sourceBit % 8, packet.data() + destinationBit / 8,
                 destinationBit % 8, count);
        sourceBit += count + 3;
        destinationBit += count;
        bits += count;
        benchmark::ClobberMemory();
    }
    state.counters["bits/s"] =
        benchmark::Counter(static_cast<double>(bits), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CopyBits)
    ->Arg(1)
    ->Arg(3)
    ->Arg(7)
    ->Arg(8)
    ->Arg(13)
    ->Arg(16)
    ->Arg(17)
    ->Arg(32)
    ->Arg(kPacketBits);

}  // namespace
}  // namespace Vantorin
