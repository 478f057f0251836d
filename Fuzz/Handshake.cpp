// Feeds scripted datagrams, from a few senders, into each discovery listener
// while it runs through its states: every datagram is outside input, so none
// may crash, read outside its buffer, leak or make any report.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ScriptedSockets.h"
#include "core/Assert.h"
#include "core/Clock.h"
#include "network/ClientListener.h"
#include "network/Link.h"
#include "network/Listener.h"
#include "network/MessageSerializer.h"
#include "network/PeerListener.h"
#include "network/ServerListener.h"
#include "network/Session.h"

using namespace Vantorin;
using namespace Vantorin::Listener;

namespace {

int64_t now = 1000;

struct Setup {
    Setup() {
        SetAssertListener([](const AssertInfo& info) {
            // Undecodable datagrams are expected reports, not faults.
            if (info.message.find("does not decode") == std::string::npos) abort();
        });
        serializer.Initialize();
        Listener::Initialize(5000);
    }
    ScriptedNetwork network{now};
    MessageSerializer serializer;
};

const uint32_t kWords[] = {kRolePeer,    kRoleClient,   kRoleServer,   kKindHello,
                           kKindConnect, kKindAccepted, kKindDeclined, 0};

SocketAddress Sender(int which) {
    SocketAddress address;
    address.family = SocketAddress::kFamilyIPv4;
    address.SetAddress(0x7F000001u + static_cast<uint32_t>(which % 2));
    address.SetPort(static_cast<uint16_t>(5001 + which % 3));
    return address;
}

void Release(Session*& session) {
    if (session == nullptr) return;
    delete session;
    session = nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    if (size == 0) return 0;
    const int live = setup.network.memory.GetLiveCount();
    {
        ClientListener client;
        ServerListener server;
        PeerListener peer;
        const int kind = data[0] % 3;
        auto found = [&client](const BaseSocket::Remote& remote, const ListenerPacket& hello) {
            client.ConnectTo(remote, hello);
            return 0;
        };
        if (kind == 0) client.Start(found, KeepListenerMessage);
        if (kind == 1) server.Start(KeepListenerMessage, [](ListenerPacket&) { return 0; });
        if (kind == 2) peer.Start(KeepListenerMessage);
        std::vector<Session*> sessions;
        size_t at = 1;
        while (at < size) {
            const uint8_t op = data[at++];
            if (op < 64) {
                now += Clock::kTicksPerSecond * (op + 1) / 64;
            } else if (op < 200) {
                // A listener packet: role and kind from the table, port and
                // the rest from the input.
                std::vector<uint8_t> bytes(ListenerPacket::kSize, 0);
                ListenerPacket packet(kWords[op % 8], kWords[(op / 8) % 8]);
                for (size_t i = 0; i < ListenerPacket::kSize; ++i) bytes[i] = packet.buffer_[i];
                for (size_t i = 8; i < 14 && at < size; ++i) bytes[i] = data[at++];
                setup.network.sockets.incoming.push_back(bytes);
                setup.network.sockets.senders.push_back(Sender(op));
            } else if (op < 240) {
                // Raw bytes of a chosen length: wrong sizes, link datagrams.
                const size_t lengths[] = {0, 1, 139, 140, 141, 519, 520, 521};
                std::vector<uint8_t> bytes(lengths[op % 8], 0);
                for (size_t i = 0; i < bytes.size() && i < 24 && at < size; ++i)
                    bytes[i] = data[at++];
                setup.network.sockets.incoming.push_back(bytes);
                setup.network.sockets.senders.push_back(Sender(op));
            } else if (op < 248 && kind == 0) {
                // Broadcasting from a stopped client is the caller's fault and
                // reported as such; the script only broadcasts from a running one.
                if (client.GetState() != ClientListener::Stopped) client.BroadcastHello();
                if (client.GetState() == ClientListener::Searching)
                    client.ConnectTo(BaseSocket::Remote(BaseSocket::Remote::Localhost, 5001),
                                     ListenerPacket(kRoleServer, kKindHello));
            } else {
                // Restart whichever listener ran out.
                if (kind == 0 && client.GetState() != ClientListener::Searching &&
                    client.GetState() != ClientListener::Connecting) {
                    client.Stop();
                    client.Start(found, KeepListenerMessage);
                }
                if (kind == 2 && peer.GetState() == PeerListener::Stopped) {
                    // A session the peer handed out holds the discovery port:
                    // its owner closes it before looking for another peer.
                    for (Session*& session : sessions) Release(session);
                    sessions.clear();
                    peer.Start(KeepListenerMessage);
                }
            }
            Session* slot = nullptr;
            for (int step = 0; step < 3; ++step) {
                now += Clock::kTicksPerSecond / 60;
                if (kind == 0) client.Update(slot);
                if (kind == 1) server.Update(slot);
                if (kind == 2) peer.Update(slot);
                if (slot != nullptr) {
                    sessions.push_back(slot);
                    slot = nullptr;
                }
            }
            // A time-out is one of the outcomes the input may bring.
            for (Session* session : sessions) (void)session->Update();
        }
        setup.network.sockets.incoming.clear();
        setup.network.sockets.senders.clear();
        for (Session*& session : sessions) Release(session);
    }
    if (setup.network.memory.GetLiveCount() != live) abort();
    return 0;
}
