#pragma once

#include <bitset>
#include <cstdint>
#include <functional>
#include <map>

#include "core/IntrusiveList.h"
#include "core/Stopwatch.h"
#include "network/BitStream.h"
#include "network/Link.h"
#include "network/NetworkIntrusiveList.h"
#include "network/NetworkMemoryObject.h"
#include "network/ProgressiveMeanSampler.h"

namespace Vantorin {

class BaseSocket;
class NetworkMessageBase;

// Carries network messages between this program and one remote over one
// Link. Queued messages are packed into packets that fill one link datagram
// each; a packet goes out at most every other tick of 1/60 s, stays buffered
// until the link reports it acknowledged, and the oldest unacknowledged one
// is sent again when overdue. Reliable messages form a packet's reliable
// section, which travels unchanged in every resend; unreliable ones fill the
// rest, are never resent and expire when they wait too long. A queued message
// is handed back through the message-sent callback as soon as it has been
// written (or has expired, or was cleared): the packet's bits, not the
// message, are kept for resending. Used by one thread.
//
// Packet (the link payload, datagram bytes 6-519; the link's 16-bit value
// holds the payload bits used, 0..4080): 6-7 the reliable section's length in
// bits (big-endian), 8-517 the bit stream (the reliable section, then the
// unreliable messages; each message its type index and its members).
//
// Received packets are outside input. A packet is delivered only when it
// decodes completely, otherwise it is dropped whole and counted. Reliable
// messages are delivered once each, in their sending order: a reliable
// section that arrives early is held until every earlier packet number has
// arrived (a working peer is never more than 78 numbers ahead). A datagram
// that arrives twice (a network duplicate) is ignored the second time, so
// unreliable messages arrive at most once; a resend carries fresh unreliable
// messages and is read.
//
// What a remote can make a session hold is bounded: a packet yields at most
// kMaxMessagesPerPacket messages, sections held for an earlier number at most
// kMaxHeldMessages, messages buffered for an owner that has not taken over
// at most kMaxBufferedMessages, and the send queues at most
// kMaxQueuedMessages. A datagram with new messages that finds no room (those
// bounds, the owner's own, or an arena that refuses) is dropped as if lost:
// its number is not acknowledged, so the sender sends it again later.
class Session : public NetworkMemoryObject {
public:
    // Results of the session's operations: a type of its own, as its numbers
    // overlap the link's and the socket's.
    enum [[nodiscard]] Result : int{
        Ok = 0,
        NotOpen = 2,         // no open link
        PacketFull = 5,      // packing: the next message does not fit
        QueueEmpty = 6,      // packing: nothing left to write
        TimedOut = 7,        // nothing heard for longer than the time-out
        RemoteClosed = 8,    // the remote's port is closed
        MessageDropped = 9,  // a message released without being queued
        FellBehind = 10,     // the reliable backlog passed its bound: the owner ends the session
    };

    // Payload bits of a packet: bytes 8 to 517 of the datagram.
    static constexpr int kPayloadBits = 4080;
    static constexpr int kReliableBitsOffset = 6;
    static constexpr int kStreamOffset = 8;
    // A packet lagging this many numbers behind the newest stops new
    // packets: only the oldest is resent until acknowledgements arrive.
    static constexpr int kLagLimit = 78;
    // The synchronisation falls by this per number of lag, reaching 0 at 78.
    static constexpr float kLagStep = 0.012987013f;
    static constexpr float kTickSeconds = 0.016666668f;
    static constexpr float kTimeoutSeconds = 10.0f;
    static constexpr float kResendFactor = 3.0f;

    // The smallest kind (a player id: a 4-bit type index, an 8-bit id and a
    // flag) takes 13 bits, so a packet carries at most 313 messages; decoding
    // stops there, which bounds what one datagram makes the session allocate.
    static constexpr int kMinMessageBits = 13;
    static constexpr int kMaxMessagesPerPacket = kPayloadBits / kMinMessageBits;
    // Messages waiting to be sent, reliable and unreliable together: over a
    // second of a link filled with the smallest game action (113 to a
    // packet, 30 packets a second), and room for the id assignments a
    // joining client is sent at once. Each waiting message takes one 80-byte
    // block of the network arena (320 KiB at the bound). To make room,
    // unreliable messages are dropped, oldest first; a reliable message that
    // finds the bound taken by reliable ones means that the remote cannot
    // keep up: the session fails (FellBehind) and its owner ends it. An
    // owner whose remote still keeps up holds its message back instead
    // (MustWait): the backlog is then its own.
    static constexpr int kMaxQueuedMessages = 4096;
    // Received messages held in sections that arrived ahead of an earlier
    // packet number: a lost packet is resent within a few packets' time, and
    // nine packets of the 36-bit actions fit. About 190 bytes of the arena a
    // message (190 KiB at the bound); past it, arriving sections are dropped
    // as if lost.
    static constexpr int kMaxHeldMessages = 1024;
    // Received messages buffered until the owner takes the session over (a
    // client's first messages arrive while its handshake completes): the
    // same room as the held sections; past it, datagrams are dropped as if
    // lost.
    static constexpr int kMaxBufferedMessages = 1024;

