/*
 * Measures how many bits per second the serializer encodes and decodes on one packet filled with
 * mixed messages. The packet is built once, on first use: messages are generated until the next
 * would pass the bit limit, then encoded into a stored buffer. One benchmark encodes the kept
 * message objects again into a local buffer, while the other decodes the stored bytes and frees
 * each message it gets. Both count the same bit total per iteration, so their rates can be
 * compared directly.
 */
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "core/NetworkMemory.h"
#include "network/AddCartMessage.h"
#include "network/AssignNetworkId.h"
#include "network/BitStream.h"
#include "network/MessageSerializer.h"
#include "network/PlaceResourceMessage.h"
#include "network/ReleaseResourceMessage.h"
#include "network/SelectCartMessage.h"
#include "network/SelectCometMessage.h"
#include "network/SelectResourceMessage.h"
#include "network/UpdateTrainMessage.h"

namespace Vantorin {
namespace {

// A multiple of 8, so the buffers sized by dividing it are exactly 510 bytes with no bits lost.
constexpr int kPacketBits = 4080;

// A packet's worth of the game's messages: the seven game actions and id
// assignments in turn, with random ids and values, until the next one would
// not fit.
struct Packet {
    Packet() {
        // Comes before the loop, which asks the serializer for its type width to size each
        // message.
        serializer.Initialize();
        // The fixed seed gives the same sequence of raw numbers on each run, so results from
        // different runs measure the same kind of load.
        std::mt19937 random(5);
        auto id = [&] { return static_cast<int>(random() % 65536); };
        // Gives 0 to 99.99 in steps of 0.01; a draw of 1234 becomes 12.34.
        auto real = [&] { return static_cast<float>(random() % 10000) / 100.0f; };
        int bits = 0;
        for (int i = 0;; ++i) {
            std::unique_ptr<NetworkMessageBase> message;
            switch (i % 8) {
                case 0: {
                    auto m = std::make_unique<SelectResourceMessage>();
                    m->resourceId_ = id();
                    m->selectorId_ = id();
                    message = std::move(m);
                    break;
                }
                case 1: {
                    auto m = std::make_unique<ReleaseResourceMessage>();
                    m->resourceId_ = id();
                    message = std::move(m);
                    break;
                }
                case 2: {
                    auto m = std::make_unique<PlaceResourceMessage>();
                    m->resourceId_ = id();
                    m->planetId_ = id();
                    m->angle_ = real();
                    message = std::move(m);
                    break;
                }
                case 3: {
                    auto m = std::make_unique<SelectCometMessage>();
                    m->cometId_ = id();
                    message = std::move(m);
                    break;
                }
                case 4: {
                    auto m = std::make_unique<SelectCartMessage>();
                    m->cartId_ = id();
                    m->selectorId_ = id();
                    message = std::move(m);
                    break;
                }
                case 5: {
                    auto m = std::make_unique<AddCartMessage>();
                    m->cartId_ = id();
                    m->trainId_ = id();
                    message = std::move(m);
                    break;
                }
                case 6: {
                    auto m = std::make_unique<UpdateTrainMessage>();
                    m->trainId_ = id();
                    m->planetId_ = id();
                    m->progress_ = real();
                    message = std::move(m);
                    break;
                }
                default: {
                    auto m = std::make_unique<AssignNetworkId>();
                    m->networkId_ = id();
                    m->seed_ = static_cast<uint32_t>(random());
                    m->fileNameHash_ = id();
                    m->position_ = Vector3(real(), real(), 0.0f);
                    message = std::move(m);
                    break;
                }
            }
            // A message takes its type index plus its members on the wire, so both count towards
            // the limit.
            const int size = serializer.GetTypeBits() + message->GetBitSize();
            // Leaves the for loop, as the switch has already ended, and the message that did not
            // fit is dropped. At 4000 bits used, a size of 80 still fits exactly, while 81 ends
            // the packet.
            if (bits + size > kPacketBits) break;
            bits += size;
            messages.push_back(std::move(message));
        }
        totalBits = bits;
        // Needs the finished message list; the result is what the decoding benchmark reads.
        Write(encoded);
    }

    // Starts a new writer at bit 0 on each call and keeps the list's order, so repeated calls lay
    // the messages out alike.
    void Write(uint8_t* buffer) const {
        BitStreamWriter writer(buffer, 0, kPacketBits, false);
        for (const auto& message : messages) serializer.WriteMessage(message.get(), writer);
    }

    // Declared first, so it is constructed before the serializer and the messages and destroyed
    // after them.
    NetworkMemory memory;
    MessageSerializer serializer;
    std::vector<std::unique_ptr<NetworkMessageBase>> messages;
    int totalBits = 0;
    uint8_t encoded[kPacketBits / 8] = {};
};

// Both benchmarks call this ahead of their timed loops, which keeps the building of the packet out
// of the measurements.
Packet& GetPacket() {
    static Packet packet;
    return packet;
}

void BM_SerializeMessages(benchmark::State& state) {
    Packet& packet = GetPacket();
    uint8_t buffer[kPacketBits / 8];
    int64_t bits = 0;
    for (auto _ : state) {
        // Each pass starts from zeroed bytes, as the stored encoding did; the clearing is part of
        // the timed work.
        std::memset(buffer, 0, sizeof(buffer));
        packet.Write(buffer);
        benchmark::DoNotOptimize(buffer);
        bits += packet.totalBits;
    }
    state.counters["bits/s"] =
        benchmark::Counter(static_cast<double>(bits), benchmark::Counter::kIsRate);
    state.counters["messages"] = static_cast<double>(packet.messages.size());
}
BENCHMARK(BM_SerializeMessages);

void BM_DeserializeMessages(benchmark::State& state) {
    Packet& packet = GetPacket();
    int64_t bits = 0;
    for (auto _ : state) {
        // Bounded by the bits written, not the buffer size: with 4000 bits used, the 80 left over
        // are not taken for another message.
        BitStreamReader reader(packet.encoded, 0, packet.totalBits, false);
        while (reader.bitsLeft_ > 0) {
            NetworkMessageBase* message = packet.serializer.ReadMessage(reader);
            if (message == nullptr) {
                state.SkipWithError("packet did not decode");
                break;
            }
            benchmark::DoNotOptimize(message);
            // Returns each message before the next is read, so decoded messages do not pile up
            // over the iterations; this cost is timed too.
            packet.serializer.Delete(message);
        }
        bits += packet.totalBits;
    }
    state.counters["bits/s"] =
        benchmark::Counter(static_cast<double>(bits), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DeserializeMessages);

}  // namespace
}  // namespace Vantorin
