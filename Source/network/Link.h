#pragma once

#include <bitset>
#include <cstdint>

#include "core/IntrusiveList.h"
#include "core/Stopwatch.h"
#include "network/NetworkIntrusiveList.h"
#include "network/NetworkMemoryObject.h"
#include "network/ProgressiveMeanSampler.h"

namespace Vantorin {

class BaseSocket;
class Socket;

// The acknowledged datagram layer between one connected Socket and one
// Session. Every datagram carries an 8-bit sequence number and
// acknowledgements for up to eight received numbers; the link keeps a record
// of what it sent until acknowledged and hands the acknowledgements to the
// session. It never resends on its own: the session asks it to send a packet
// again under its old number. Used by one thread.
//
// Datagram layout (520 bytes): 0 sequence, 1 acknowledgement base, 2
// acknowledgement bits (bit j: base + j received), 3 reserved (zero), 4-5 the
// caller's 16-bit value (big-endian), 6-519 the caller's payload.
class Link : public NetworkMemoryObject {
public:
    static constexpr int packetSize = 520;
    static constexpr int kHeaderSize = 6;

    // Results of the link's operations: a type of its own, so they cannot be
    // mistaken for a socket's or a session's codes of the same numbers.
    enum [[nodiscard]] Result : int{
        Ok = 0,
        NoSocket = 2,         // Close without an open socket
        NothingReceived = 3,  // no datagram waiting (or one that was refused)
        Duplicate = 4,        // already received; its acknowledgements still count
        RemoteClosed = 5,     // the remote port is closed
        NoRoom = 6,           // Send: the arena refused the record; nothing was sent
    };

    // How far ahead of the newest number received a peer's next number can
    // be: a session sends new packets only while its oldest unacknowledged
    // one lags fewer than 78 numbers behind, and everything before that one
    // has arrived here, so a new number is at most 79 past the newest
    // received. Anything further is not from a working peer.
    static constexpr int kMaxSequenceJump = 79;
    // Records kept: sent records are trimmed to 85 before each append,
    // received ones to 84.
    static constexpr int kMaxSentRecords = 85;
    static constexpr int kMaxReceivedRecords = 85;

    // One datagram.
    class Packet : public NetworkMemoryObject {
    public:
        Packet() : data_{} {}
        uint8_t* GetPayload() { return data_ + kHeaderSize; }
        const uint8_t* GetPayload() const { return data_ + kHeaderSize; }

        uint8_t data_[packetSize];
    };

    // A received sequence number, or one skipped over (not received).
    class OutboundAcknowledgmentNode : public NetworkMemoryObject,
                                       public IntrusiveList<OutboundAcknowledgmentNode>::Node {
    public:
        OutboundAcknowledgmentNode(uint8_t sequence, bool received)
            : sequence(sequence), received(received) {}
        uint8_t sequence;
        bool received;
    };

    // A sent datagram.
    class AcknowledgeListNode : public NetworkMemoryObject,
                                public IntrusiveList<AcknowledgeListNode>::Node {
    public:
        explicit AcknowledgeListNode(uint8_t sequence, bool acknowledged = false)
            : sequence(sequence), acknowledged(acknowledged), sendTime(ClockSlot::Network) {}
        uint8_t sequence;
        bool acknowledged;
        bool resent = false;
        Stopwatch sendTime;
    };

    // An acknowledged datagram, for the session.
    class AcknowledgedPacket : public NetworkMemoryObject,
                               public IntrusiveList<AcknowledgedPacket>::Node {
    public:
        AcknowledgedPacket(uint8_t sequence, bool resent, float roundTripTime)
            : sequence(sequence), resent(resent), roundTripTime(roundTripTime) {}
        uint8_t sequence;
        bool resent;
        float roundTripTime;  // 0 for a datagram that was resent
    };

    using AcknowledgedList = NetworkIntrusiveList<AcknowledgedPacket>;

    // a is newer than b when a - b (as integers) is in 1..126 or below -127;
    // `distance` receives how far forward (newer) or backward (not newer).
    static bool IsNewer(uint8_t a, uint8_t b, int& distance);
    // The form used to compare window positions: a - b in -126..-1 or above 127.
    static bool IsOlder(uint8_t a, uint8_t b);

    // Whether the link layer has been set up for this program run.
    static void SetModuleInitialized(bool initialized);
    static bool IsModuleInitialized();

