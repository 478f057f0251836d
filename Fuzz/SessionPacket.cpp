// Feeds arbitrary datagrams to a session that queues, packs, sends and
// resends between them: every datagram is outside input, so none may crash,
// read outside the packet, leak a message or make any report.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ScriptedSockets.h"
#include "core/Assert.h"
#include "core/Clock.h"
#include "core/NetworkMemory.h"
#include "network/BaseSocket.h"
#include "network/Link.h"
#include "network/MessageSerializer.h"
#include "network/Session.h"
#include "network/Socket.h"
#include "network/TestMessage.h"
#include "network/TestMessageNoAck.h"

using namespace Vantorin;

namespace {

int64_t now = 1000;
constexpr int64_t kTick = Clock::kTicksPerSecond / 59;

struct Setup {
    Setup() {
        // Error logs are findings too, except the one report of a packet
        // that does not decode (refusing it is the expected outcome).
        SetAssertListener([](const AssertInfo& info) {
            if (info.message.find("does not decode") == std::string::npos) abort();
        });
        serializer.Initialize();
    }
    ScriptedNetwork network{now};
    MessageSerializer serializer;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    const int live = setup.network.memory.GetLiveCount();
    int queued = 0;
    int released = 0;
    {
        Link* link = new Link();
        (void)link->CreateSocket();
        BaseSocket::Remote remote(BaseSocket::Remote::Localhost, 5001);
        (void)link->GetSocket()->Open(remote, 0);
        (void)link->Reset();
        Session* session = new Session();
        (void)session->Open(link, [&released](const NetworkMessageBase* message) {
            ++released;
            delete message;
        });
        session->SetBufferingReceivedMessages(false);
        session->SetDeliverCallback([](Session::MessageReceived* record) {
            Session::DeleteMessage(record->message);
            delete record;
        });

        size_t at = 0;
        while (at < size) {
            const uint8_t op = data[at++];
            if (op < 24) {
                // Something to send, so that packets carry reliable sections
                // and resends happen while datagrams arrive.
                NetworkMessageBase* message = nullptr;
                if (op % 2 == 0) {
                    TestMessage* reliable = new TestMessage();
                    reliable->intValue_ = op;
                    message = reliable;
                } else {
                    message = new TestMessageNoAck();
                }
                ++queued;
                (void)session->QueueMessage(message);
            } else if (op < 64) {
                now += kTick * (op - 23) / 8;
                (void)session->Update();
            } else {
                // A datagram: its header from the input, then as many
                // payload bytes as the operation says (the rest zero).
                size_t length = Link::packetSize;
                if (op >= 250) length = static_cast<size_t>(op - 250) * 130;
                std::vector<uint8_t> datagram(length, 0);
                const size_t payload = static_cast<size_t>(op - 64) * 3;
                for (size_t i = 0; i < 8 + payload && i < length && at < size; ++i)
                    datagram[i] = data[at++];
                setup.network.sockets.incoming.push_back(datagram);
                // Two ticks: one datagram is read in each.
                for (int tick = 0; tick < 2; ++tick) {
                    now += kTick;
                    (void)session->Update();
                }
            }
            if (session->GetBufferedPacketCount() > Session::kLagLimit + 1) abort();
        }
        setup.network.sockets.incoming.clear();
        delete session;
    }
    if (released != queued) abort();
    if (setup.network.memory.GetLiveCount() != live) abort();
    return 0;
}