    using MessageSentCallback = std::function<void(const NetworkMessageBase*)>;

    // A queued message.
    class MessageToSend : public NetworkMemoryObject, public IntrusiveList<MessageToSend>::Node {
    public:
        MessageToSend(NetworkMessageBase* message, uint16_t bits) : message(message), bits(bits) {}
        NetworkMessageBase* message;
        uint16_t bits;  // the members and the type index
    };

    class BufferedPacket;
    // A buffered packet's place in the order of first sending.
    class SendOrderNode : public IntrusiveList<SendOrderNode>::Node {
    public:
        BufferedPacket* packet = nullptr;
    };

    // A packet being built, or sent and not yet acknowledged.
    class BufferedPacket : public NetworkMemoryObject, public IntrusiveList<BufferedPacket>::Node {
    public:
        BufferedPacket();
        SendOrderNode sendOrder;
        // The link number it was last sent under.
        uint8_t sequence = 0;
        // Length of the reliable section, in bits.
        uint16_t reliableBits = 0;
        // The writer at the end of the reliable section: where a resend
        // starts its fresh unreliable messages.
        BitStreamWriter reliableEnd;
        Stopwatch sendTime;
        Link::Packet packet;
    };

    // A received message, for the owner.
    class MessageReceived : public NetworkMemoryObject,
                            public IntrusiveList<MessageReceived>::Node {
    public:
        explicit MessageReceived(NetworkMessageBase* message) : message(message) {}
        NetworkMessageBase* message;
    };
    using ReceivedList = NetworkIntrusiveList<MessageReceived>;
    using DeliverCallback = std::function<void(MessageReceived*)>;

    struct Statistics {
        Statistics();
        void Reset();

        // The link's byte counters (set by whoever completes the handshake).
        const BaseSocket* socketCounters = nullptr;
        int reliableQueued = 0;
        int unreliableQueued = 0;
        // Buffered packets whose reliable section is not empty.
        int packetsWithReliable = 0;
        // Its size is the number of buffered packets.
        const NetworkIntrusiveList<BufferedPacket>* resendQueue = nullptr;
        ProgressiveMeanSampler<float, 9> expiredShare{0.0f};
        ProgressiveMeanSampler<float, 5> payloadUsage{0.0f};
        ProgressiveMeanSampler<float, 7> reliableShare{0.0f};
        ProgressiveMeanSampler<float, 6> packetsPerTick{0.5f};
        ProgressiveMeanSampler<float, 5> messagesPerSentPacket{0.0f};
        ProgressiveMeanSampler<float, 5> messagesPerReceivedPacket{0.0f};
        // 1 with nothing buffered, falling to 0 as the oldest packet lags.
        float synchronization = 1.0f;

        // Received datagrams dropped whole: bits used above 4080, a reliable
        // section longer than the bits used, or a message that does not decode.
        // Their numbers count as read (with nothing in them), so the reliable
        // sections after them still flow.
        int invalidPackets = 0;
        // Datagrams ignored because the same bytes arrived before.
        int duplicateDatagrams = 0;
        // Reliable sections that arrived again (resends, replays) and were
        // not delivered a second time.
        int repeatedReliableSections = 0;
        // Queued messages released without being sent: larger than any packet,
        // holding a value that cannot travel, or unreliable ones dropped to
        // make room (and a reliable one that found the queues full).
        int droppedMessages = 0;
        // Datagrams with new messages dropped as if lost for want of room
        // (held sections, the buffer, the owner, the arena): their numbers
        // are not acknowledged, so their senders send them again.
        int deferredDatagrams = 0;
        // Received messages dropped on arrival: of a type the session does
        // not take.
        int unacceptedMessages = 0;
        // Bits of the new reliable sections taken in (owners pace remotes by it).
        long long reliableBitsTaken = 0;
        // Acknowledgements that matched no buffered packet.
        int unmatchedAcknowledgements = 0;
    };

