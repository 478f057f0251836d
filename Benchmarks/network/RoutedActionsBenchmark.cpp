#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "core/NetworkMemory.h"
#include "core/TestComponents.h"
#include "network/AddCartMessage.h"
#include "network/BroadcastSocket.h"
#include "network/MessageRouter.h"
#include "network/MessageSerializer.h"
#include "network/Network.h"
#include "network/NetworkThread.h"
#include "network/SelectCartMessage.h"

namespace Vantorin {
namespace {

using Clock = std::chrono::steady_clock;

double ProcessCpuSeconds() {
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A server (the Network in its server role, objects with ids 1..8) and one
// client network thread over loopback; the benchmark thread plays both main
// threads.
struct Match : FactoryFixture {
    NetworkMemory memory;
    MessageSerializer serializer;
    std::unique_ptr<Network> server;
    std::unique_ptr<MessageRouter> router;
    NetworkQueues client;
    NetworkThread::Thread clientThread;
    std::vector<Clock::time_point> routedAt;
    std::vector<double> latencies;
    int applied = 0;

    Match() {
        serializer.Initialize();
        StartWinsock();
        BroadcastSocket probe;
        probe.Open(0);
        SetBroadcastPort(probe.GetPort());
        probe.Close();
        SetBroadcastAddress(0x7FFFFFFFu);
        Write("Components/Transforms/Crate.kvd",
              "[Position] 0 , 0 , 0 \r\n[Rotation] 0 , 0 , 0 \r\n");
        Write("Components/NetworkIdComponents/Crate.kvd", "");
        Write("Objects/Crate.kvd", "Transform Crate.kvd\r\nNetworkIdComponent Crate.kvd\r\n");
        NetworkOptions options;
        options.server = true;
        server = std::make_unique<Network>(options);
        router = std::make_unique<MessageRouter>();
        for (int i = 0; i < 8; ++i) {
            GameObject* object = factory_.CreateObject("Objects/Crate.kvd", false).Get();
            object->GetComponent<Transform>("Transform")->position_ = Vector3(3.0f * i, 0, 0);
            object->Initialize();
        }
        // Actions arrive in the order they were routed (one client session,
        // applied in arrival order): the n-th applied is the n-th routed.
        auto hook = [this](NetworkMessageBase&, GameObject&, GameObject*) {
            if (applied < static_cast<int>(routedAt.size()))
                latencies.push_back(
                    std::chrono::duration<double>(Clock::now() - routedAt[applied]).count());
            ++applied;
        };
        MessageRouter::SetApplyHook(MessageType::AddCart, hook);
        clientThread.Start(client);
        NetworkSystemMessage command;
        command.code = NetworkSystemMessage::RunClient;
        client.commands.push(command);
        bool connected = false;
        const auto end = Clock::now() + std::chrono::seconds(20);
        while (!connected && Clock::now() < end) {
            Pump();
            NetworkSystemMessage status;
            while (client.status.try_pop(status))
                connected = connected || status.code == NetworkSystemMessage::Connected;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~Match() {
        NetworkSystemMessage command;
        command.code = NetworkSystemMessage::Stop;
        client.commands.push(command);
        for (;;) {
            NetworkSystemMessage status;
            if (client.status.try_pop(status) && status.code == NetworkSystemMessage::Stopped)
                break;
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        clientThread.Join();
        Pump();
        ReceivedNetworkMessageBundle bundle;
        while (client.received.try_pop(bundle)) {
            Session::DeleteMessage(bundle.received->message);
            delete bundle.received;
        }
        MessageRouter::SetApplyHook(MessageType::AddCart, nullptr);
        router.reset();
        server.reset();
        factory_.DestroyAll();
        SetBroadcastAddress(0xFFFFFFFFu);
    }
    void Pump() {
        server->Update();
        ReceivedNetworkMessageBundle bundle;
        while (client.received.try_pop(bundle))
            client.handled.push(DeletionReceivedNetworkMessageBundle{bundle.received});
        DeletionNetworkMessageBundle sent;
        while (client.sent.try_pop(sent)) Network::FreeMessage(sent.message);
    }
    void Route(int sequence) {
        AddCartMessage* message = server->CreateMessage<AddCartMessage>();
        message->cartId_ = 1 + sequence % 8;
        message->trainId_ = 1 + (sequence / 8) % 8;
        routedAt.push_back(Clock::now());
        client.send.push(NetworkMessageBundleConst{message, -1});
        client.Ring();
    }
};

// Applied actions per second against the cap 30 x floor(4080 / bits of an
// AddCart), and route-to-applied latency at a tenth of the cap, in send
// intervals of 1/30 s.
void BM_RoutedActions(benchmark::State& state) {
    const int bits = 4 + 16 + 16;
    const double cap = 30.0 * (4080 / bits);
    const double rate = state.range(0) == 0 ? cap : cap / 10.0;
    for (auto _ : state) {
        Match match;
        const double seconds = 2.0;
        const auto start = Clock::now();
        int routed = 0;
        while (Clock::now() - start < std::chrono::duration<double>(seconds)) {
            const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
            while (routed < static_cast<int>(elapsed * rate)) match.Route(routed++);
            match.Pump();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        const int appliedInTime = match.applied;
        const auto settle = Clock::now() + std::chrono::seconds(2);
        while (match.applied < routed && Clock::now() < settle) {
            match.Pump();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        std::vector<double> latencies = match.latencies;
        std::sort(latencies.begin(), latencies.end());
        const double interval = 1.0 / 30.0;
        state.counters["applied_per_s"] = appliedInTime / seconds;
        state.counters["share_of_cap"] = appliedInTime / seconds / cap;
        if (!latencies.empty()) {
            state.counters["p50_intervals"] = latencies[latencies.size() / 2] / interval;
            state.counters["p99_intervals"] = latencies[latencies.size() * 99 / 100] / interval;
        }
    }
}

BENCHMARK(BM_RoutedActions)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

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