    Link();
    ~Link() override;
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    // Gives the link a new socket (closed, unconnected) for its owner to open.
    // Always Ok; the socket is missing only when the arena refused it.
    Result CreateSocket();
    // Takes an open, connected socket that somebody else created.
    void AdoptSocket(Socket* socket);
    bool IsOpen() const;
    // Starts the link's records and statistics afresh. Always Ok.
    Result Reset();
    // Deletes every record and the socket. NoSocket when there was no open
    // socket (a closed one is left in place).
    Result Close();

    // Sends a new datagram under the next sequence number, which it returns.
    // NoRoom (nothing sent, the number not used) when the arena refuses the
    // record: a datagram without one could never be matched to its
    // acknowledgement.
    Result Send(Packet& packet, uint16_t value, uint8_t& sequence);
    // Sends a datagram again under its old number.
    Result Resend(Packet& packet, uint8_t sequence, uint16_t value);
    // Reads one datagram. Ok or Duplicate: `packet` holds it and `value` its
    // 16-bit value. A datagram the link refuses (too far ahead, behind the
    // kept records) and a failed socket read count as NothingReceived.
    Result Receive(Packet& packet, uint16_t& value);

    // Fills the acknowledgement base and bits (bytes 1 and 2).
    void BuildAcknowledgement(uint8_t* bytes) const;
    Result RecordReceivedSequence(uint8_t sequence);
    // Takes back the receipt of a datagram just read, before any
    // acknowledgement names it: its number stays unacknowledged, so the
    // sender sends it again (a receiver with no room for it now).
    void ForgetReceived(uint8_t sequence);
    void ProcessAcknowledgments(uint8_t base, uint8_t bits);

    // Sequence numbers that are recorded as sent but never leave the machine
    // (network tests).
    void AddDroppedSequence(uint8_t sequence) { droppedSequences_.set(sequence); }
    bool IsDropped(uint8_t sequence) const { return droppedSequences_.test(sequence); }

    Socket* GetSocket() const { return socket_; }
    AcknowledgedList& GetAcknowledged() { return acknowledged_; }
    uint8_t GetSequence() const { return sequence_; }
    float GetRoundTripTime() const { return roundTripTime_.GetMean(); }
    float GetLossRatio() const { return lossRatio_.GetMean(); }
    int GetPacketsSent() const { return packetsSent_; }
    int GetPacketsResent() const { return packetsResent_; }
    // Datagrams refused as outside any working peer's window.
    int GetRefusedDatagrams() const { return refusedDatagrams_; }
    // Datagrams of another length than a link datagram, dropped unread.
    int GetWrongSizeDatagrams() const { return wrongSizeDatagrams_; }
    // Datagrams the socket would not send (counted as lost).
    int GetFailedSends() const { return failedSends_; }
    int GetSentRecordCount() const { return sent_.Size(); }
    int GetReceivedRecordCount() const { return received_.Size(); }
    // The byte counters shown with the link's statistics.
    const BaseSocket* GetSocketCounters() const { return socketCounters_; }
    void SetSocketCounters(const BaseSocket* socket) { socketCounters_ = socket; }
    // Marks that this side has sent, as every send does (window tests).
    void SetFirstReceiveSinceSend() { firstReceiveSinceSend_ = true; }

    // The link's self-checks: acknowledgement bits, datagram size and the
    // acknowledgement window. True when all hold.
    static bool RunSelfTests();

private:
    // Internal outcome of RecordReceivedSequence: the number is refused.
    static constexpr Result kRefused = static_cast<Result>(-1);

    void SendPacket(Packet& packet, uint16_t value, Stopwatch& stopwatch);
    void UpdateAckStart(OutboundAcknowledgmentNode* record);
    void CountEmptyReceive();

    Socket* socket_ = nullptr;
    NetworkIntrusiveList<AcknowledgeListNode> sent_;
    AcknowledgedList acknowledged_;
    NetworkIntrusiveList<OutboundAcknowledgmentNode> received_;
    OutboundAcknowledgmentNode* ackStart_ = nullptr;
    bool firstReceiveSinceSend_ = true;
    uint8_t sequence_ = 0;
    int packetsSent_ = 0;
    int packetsResent_ = 0;
    ProgressiveMeanSampler<float, 5> roundTripTime_{0.5f};
    int emptyReceives_ = 0;
    ProgressiveMeanSampler<float, 6> lossRatio_{0.0f};
    std::bitset<256> droppedSequences_;
    const BaseSocket* socketCounters_ = nullptr;
    int refusedDatagrams_ = 0;
    int wrongSizeDatagrams_ = 0;
    int failedSends_ = 0;
    // A run of failed sends is under way (only its first is reported).
    bool sendFailing_ = false;
};

}  // namespace Vantorin
