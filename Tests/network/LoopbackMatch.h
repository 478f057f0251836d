#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include "LoopbackDiscovery.h"
#include "core/NetworkMemory.h"
#include "core/TestComponents.h"
#include "network/AssignNetworkId.h"
#include "network/BroadcastSocket.h"
#include "network/Network.h"
#include "network/NetworkThread.h"
#include "network/PlayerIDMessage.h"

namespace Vantorin {

// A discovery port nobody holds right now.
inline uint16_t FreePort() {
    (void)StartWinsock();
    BroadcastSocket probe;
    (void)probe.Open(0);
    return probe.GetPort();
}

// "Objects/Crate.kvd": an object with a Transform and a NetworkIdComponent.
inline void WriteCrate(FactoryFixture& fixture) {
    fixture.Write("Components/Transforms/Crate.kvd",
                  "[Position] 0 , 0 , 0 \r\n[Rotation] 0 , 0 , 0 \r\n");
    fixture.Write("Components/NetworkIdComponents/Crate.kvd", "");
    fixture.Write("Objects/Crate.kvd", "Transform Crate.kvd\r\nNetworkIdComponent Crate.kvd\r\n");
}

// A client: a network thread with its own queues, whose main thread the
// caller plays. Pump takes the player id and the assigned ids, hands each
// game action to `onAction` and everything back to the thread.
struct ThreadClient {
    NetworkQueues queues;
    NetworkThread::Thread thread;
    int playerId = -1;
    std::vector<int> assignedIds;
    bool connected = false;
    std::function<void(const NetworkMessageBase&)> onAction;

    void Start() {
        thread.Start(queues);
        NetworkSystemMessage command;
        command.code = NetworkSystemMessage::RunClient;
        queues.commands.push(command);
    }
    void Pump() {
        ReceivedNetworkMessageBundle bundle;
        while (queues.received.try_pop(bundle)) {
            const NetworkMessageBase* message = bundle.received->message;
            if (message->type_ == MessageType::PlayerId)
                playerId = static_cast<const PlayerIDMessage*>(message)->playerId_;
            else if (message->type_ == MessageType::AssignNetworkId)
                assignedIds.push_back(static_cast<const AssignNetworkId*>(message)->networkId_);
            else if (onAction)
                onAction(*message);
            queues.handled.push(DeletionReceivedNetworkMessageBundle{bundle.received});
        }
        DeletionNetworkMessageBundle sent;
        while (queues.sent.try_pop(sent)) Network::FreeMessage(sent.message);
        NetworkSystemMessage status;
        while (queues.status.try_pop(status))
            if (status.code == NetworkSystemMessage::Connected) connected = true;
    }
    // Waits for the thread to report that it stopped (after a Stop command).
    bool AwaitStopped(double seconds) {
        const auto end = std::chrono::steady_clock::now() +
                         std::chrono::milliseconds(static_cast<int>(seconds * 1000));
        while (std::chrono::steady_clock::now() < end) {
            NetworkSystemMessage status;
            while (queues.status.try_pop(status))
                if (status.code == NetworkSystemMessage::Stopped) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    void Stop() {
        NetworkSystemMessage command;
        command.code = NetworkSystemMessage::Stop;
        queues.commands.push(command);
        AwaitStopped(60.0);
        thread.Join();
        Pump();
        // What the thread left: received messages not handed back yet.
        ReceivedNetworkMessageBundle bundle;
        while (queues.received.try_pop(bundle)) {
            Session::DeleteMessage(bundle.received->message);
            delete bundle.received;
        }
    }
};

// The game server's world over real loopback sockets: the network arena, the
// serializer, discovery on 127.255.255.255 at a free port, and crates with
// network ids. The caller makes the server (a Network in the server role).
class LoopbackFixture : public FactoryFixture {
public:
    LoopbackFixture() : discovery_(FreeMachinePort()) { WriteCrate(*this); }
    ~LoopbackFixture() { factory_.DestroyAll(); }

    // Objects of `file` with network ids, 3 units apart.
    void PlaceCrates(int count, const char* file = "Objects/Crate.kvd") {
        for (int i = 0; i < count; ++i) {
            GameObject* object = factory_.CreateObject(file, false).Get();
            object->GetComponent<Transform>()->position_ = Vector3(3.0f * i, 0, 0);
            object->Initialize();
        }
    }

    // Runs the server's frame and the clients' pumps until `until` or the
    // time limit (seconds).
    static bool RunUntil(Network& server, const std::vector<ThreadClient*>& clients,
                         const std::function<bool()>& until, double seconds) {
        const auto end = std::chrono::steady_clock::now() +
                         std::chrono::milliseconds(static_cast<int>(seconds * 1000));
        while (std::chrono::steady_clock::now() < end) {
            server.Update();
            for (ThreadClient* client : clients) client->Pump();
            if (until()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    NetworkMemory memory_;
    LoopbackDiscovery discovery_;

private:
    // A free port of the machine's own sockets, which the fixture talks
    // through.
    static uint16_t FreeMachinePort() {
        SetSocketSystem(nullptr);
        return FreePort();
    }
};

}  // namespace Vantorin