    explicit Session(ClockSlot slot = ClockSlot::Network);
    ~Session() override;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Takes over a link that is open and connected and starts the first packet.
    Result Open(Link* link, MessageSentCallback messageSent);
    bool IsOpen() const;
    // Queues a message; it comes back through the message-sent callback. A
    // message larger than any packet, or one that finds no room, is released
    // at once (MessageDropped); a reliable message that finds the queues
    // full of reliable ones is released and fails the session (FellBehind).
    Result QueueMessage(NetworkMessageBase* message);
    // Ticks when due and packs one message. TimedOut and FellBehind: the
    // owner ends the session.
    Result Update();
    // Releases every queued message, deletes everything else and the link.
    // NotOpen when there was no open link.
    Result Close();

    // Hands the buffered received messages to the owner's callback; the
    // owner stops buffering first. Always Ok.
    Result FlushReceivedMessages();
    void SetBufferingReceivedMessages(bool buffering) { bufferingReceivedMessages_ = buffering; }
    void SetDeliverCallback(DeliverCallback deliver) { deliver_ = std::move(deliver); }
    // Exchanges the buffered received messages with an empty list.
    void SwapReceivedMessages(ReceivedList& list);
    // Moves the buffered listener messages (type 22) into an empty list.
    void TakeListenerMessages(ReceivedList& list);
    // Deletes every record of the list with its message.
    static void DeleteReceivedMessages(ReceivedList& list);
    static void DeleteMessage(NetworkMessageBase* message);
    void SetMessageSentCallback(MessageSentCallback messageSent);

    // Whether the owner takes in new messages now (true on opening); while it
    // does not (its queue of received messages is full, or it holds this
    // remote back), a datagram with new messages is dropped as if lost.
    void SetAdmitting(bool admitting) { admitting_ = admitting; }
    // Takes only messages of this type and drops the others on arrival (-1,
    // as on opening: every type). A server's pending session takes nothing
    // but the handshake's confirmation.
    void SetAcceptedType(int type) { acceptedType_ = type; }
    bool HasFallenBehind() const { return fellBehind_; }
    // Whether a reliable message would find no room: the queues are at
    // their bound and hold only reliable messages.
    bool IsFullOfReliable() const {
        return statistics_.unreliableQueued == 0 &&
               statistics_.reliableQueued >= kMaxQueuedMessages;
    }
    // Whether the remote keeps up: an acknowledgement came back within the
    // last kLagLimit packets sent, and the oldest unacknowledged one lags
    // fewer numbers than that, so new packets still go out. A full queue is
    // then this side's own backlog (its thread ran late), not the remote's.
    // Counted in packets sent, not in seconds: a session whose thread does
    // not run sends nothing and waits for nothing.
    bool IsRemoteKeepingUp() const {
        return sentSinceAcknowledged_ < kLagLimit && statistics_.synchronization > 0.0f;
    }
    // Whether the owner holds the message back rather than queue it: a
    // reliable one would find no room while the remote keeps up, so the
    // backlog is the owner's own and the message waits its turn. Queued, it
    // would fail the session.
    bool MustWait(const NetworkMessageBase& message) const;
    // Seconds since the last datagram arrived (since opening, before any).
    double GetSecondsSinceReceive() const;
    int GetHeldMessageCount() const { return heldMessages_; }

    // Resend rules: whether a packet is due again, and the seconds left
    // until it is. The session uses the first with factor 3; the listeners
    // use the fixed one with factor 0 during a handshake.
    using ResendTest = bool (Session::*)(BufferedPacket& packet, float& timeLeft);
    bool IsResendDue(BufferedPacket& packet, float& timeLeft);
    bool IsResendDueFixed(BufferedPacket& packet, float& timeLeft);
    void SetResendTest(ResendTest test, float factor) {
        resendTest_ = test;
        resendFactor_ = factor;
    }
    bool IsTimedOut(float seconds) const { return seconds > timeout_; }

