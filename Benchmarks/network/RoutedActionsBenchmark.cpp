#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "network/AddCartMessage.h"
#include "network/HostilePeer.h"
#include "network/LoopbackMatch.h"
#include "network/MessageRouter.h"
#include "network/PlaceResourceMessage.h"
#include "network/ReleaseResourceMessage.h"
#include "network/SelectCartMessage.h"
#include "network/SelectCometMessage.h"
#include "network/SelectResourceMessage.h"
#include "network/UpdateTrainMessage.h"
#include "world/BaseResource.h"
#include "world/Comet.h"

namespace Vantorin {
namespace {

using Clock = std::chrono::steady_clock;

double ProcessCpuSeconds() {
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Seconds the process's threads have spent ready to run but waiting for a
// processor (the kernel's scheduler statistics; 0 where none are kept).
double RunQueueWaitSeconds() {
    double total = 0.0;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::ifstream file(task.path() / "schedstat");
        unsigned long long running = 0, waiting = 0;
        if (file >> running >> waiting) total += static_cast<double>(waiting) / 1e9;
    }
    return total;
}

// Stands in for the game classes an action's object must carry where they
// do not exist yet (carts, trains); the resources' kinds check for the real
// marker, BaseResource, and the comet's for the real Comet.
class StandIn : public Component {
public:
    void Serialize(Stream&) override {}
    void Deserialize(Stream&) override {}
    void Initialize() override {}
    void HandleMessage(Message*) override {}
};

// One kind of game action as the benchmark sends it.
struct ActionKind {
    const char* name;
    NetworkMessageBase* (*make)(Network& network, int sequence);
};

// An action of type T whose ids run through the eight objects with the
// sequence number; a kind with a float member carries the number there too.
template <class T, int T::*First, int T::*Second = nullptr, float T::*Number = nullptr>
NetworkMessageBase* Make(Network& network, int sequence) {
    T* message = network.CreateMessage<T>();
    message->*First = 1 + sequence % 8;
    if constexpr (Second != nullptr) message->*Second = 1 + (sequence / 8) % 8;
    if constexpr (Number != nullptr) message->*Number = static_cast<float>(sequence);
    return message;
}

const ActionKind kKinds[] = {
    {"SelectResource", Make<SelectResourceMessage, &SelectResourceMessage::resourceId_,
                            &SelectResourceMessage::selectorId_>},
    {"ReleaseResource", Make<ReleaseResourceMessage, &ReleaseResourceMessage::resourceId_>},
    {"PlaceResource", Make<PlaceResourceMessage, &PlaceResourceMessage::resourceId_,
                           &PlaceResourceMessage::planetId_, &PlaceResourceMessage::angle_>},
    {"SelectComet", Make<SelectCometMessage, &SelectCometMessage::cometId_>},
    {"SelectCart",
     Make<SelectCartMessage, &SelectCartMessage::cartId_, &SelectCartMessage::selectorId_>},
    {"AddCart", Make<AddCartMessage, &AddCartMessage::cartId_, &AddCartMessage::trainId_>},
    {"UpdateTrain", Make<UpdateTrainMessage, &UpdateTrainMessage::trainId_,
                         &UpdateTrainMessage::planetId_, &UpdateTrainMessage::progress_>},
};

// A server (the Network in its server role, eight objects with ids 1..8
// carrying every component an action may ask for) and one client network
// thread over loopback; the benchmark thread plays both main threads. The
// client sends one kind of action; the server applies each through the
// router's hook for that kind.
struct Match : LoopbackFixture {
    const ActionKind& kind;
    int type = 0;
    // Wire bits of one action: the session's type index and the members.
    int bits = 0;
    std::unique_ptr<Network> server;
    std::unique_ptr<MessageRouter> router;
    ThreadClient client;
    std::vector<Clock::time_point> routedAt;
    // Route-to-applied seconds by sequence number; negative until applied.
    std::vector<double> latencies;
    int applied = 0;

