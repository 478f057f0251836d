#include "network/Link.h"

#include <atomic>

#include "core/Assert.h"
#include "network/Socket.h"

namespace Vantorin {

namespace {

std::atomic<bool> moduleInitialized{false};

// A send that would block is tried again at once, but not for ever: a
// datagram that still cannot leave counts as lost, and the session's
// resending covers it like any other loss.
constexpr int kMaxSendAttempts = 1000;

// After this many empty receives in a row, every further one raises the
// round-trip estimate, so resends slow down while the peer is silent.
constexpr int kEmptyReceivesBeforeBackOff = 10;
constexpr float kBackOffSeconds = 0.013f;

}  // namespace

bool Link::IsNewer(uint8_t a, uint8_t b, int& distance) {
    const int d = static_cast<int>(a) - static_cast<int>(b);
    if ((d > 0 && d < 127) || d < -127) {
        distance = d < 0 ? d + 256 : d;
        return true;
    }
    distance = d >= 127 ? 256 - d : -d;
    return false;
}

bool Link::IsOlder(uint8_t a, uint8_t b) {
    const int d = static_cast<int>(a) - static_cast<int>(b);
    return (d > -127 && d < 0) || d > 127;
}

void Link::SetModuleInitialized(bool initialized) {
    moduleInitialized = initialized;
}
bool Link::IsModuleInitialized() {
    return moduleInitialized;
}

Link::Link() {
    OutboundAcknowledgmentNode* first = new OutboundAcknowledgmentNode(0, true);
    if (first != nullptr) received_.PushBack(first);
    ackStart_ = first;
}

Link::~Link() {
    (void)Close();
    // Close leaves a socket that is not open in place for its owner to open;
    // once the link is gone nobody can.
    delete socket_;
}

Link::Result Link::CreateSocket() {
    VANTORIN_ASSERT(AssertError, IsOpen());
    if (socket_ == nullptr) socket_ = new Socket();
    return Ok;
}

void Link::AdoptSocket(Socket* socket) {
    VANTORIN_ASSERT(AssertError, socket_ != nullptr);
    if (socket_ != nullptr && socket_ != socket) delete socket_;
    socket_ = socket;
}

bool Link::IsOpen() const {
    return socket_ != nullptr && socket_->IsOpen();
}

Link::Result Link::Reset() {
    sequence_ = 0;
    socketCounters_ = nullptr;
    if (received_.Empty()) {
        OutboundAcknowledgmentNode* first = new OutboundAcknowledgmentNode(0, true);
        if (first != nullptr) received_.PushBack(first);
    }
    if (sent_.Empty()) {
        AcknowledgeListNode* first = new AcknowledgeListNode(0, true);
        if (first != nullptr) sent_.PushBack(first);
    }
    ackStart_ = received_.Empty() ? nullptr : &*received_.Begin();
    firstReceiveSinceSend_ = true;
    packetsSent_ = 0;
    packetsResent_ = 0;
    refusedDatagrams_ = 0;
    wrongSizeDatagrams_ = 0;
    failedSends_ = 0;
    sendFailing_ = false;
    roundTripTime_.Reset(0.5f);
    emptyReceives_ = 0;
    lossRatio_.Reset(0.0f);
    return Ok;
}

Link::Result Link::Close() {
    sent_.DeleteAll();
    acknowledged_.DeleteAll();
    received_.DeleteAll();
    ackStart_ = nullptr;
    if (socket_ != nullptr && socket_->IsOpen()) {
        socket_->ClearConnected();
        const SocketResult result = socket_->Close();
        VANTORIN_ASSERT(AssertError, !result.IsOk());
        (void)result;
        delete socket_;
        socket_ = nullptr;
        return Ok;
    }
    return NoSocket;
}

Link::Result Link::Send(Packet& packet, uint16_t value, uint8_t& sequence) {
    const uint8_t next = static_cast<uint8_t>(sequence_ + 1);
    AcknowledgeListNode* record = new AcknowledgeListNode(next);
    if (record == nullptr) return NoRoom;
    sequence_ = next;
    packet.data_[0] = sequence_;
    SendPacket(packet, value, record->sendTime);
    ++packetsSent_;
    lossRatio_.AddSample(0.0f);
    sequence = sequence_;
    while (sent_.Size() > kMaxSentRecords) {
        AcknowledgeListNode* oldest = &*sent_.Begin();
        sent_.PopFront();
        delete oldest;
    }
    sent_.PushBack(record);
    return Ok;
}

Link::Result Link::Resend(Packet& packet, uint8_t sequence, uint16_t value) {
    int distance = 0;
    VANTORIN_ASSERT(AssertError, IsNewer(sequence, sequence_, distance));
    (void)distance;
    packet.data_[0] = sequence;
    Stopwatch untimed(ClockSlot::Network);
    SendPacket(packet, value, untimed);
    ++packetsResent_;
    lossRatio_.AddSample(1.0f);

    bool found = false;
    for (auto it = sent_.Last(); it != sent_.End(); --it) {
        if (it->sequence == sequence) {
            it->resent = true;
            found = true;
            break;
        }
    }
    VANTORIN_ASSERT(AssertError, !found);
    (void)found;
    return Ok;
}

void Link::SendPacket(Packet& packet, uint16_t value, Stopwatch& stopwatch) {
    VANTORIN_ASSERT(AssertError, !IsOpen());
    packet.data_[3] = 0;
    packet.data_[4] = static_cast<uint8_t>(value >> 8);
    packet.data_[5] = static_cast<uint8_t>(value);
    BuildAcknowledgement(packet.data_ + 1);
    if (!IsDropped(packet.data_[0]) && IsOpen()) {
        SocketResult result;
        for (int attempt = 0; attempt < kMaxSendAttempts; ++attempt) {
            result = socket_->Send(packet.data_, packetSize);
            if (result.code != SocketResult::SendWouldBlock) break;
        }
        // A datagram that did not leave counts as lost: the session's
        // resending covers it. Only the first failure of a run is reported,
        // as a session sends 30 datagrams a second.
        if (result.IsOk()) {
            sendFailing_ = false;
        } else {
            ++failedSends_;
            if (!sendFailing_)
                LogError(
                    "A datagram to %s:%d could not be sent (code %d, error %d): it counts "
                    "as lost until the link sends again.",
                    socket_->GetRemote().ToString().c_str(),
                    static_cast<int>(socket_->GetRemote().GetPort()), result.code, result.error);
            sendFailing_ = true;
        }
    }
    stopwatch.Start();
    firstReceiveSinceSend_ = true;
}

void Link::BuildAcknowledgement(uint8_t* bytes) const {
    bytes[0] = 0;
    bytes[1] = 0;
    if (ackStart_ == nullptr || received_.Empty()) return;

    // Up to eight records from the window start to the newest one.
    int following = 0;
    auto it = IntrusiveList<OutboundAcknowledgmentNode>::Iterator(ackStart_);
    for (auto walk = it; walk != received_.End() && following < 8; ++walk) ++following;
    // Fewer than eight: the window reaches back before its start, as far as
    // the records go, so it still holds eight whenever eight are kept.
    for (int back = 8 - following; back > 0; --back) {
        auto previous = it;
        --previous;
        if (previous == received_.End()) break;
        it = previous;
    }
    bytes[0] = it->sequence;
    for (int j = 0; j < 8 && it != received_.End(); ++j, ++it)
        if (it->received) bytes[1] |= static_cast<uint8_t>(1u << j);
}

void Link::UpdateAckStart(OutboundAcknowledgmentNode* record) {
    if (firstReceiveSinceSend_ || ackStart_ == nullptr) {
        ackStart_ = record;
        firstReceiveSinceSend_ = false;
    } else if (IsOlder(record->sequence, ackStart_->sequence)) {
        ackStart_ = record;
    }
}

Link::Result Link::RecordReceivedSequence(uint8_t sequence) {
    while (received_.Size() >= kMaxReceivedRecords) {
        OutboundAcknowledgmentNode* first = &*received_.Begin();
        // Only reachable when many datagrams arrive without a send between
        // them; the window then starts at the oldest record still kept.
        if (first == ackStart_) {
            auto second = received_.Begin();
            ++second;
            ackStart_ = &*second;
        }
        received_.PopFront();
        delete first;
    }
    if (received_.Empty()) return kRefused;

    OutboundAcknowledgmentNode* newest = &*received_.Last();
    int distance = 0;
    if (IsNewer(sequence, newest->sequence, distance)) {
        if (distance > kMaxSequenceJump) return kRefused;
        OutboundAcknowledgmentNode* record = nullptr;
        for (int i = 1; i <= distance; ++i) {
            record =
                new OutboundAcknowledgmentNode(static_cast<uint8_t>(newest->sequence + i), false);
            if (record == nullptr) return kRefused;
            received_.PushBack(record);
        }
        record->received = true;
        UpdateAckStart(record);
        return Ok;
    }

    // Not newer: walk back from the newest record, never past the oldest.
    if (distance >= received_.Size()) return kRefused;
    auto it = received_.Last();
    for (int i = 0; i < distance; ++i) --it;
    OutboundAcknowledgmentNode* record = &*it;
    const Result result = record->received ? Duplicate : Ok;
    record->received = true;
    UpdateAckStart(record);
    return result;
}

void Link::ForgetReceived(uint8_t sequence) {
    for (auto it = received_.Last(); it != received_.End(); --it) {
        if (it->sequence == sequence) {
            it->received = false;
            return;
        }
    }
}

void Link::ProcessAcknowledgments(uint8_t base, uint8_t bits) {
    if (bits == 0) return;
    // The base must name a datagram this side sent and still keeps; an
    // acknowledgement for anything else is not from a working peer.
    auto it = sent_.Last();
    while (it != sent_.End() && it->sequence != base) --it;
    if (it == sent_.End()) return;

    // Bits past the newest record acknowledge nothing that was sent.
    for (int j = 0; j < 8 && it != sent_.End(); ++j, ++it) {
        if ((bits & (1u << j)) == 0 || it->acknowledged) continue;
        AcknowledgeListNode& record = *it;
        float roundTrip = 0.0f;
        if (!record.resent) {
            record.sendTime.Stop();
            roundTrip = static_cast<float>(record.sendTime.GetElapsedTime());
        }
        AcknowledgedPacket* acknowledged =
            new AcknowledgedPacket(record.sequence, record.resent, roundTrip);
        // No room to tell the session: the record stays unacknowledged, and
        // the acknowledgement of the datagram's next resend counts instead.
        if (acknowledged == nullptr) continue;
        record.acknowledged = true;
        if (!record.resent) roundTripTime_.AddSample(roundTrip);
        acknowledged_.PushBack(acknowledged);
    }
}

void Link::CountEmptyReceive() {
    ++emptyReceives_;
    if (emptyReceives_ > kEmptyReceivesBeforeBackOff)
        roundTripTime_.AddSample(roundTripTime_.GetMean() + kBackOffSeconds);
}

Link::Result Link::Receive(Packet& packet, uint16_t& value) {
    VANTORIN_FAIL_RETURN_VALUE(!IsOpen(), NothingReceived);
    const SocketResult result = socket_->Receive(packet.data_, packetSize);
    switch (result.code) {
        case SocketResult::Ok:
            break;
        case SocketResult::ConnectionReset:
            return RemoteClosed;
        case SocketResult::SizeMismatch:
            ++wrongSizeDatagrams_;
            CountEmptyReceive();
            return NothingReceived;
        case SocketResult::NothingReceived:
        default:
            // Any other failure left no datagram in the buffer either: what
            // it holds is an old one, which must not be read again.
            CountEmptyReceive();
            return NothingReceived;
    }
    const Result recorded = RecordReceivedSequence(packet.data_[0]);
    if (recorded == kRefused) {
        ++refusedDatagrams_;
        CountEmptyReceive();
        return NothingReceived;
    }
    ProcessAcknowledgments(packet.data_[1], packet.data_[2]);
    value = static_cast<uint16_t>(packet.data_[4] << 8 | packet.data_[5]);
    emptyReceives_ = 0;
    return recorded;
}

bool Link::RunSelfTests() {
    bool passed = packetSize == 520;

    // Bits 0, 2 and 7 mark exactly window records 0, 2 and 7.
    const uint8_t decoded = 133;
    for (int j = 0; j < 8; ++j) passed &= ((decoded >> j) & 1) == (j == 0 || j == 2 || j == 7);
    const uint8_t none = 0;
    for (int j = 0; j < 8; ++j) passed &= ((none >> j) & 1) == 0;

    struct Step {
        int sequence;    // recorded; -1: no recording
        bool markSend;   // set the first-receive flag before recording
        int base, bits;  // expected acknowledgement; -1: not checked
    };
    auto run = [](const Step* steps, int count) {
        Link link;
        bool ok = true;
        for (int i = 0; i < count; ++i) {
            if (steps[i].markSend) link.SetFirstReceiveSinceSend();
            if (steps[i].sequence >= 0)
                (void)link.RecordReceivedSequence(static_cast<uint8_t>(steps[i].sequence));
            if (steps[i].base >= 0) {
                uint8_t bytes[2];
                link.BuildAcknowledgement(bytes);
                ok &= bytes[0] == steps[i].base && bytes[1] == steps[i].bits;
            }
        }
        return ok;
    };
    const Step first[] = {
        {0, false, -1, 0}, {3, false, -1, 0}, {1, false, -1, 0}, {0, false, 0, 11}};
    passed &= run(first, 4);
    const Step second[] = {{0, false, -1, 0}, {2, false, -1, 0},  {3, false, -1, 0},
                           {6, false, -1, 0}, {11, false, -1, 0}, {8, true, 4, 148},
                           {4, true, 4, 149}, {11, true, 4, 149}, {2, true, 2, 87}};
    passed &= run(second, 9);
    Step third[40];
    int count = 0;
    for (int s = 10; s <= 240; s += 10) third[count++] = {s, count > 0, -1, 0};
    for (int s : {250, 252, 253, 0, 2, 5}) third[count++] = {s, s == 250, -1, 0};
    third[count++] = {0, true, 254, 148};
    third[count++] = {251, false, 251, 167};
    third[count++] = {1, true, -1, 0};
    third[count++] = {254, false, 254, 157};
    passed &= run(third, count);
    return passed;
}

}  // namespace Vantorin
