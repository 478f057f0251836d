// A fuzzed peer drives one session through many packets of valid messages,
// in the numbers, kinds and order it chooses, skipping and repeating packet
// numbers, while the owner keeps what it receives for a while, takes nothing
// in for a time or has not taken the session over yet, and the session
// sends too. The network arena is a little larger than its first pages, so
// that the session's bounds and the arena's refusal are all reached: nothing
// may crash, leak, pass a bound or make any report but the arena's refusal
// and an undecodable packet's.

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "ScriptedSockets.h"
#include "core/Assert.h"
#include "core/Clock.h"
#include "core/Memory.h"
#include "core/NetworkMemory.h"
#include "network/AddCartMessage.h"
#include "network/BaseSocket.h"
#include "network/BitStream.h"
#include "network/Link.h"
#include "network/MessageSerializer.h"
#include "network/PlayerIDMessage.h"
#include "network/SelectCometMessage.h"
#include "network/Session.h"
#include "network/Socket.h"
#include "network/TestMessage.h"
#include "network/TestMessageNoAck.h"

using namespace Vantorin;

namespace {

int64_t now = 1000;
constexpr int64_t kTick = Clock::kTicksPerSecond / 59;

// The first page of every pool, and room for a few more.
int SmallArenaSize() {
    Memory probe(1024 * 1024, 0);
    return probe.GetStack().GetMarker(StackAllocator::Bottom) + 48 * 1024;
}

struct Setup {
    Setup() {
        SetAssertListener([](const AssertInfo& info) {
            if (info.message.find("does not decode") == std::string::npos &&
                info.message.find("Out of memory: the pool") == std::string::npos)
                abort();
        });
        serializer.Initialize();
    }
    ScriptedNetwork network{now, SmallArenaSize()};
    MessageSerializer serializer;
};

// One valid message of a kind the input picks, numbered by `n`.
NetworkMessageBase* Make(uint8_t kind, int n) {
    switch (kind % 4) {
        case 0: {
            PlayerIDMessage* m = new PlayerIDMessage();
            m->playerId_ = n & 0xFF;
            return m;
        }
        case 1: {
            SelectCometMessage* m = new SelectCometMessage();
            m->cometId_ = n & 0xFFFF;
            return m;
        }
        case 2: {
            AddCartMessage* m = new AddCartMessage();
            m->cartId_ = n & 0xFFFF;
            return m;
        }
        default: {
            TestMessageNoAck* m = new TestMessageNoAck();
            m->intValue_ = 9000 + n % 1000;
            return m;
        }
    }
}

// A datagram whose packet holds `count` messages of the picked kinds, the
// first `reliable` of them in its reliable section.
std::vector<uint8_t> Datagram(const MessageSerializer& serializer, uint8_t sequence,
                              uint8_t acknowledgedBase, uint8_t acknowledgedBits, int count,
                              int reliable, uint8_t kinds) {
    std::vector<uint8_t> bytes(Link::packetSize, 0);
    bytes[0] = sequence;
    bytes[1] = acknowledgedBase;
    bytes[2] = acknowledgedBits;
    BitStreamWriter writer(bytes.data() + Session::kStreamOffset, 0, Session::kPayloadBits, false);
    const BitStreamWriter start = writer;
    int reliableBits = 0;
    for (int i = 0; i < count; ++i) {
        if (i == reliable) reliableBits = writer.BitsSince(start);
        NetworkMessageBase* message = Make(static_cast<uint8_t>(kinds + (i * 7 & 0x3)), i);
        const bool fits = writer.CanMove(serializer.GetTypeBits() + message->GetBitSize());
        if (fits) (void)serializer.WriteMessage(message, writer);
        delete message;
        if (!fits) break;
    }
    const int bits = writer.BitsSince(start);
    if (reliable >= count) reliableBits = bits;
    bytes[4] = static_cast<uint8_t>(bits >> 8);
    bytes[5] = static_cast<uint8_t>(bits);
    bytes[Session::kReliableBitsOffset] = static_cast<uint8_t>(reliableBits >> 8);
    bytes[Session::kReliableBitsOffset + 1] = static_cast<uint8_t>(reliableBits);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    if (size > 8192) return 0;
    NetworkMemory& memory = setup.network.memory;
    const int live = memory.GetLiveCount();
    int queued = 0;
    int released = 0;
    {
        Link* link = new Link();
        if (link == nullptr) abort();
        (void)link->CreateSocket();
        BaseSocket::Remote remote(BaseSocket::Remote::Localhost, 5001);
        (void)link->GetSocket()->Open(remote, 0);
        (void)link->Reset();
        Session* session = new Session();
        if (session == nullptr) abort();
        (void)session->Open(link, [&released](const NetworkMessageBase* message) {
            ++released;
            delete message;
        });
        // What the owner holds: received messages it has not handed back yet.
        std::deque<Session::MessageReceived*> kept;
        auto handBack = [&kept](size_t keep) {
            while (kept.size() > keep) {
                Session::DeleteMessage(kept.front()->message);
                delete kept.front();
                kept.pop_front();
            }
        };
        auto takeOver = [&] {
            session->SetBufferingReceivedMessages(false);
            session->SetDeliverCallback(
                [&kept](Session::MessageReceived* record) { kept.push_back(record); });
            (void)session->FlushReceivedMessages();
        };
        takeOver();

        uint8_t sequence = 0;
        size_t at = 0;
        auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
        while (at < size) {
            const uint8_t op = next();
            if (op < 16) {
                // Something to send: reliable and unreliable messages.
                for (int i = 0; i <= op * 16; ++i) {
                    ++queued;
                    if (i % 3 == 0)
                        (void)session->QueueMessage(new TestMessageNoAck());
                    else
                        (void)session->QueueMessage(new TestMessage());
                }
            } else if (op < 24) {
                session->SetAdmitting(op % 2 == 0);
            } else if (op < 28) {
                // The owner has not taken over (again): received messages
                // are buffered in the session.
                session->SetBufferingReceivedMessages(true);
                session->SetDeliverCallback([session](Session::MessageReceived* record) {
                    session->GetReceivedMessages().PushBack(record);
                });
            } else if (op < 32) {
                takeOver();
            } else if (op < 40) {
                handBack(static_cast<size_t>(op - 32) * 400);
            } else if (op < 48) {
                now += kTick * (op - 39) * 10;
                (void)session->Update();
            } else {
                // A datagram: the number moves by what the input says (a
                // skip, a repeat or the next), then its messages.
                const uint8_t step = next();
                sequence = static_cast<uint8_t>(sequence + (step < 128 ? 1 : step));
                const uint8_t base = next();
                const uint8_t bits = next();
                const int count = next() + (op & 0x3F);
                const int reliable = next();
                setup.network.sockets.incoming.push_back(
                    Datagram(setup.serializer, sequence, base, bits, count * 2, reliable * 2, op));
                for (int tick = 0; tick < 2; ++tick) {
                    now += kTick;
                    (void)session->Update();
                }
            }
            if (session->GetHeldMessageCount() > Session::kMaxHeldMessages) abort();
            if (session->GetReceivedMessages().Size() >
                Session::kMaxBufferedMessages + Session::kMaxMessagesPerPacket)
                abort();
            if (session->GetStatistics().reliableQueued +
                    session->GetStatistics().unreliableQueued >
                Session::kMaxQueuedMessages)
                abort();
            if (session->GetBufferedPacketCount() > Session::kLagLimit + 1) abort();
        }
        setup.network.sockets.incoming.clear();
        delete session;
        handBack(0);
    }
    if (released != queued) abort();
    if (memory.GetLiveCount() != live) abort();
    return 0;
}