    explicit Match(const ActionKind& kind) : kind(kind) {
        factory_.AddCreator<StandIn>("StandIn");
        factory_.AddCreator<BaseResource>();
        factory_.AddCreator<Comet>();
        Write("Components/StandIns/Crate.kvd", "");
        Write("Components/BaseResources/Crate.kvd", "");
        Write("Components/Comets/Crate.kvd", "");
        Write("Objects/Stand.kvd",
              "Transform Crate.kvd\r\nNetworkIdComponent Crate.kvd\r\nStandIn Crate.kvd\r\n"
              "BaseResource Crate.kvd\r\nComet Crate.kvd\r\n");
        NetworkOptions options;
        options.server = true;
        server = std::make_unique<Network>(options);
        router = std::make_unique<MessageRouter>();
        PlaceCrates(8, "Objects/Stand.kvd");
        NetworkMessageBase* probe = kind.make(*server, 0);
        type = probe->type_;
        bits = discovery_.GetSerializer().GetTypeBits() + probe->GetBitSize();
        Network::FreeMessage(probe);
        // Reliable kinds are applied in the order they were routed (one
        // session, one kind): the n-th applied is the n-th routed. The
        // unreliable UpdateTrain may expire on the way, so it carries its
        // number in its progress.
        const bool resource = type == MessageType::SelectResource ||
                              type == MessageType::ReleaseResource ||
                              type == MessageType::PlaceResource;
        const char* required = resource                           ? BaseResource::kTypeName
                               : type == MessageType::SelectComet ? Comet::kTypeName
                                                                  : "StandIn";
        MessageRouter::SetAction(
            type,
            {required, [this](NetworkMessageBase& message, GameObject&, GameObject*) {
                 int sequence = applied++;
                 if (message.type_ == MessageType::UpdateTrain)
                     sequence =
                         static_cast<int>(static_cast<UpdateTrainMessage&>(message).progress_);
                 if (sequence >= 0 && sequence < static_cast<int>(routedAt.size()))
                     latencies[static_cast<size_t>(sequence)] =
                         std::chrono::duration<double>(Clock::now() - routedAt[sequence]).count();
             }});
        client.Start();
        RunUntil(
            *server, {&client}, [this] { return client.connected; }, 20.0);
    }
    ~Match() {
        client.Stop();
        server->Update();
        MessageRouter::SetAction(type, {});
        router.reset();
        server.reset();
    }
    void Pump() {
        server->Update();
        client.Pump();
    }
    void Route() {
        const int sequence = static_cast<int>(routedAt.size());
        NetworkMessageBase* message = kind.make(*server, sequence);
        routedAt.push_back(Clock::now());
        latencies.push_back(-1.0);
        client.queues.send.push(NetworkMessageBundleConst{message, -1});
        client.queues.Ring();
    }
    // Routes at `rate` per second for `seconds` and returns how many were
    // applied from `countFrom` seconds on, then lets the rest arrive (at
    // most `settle` seconds). `each` is called every pass with the seconds
    // gone.
    int Run(double rate, double seconds, double countFrom, double settle,
            const std::function<void(double)>& each = nullptr) {
        const auto start = Clock::now();
        const int routedBefore = static_cast<int>(routedAt.size());
        int appliedAtCountStart = -1;
        for (;;) {
            const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
            if (elapsed >= seconds) break;
            if (each) each(elapsed);
            if (appliedAtCountStart < 0 && elapsed >= countFrom) appliedAtCountStart = applied;
            while (static_cast<int>(routedAt.size()) - routedBefore <
                   static_cast<int>(elapsed * rate))
                Route();
            Pump();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        const int counted = applied - std::max(appliedAtCountStart, 0);
        const auto end = Clock::now() + std::chrono::duration<double>(settle);
        while (applied < static_cast<int>(routedAt.size()) && Clock::now() < end) {
            Pump();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return counted;
    }
    // The median route-to-applied seconds of the actions routed from `first` on.
    double MedianLatency(size_t first) const {
        std::vector<double> taken;
        for (size_t i = first; i < latencies.size(); ++i)
            if (latencies[i] >= 0.0) taken.push_back(latencies[i]);
        if (taken.empty()) return 0.0;
        std::sort(taken.begin(), taken.end());
        return taken[taken.size() / 2];
    }
};

// For one kind of action: applied actions per second while the client sends
// at the cap 30 x floor(4080 / the kind's bits) (goal: at least 80% of it),
// counted after a quarter second of warming up; and route-to-applied
// latency at a tenth of the cap, in send intervals of 1/30 s (goal: p50 at
// most 2, p99 at most 4). Once a packet's queues have run dry its packer
// rests until the packet is sent, so an action routed after that goes out
// with the next packet: route-to-applied is 1 to 2 intervals plus up to half
// an interval for the server's next receiving tick. run_queue_wait_ms is how
// long the benchmark's threads, ready to run, waited for a processor while
// latency was timed: on a loaded machine a thread left waiting for 100 ms
// shows in p99, and that is not the network's doing.
void BM_RoutedActions(benchmark::State& state, const ActionKind& kind) {
    for (auto _ : state) {
        Match match(kind);
        if (!match.client.connected) {
            state.SkipWithError("the client did not connect");
            break;
        }
        const double cap = 30.0 * (Session::kPayloadBits / match.bits);

        const double waitBefore = RunQueueWaitSeconds();
        match.Run(cap / 10.0, 2.0, 0.0, 1.0);
        const double waited = RunQueueWaitSeconds() - waitBefore;
        std::vector<double> latencies;
        for (double latency : match.latencies)
            if (latency >= 0.0) latencies.push_back(latency);
        std::sort(latencies.begin(), latencies.end());

        const double warmUp = 0.25;
        const double window = 2.0;
        const int applied = match.Run(cap, warmUp + window, warmUp, 1.0);

        const double interval = 1.0 / 30.0;
        state.counters["bits"] = match.bits;
        state.counters["cap_per_s"] = cap;
        state.counters["applied_per_s"] = applied / window;
        state.counters["share_of_cap"] = applied / window / cap;
        state.counters["run_queue_wait_ms"] = waited * 1000.0;
        if (!latencies.empty()) {
            state.counters["p50_intervals"] = latencies[latencies.size() / 2] / interval;
            state.counters["p99_intervals"] = latencies[latencies.size() * 99 / 100] / interval;
        }
    }
}

const bool kRegistered = [] {
    for (const ActionKind& kind : kKinds)
        benchmark::RegisterBenchmark((std::string("BM_RoutedActions/") + kind.name).c_str(),
                                     BM_RoutedActions, kind)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    return true;
}();

// A legitimate client's route-to-applied p50 at a tenth of the cap while a
// second client, a hostile program, sends valid actions at ten times the
// cap (300 full packets a second, acknowledging what the server sends), as
// a ratio of the same without the flood (goal: at most 1.5). The server
// paces the flooding client, so neither its relays nor its packets hold the
// legitimate one up. flood_applied_per_s is how many of the flood's actions
// the server took in.
void BM_FloodedServer(benchmark::State& state) {
    for (auto _ : state) {
        const ActionKind& kind = kKinds[4];  // SelectCart
        Match match(kind);
        if (!match.client.connected) {
            state.SkipWithError("the client did not connect");
            break;
        }
        const double cap = 30.0 * (Session::kPayloadBits / match.bits);
        match.Run(cap / 10.0, 2.0, 0.0, 1.0);
        const double quiet = match.MedianLatency(0);

        HostilePeer hostile(match.discovery_.GetSerializer());
        if (!hostile.Connect(10.0)) {
            state.SkipWithError("the flooding client did not connect");
            break;
        }
        const size_t clients = match.server->GetClients().size();
        for (int i = 0; i < 2000 && match.server->GetClients().size() == clients; ++i) {
            hostile.Send({}, true);
            match.Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::vector<std::unique_ptr<AddCartMessage>> actions;
        std::vector<const NetworkMessageBase*> packet;
        for (int i = 0; i < Session::kPayloadBits / match.bits; ++i) {
            actions.push_back(std::make_unique<AddCartMessage>());
            actions.back()->cartId_ = 1 + i % 8;
            actions.back()->trainId_ = 1 + (i / 8) % 8;
            packet.push_back(actions.back().get());
        }
        const int appliedBefore = match.server->GetCounters().applied;
        int packets = 0;
        const size_t first = match.latencies.size();
        const double seconds = 3.0;
        match.Run(cap / 10.0, seconds, 0.0, 1.0, [&](double elapsed) {
            hostile.ReadAll();
            for (; packets < static_cast<int>(elapsed * 300.0); ++packets) hostile.Send(packet);
        });
        const double flooded = match.MedianLatency(first);
        const int legitimate = static_cast<int>(match.latencies.size() - first);
        const double interval = 1.0 / 30.0;
        state.counters["p50_quiet_intervals"] = quiet / interval;
        state.counters["p50_flooded_intervals"] = flooded / interval;
        state.counters["p50_ratio"] = quiet > 0.0 ? flooded / quiet : 0.0;
        state.counters["flood_applied_per_s"] =
            (match.server->GetCounters().applied - appliedBefore - legitimate) / seconds;
        state.counters["flood_sent_per_s"] = packets * packet.size() / seconds;
    }
}
BENCHMARK(BM_FloodedServer)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The processor share an idle network thread takes (goal: under 5% of a core).
void BM_IdleNetworkThread(benchmark::State& state) {
    for (auto _ : state) {
        NetworkQueues queues;
        NetworkThread::Thread thread;
        thread.Start(queues);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const double cpuBefore = ProcessCpuSeconds();
        const auto start = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const double cpu = ProcessCpuSeconds() - cpuBefore;
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        NetworkSystemMessage command;
        command.code = NetworkSystemMessage::Stop;
        queues.commands.push(command);
        thread.Join();
        state.counters["cpu_share_of_a_core"] = cpu / wall;
    }
}
BENCHMARK(BM_IdleNetworkThread)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace Vantorin
