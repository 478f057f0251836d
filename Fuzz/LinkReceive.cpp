// Feeds arbitrary datagrams to a link that also sends and resends between
// them, as a session would: every datagram is outside input, so none may
// crash, read outside the link's records, or let the records grow unbounded.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

#include "ScriptedSockets.h"
#include "core/Assert.h"
#include "core/Clock.h"
#include "core/NetworkMemory.h"
#include "network/BaseSocket.h"
#include "network/Link.h"
#include "network/Socket.h"
#include "platform/SocketSystem.h"

using namespace Vantorin;

namespace {

int64_t now = 1000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ScriptedNetwork setup(now);
    const int live = setup.memory.GetLiveCount();
    {
        Link* link = new Link();
        (void)link->CreateSocket();
        BaseSocket::Remote remote(BaseSocket::Remote::Localhost, 5001);
        (void)link->GetSocket()->Open(remote, 0);
        (void)link->Reset();

        Link::Packet packet;
        size_t at = 0;
        while (at < size) {
            const uint8_t op = data[at++];
            now += op;
            if (op < 40) {
                uint8_t sequence = 0;
                (void)link->Send(packet, op, sequence);
            } else if (op < 60 && link->GetSentRecordCount() > 1) {
                // Resend one of the numbers still recorded as sent.
                const int back = op % link->GetSentRecordCount();
                (void)link->Resend(packet, static_cast<uint8_t>(link->GetSequence() - back), 0);
            } else {
                // A datagram: usually of the right size, sometimes not.
                size_t length = Link::packetSize;
                if (op >= 250) length = static_cast<size_t>(op - 250) * 100;
                std::vector<uint8_t> datagram(length, 0);
                // The header bytes come from the input; the payload is zero.
                for (size_t i = 0; i < 6 && i < length && at < size; ++i) datagram[i] = data[at++];
                setup.sockets.incoming.push_back(datagram);
                uint16_t value = 0;
                const int result = link->Receive(packet, value);
                if (result != Link::Ok && result != Link::Duplicate &&
                    result != Link::NothingReceived)
                    abort();
            }
            link->GetAcknowledged().DeleteAll();
            if (link->GetSentRecordCount() > Link::kMaxSentRecords + 1) abort();
            if (link->GetReceivedRecordCount() > Link::kMaxReceivedRecords + Link::kMaxSequenceJump)
                abort();
            uint8_t ack[2];
            link->BuildAcknowledgement(ack);
        }
        setup.sockets.incoming.clear();
        delete link;
    }
    if (setup.memory.GetLiveCount() != live) abort();
    return 0;
}
