#include <benchmark/benchmark.h>

#include <memory>

#include "FakeClock.h"
#include "core/NetworkMemory.h"
#include "network/AddCartMessage.h"
#include "network/MessageSerializer.h"
#include "network/Session.h"
#include "network/SessionPair.h"
#include "network/SimulatedNetwork.h"
#include "network/TestMessage.h"
#include "network/TestMessageNoAck.h"
#include "network/TestMessageNoAckSecond.h"

namespace Vantorin {
namespace {

// The arena and the registry, unless another benchmark of this program
// keeps them already.
struct Instances {
    Instances() {
        if (!NetworkMemory::Exists()) memory = std::make_unique<NetworkMemory>();
        if (!MessageSerializer::Exists()) {
            serializer = std::make_unique<MessageSerializer>();
            serializer->Initialize();
        }
    }
    std::unique_ptr<NetworkMemory> memory;
    std::unique_ptr<MessageSerializer> serializer;
};

// One send interval's worth of messages, about four fifths of a packet:
// eight reliable test messages and four cart additions, forty unreliable
// ones of two sizes. Returns how many the session refused.
int QueueMix(Session& session, int interval) {
    int refused = 0;
    auto queue = [&](NetworkMessageBase* message) {
        if (session.QueueMessage(message) != Session::Ok) ++refused;
    };
    for (int i = 0; i < 8; ++i) {
        TestMessage* message = new TestMessage();
        message->shortValue_ = static_cast<int16_t>(interval);
        message->intValue_ = i;
        queue(message);
    }
    for (int i = 0; i < 4; ++i) {
        AddCartMessage* message = new AddCartMessage();
        message->cartId_ = interval % 60000;
        queue(message);
    }
    for (int i = 0; i < 20; ++i) {
        TestMessageNoAck* message = new TestMessageNoAck();
        message->floatValue_ = static_cast<float>(interval);
        queue(message);
        queue(new TestMessageNoAckSecond());
    }
    return refused;
}

// Two sessions over the in-process network on simulated time: one sends the
// mix every send interval for ten simulated seconds, the other answers with
// its acknowledgements. Reports what arrives against the protocol's cap of
// 30 packets a second of 4080 bits.
void BM_SessionLoopback(benchmark::State& state) {
    const double loss = static_cast<double>(state.range(0)) / 100.0;
    Instances instances;
    constexpr double kSeconds = 10.0;
    constexpr double kInterval = 1.0 / 30.0;
    double delivered = 0.0;
    double payloadBits = 0.0;
    double wireBytes = 0.0;
    double simulated = 0.0;
    double refused = 0.0;
    for (auto _ : state) {
        FakeClock clock;
        SimulatedNetwork network(clock, 17);
        network.impairments_ = {loss, 0.0, 0.010, 0.030};
        SessionPair pair;
        pair.onReceived = [&](int, const NetworkMessageBase* message) {
            delivered += 1.0;
            payloadBits += message->GetBitSize();
        };
        const int intervals = static_cast<int>(kSeconds / kInterval + 0.5);
        for (int i = 0; i < intervals; ++i) {
            refused += QueueMix(pair.a, i);
            pair.Pump(clock, kInterval, nullptr, 1.0 / 240.0, 10);
        }
        wireBytes += pair.a.GetLink()->GetSocket()->GetWireBytesSent() +
                     pair.b.GetLink()->GetSocket()->GetWireBytesSent();
        simulated += kSeconds;
    }
    state.counters["messages_per_sim_s"] = delivered / simulated;
    state.counters["messages_per_cpu_s"] =
        benchmark::Counter(delivered, benchmark::Counter::kIsRate);
    state.counters["wire_bytes_per_payload_byte"] = wireBytes / (payloadBits / 8.0);
    state.counters["goodput_of_cap"] = payloadBits / simulated / (30.0 * Session::kPayloadBits);
    // Messages the sending session would not queue (a backlog past its bound).
    state.counters["refused_per_sim_s"] = refused / simulated;
}
BENCHMARK(BM_SessionLoopback)
    ->Arg(0)
    ->Arg(10)
    ->ArgName("loss_percent")
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace Vantorin