    Link* GetLink() const { return link_; }
    Statistics& GetStatistics() { return statistics_; }
    const Statistics& GetStatistics() const { return statistics_; }
    int GetBufferedPacketCount() const { return resendQueue_.Size(); }
    ReceivedList& GetReceivedMessages() { return received_; }

    // A new buffered packet reads 0 in its reliable section's length.
    static bool RunSelfTest();

private:
    using Queues = std::map<int, NetworkIntrusiveList<MessageToSend>>;
    using Tick = Result (Session::*)();
    using Packer = Result (Session::*)();

    // A reliable section that arrived before an earlier packet number.
    class HeldSection : public NetworkMemoryObject, public IntrusiveList<HeldSection>::Node {
    public:
        explicit HeldSection(uint8_t sequence) : sequence(sequence) {}
        uint8_t sequence;
        ReceivedList messages;
    };

    // Exact duplicates are looked for among this many recent datagrams.
    static constexpr int kFingerprints = 128;

    Result ReceiveTick();
    Result SendPacket();
    Result ReadPacket();
    void ReadDatagram(Link::Packet& datagram, uint16_t bitsUsed);
    // A datagram the link took but whose packet does not decode: counted,
    // reported once, and its number delivered empty.
    void RefusePacket(uint8_t sequence);
    // A datagram with no room for its messages: dropped as if lost, its
    // number left unacknowledged for the sender to send again.
    void Defer(uint8_t sequence);
    bool Admits() const;
    enum class Decoded { Complete, Invalid, NoRoom };
    // Reads messages until fewer bits remain than a type index takes; stops
    // at the first message that does not decode, past the per-packet bound
    // or when the arena has no room. Messages of a type not taken are dropped.
    Decoded DecodeMessages(BitStreamReader reader, ReceivedList& into, int& count);
    // Delivers a section in order or holds it; false (nothing taken) when a
    // section ahead finds no room to be held.
    bool AcceptReliableSection(uint8_t sequence, ReceivedList& messages);
    void DeliverAll(ReceivedList& messages);
    bool SeenBefore(uint64_t fingerprint) const;
    void ClearReceiveOrder();

    void BeginPacket();
    void StartNewPacket();
    void ResendPacket(BufferedPacket* packet);
    void SaveReliableEnd();
    // The packing states: each call writes at most one queued message.
    Result PackReliable();
    Result PackUnreliable();
    Result PackNothing();
    // Writes a queued message, unlinks and releases it; false when it could
    // not be written (it is released all the same, and counted).
    bool WriteQueued(NetworkIntrusiveList<MessageToSend>& list, int& queued);
    void HandleAcknowledgements();
    void ClearQueues(Queues& queues);
    // Releases the oldest queued unreliable message; false when there is none.
    bool DropOldestUnreliable();

    ClockSlot slot_;
    Link* link_ = nullptr;
    Stopwatch tickTimer_;
    Tick state_ = nullptr;
    Queues reliableQueues_;
    Queues unreliableQueues_;
    NetworkIntrusiveList<BufferedPacket> resendQueue_;
    NetworkIntrusiveList<SendOrderNode> sendOrder_;
    BufferedPacket* currentPacket_ = nullptr;
    BitStreamWriter writer_;
    uint16_t freeBits_ = 0;
    bool resending_ = false;
    uint32_t messagesInPacket_ = 0;
    ResendTest resendTest_ = &Session::IsResendDue;
    float resendFactor_ = kResendFactor;
    Packer packer_ = &Session::PackNothing;
    MessageSentCallback messageSent_;
    DeliverCallback deliver_;
    ReceivedList received_;
    bool bufferingReceivedMessages_ = true;
    Stopwatch receiveTimer_;
    float timeout_ = kTimeoutSeconds;

    // Receiving order: the packet number whose reliable section is
    // delivered next, the numbers ahead of it that have arrived, and the
    // sections held for them.
    uint8_t nextReliable_ = 1;
    std::bitset<256> arrivedAhead_;
    NetworkIntrusiveList<HeldSection> held_;
    int heldMessages_ = 0;
    bool admitting_ = true;
    int acceptedType_ = -1;
    bool fellBehind_ = false;
    // Packets sent (and resent) since an acknowledgement last matched one.
    int sentSinceAcknowledged_ = 0;
    uint64_t fingerprints_[kFingerprints] = {};
    int fingerprintCount_ = 0;
    int fingerprintNext_ = 0;
    bool refusalReported_ = false;

    Statistics statistics_;
};

}  // namespace Vantorin
