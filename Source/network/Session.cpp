/*
 * Turns queued messages into numbered datagrams on a Link, and received datagrams back into
 * messages. Each Update runs the tick step in state_ when it is due and then one step of packer_,
 * so a packet fills up between two sends. A packet has a reliable section and an unreliable tail;
 * it stays in resendQueue_ until its number is acknowledged, and a resend repeats the section with
 * a fresh tail. Arriving reliable sections are delivered in number order, early ones waiting in
 * held_, while unreliable messages are delivered at once. Open must succeed before messages can be
 * queued.
 */
#include "network/Session.h"

#include <algorithm>

#include "core/Assert.h"
#include "network/MessageSerializer.h"
#include "network/NetworkMessageBase.h"
#include "network/Socket.h"

namespace Vantorin {

namespace {

// The type value of the listeners' handshake message.
constexpr int kListenerMessageType = 22;

// Null while no serializer exists. QueueMessage and ReadDatagram test for that, but WriteQueued
// uses the result directly, so the serializer has to exist as long as messages wait in a queue.
const MessageSerializer* Serializer() {
    return MessageSerializer::Exists() ? MessageSerializer::Instance() : nullptr;
}

// FNV-1a over the whole datagram: a network duplicate is byte for byte the
// same, while a resend differs at least in its unreliable messages or its
// acknowledgements.
uint64_t Fingerprint(const uint8_t* bytes, int size) {
    uint64_t hash = 14695981039346656037ull;
    for (int i = 0; i < size; ++i) {
        // The exclusive or comes before the multiplication, as FNV-1a requires; the unsigned
        // product wraps modulo 2^64.
        hash ^= bytes[i];
        hash *= 1099511628211ull;
    }
    return hash;
}

}  // namespace

// The sendOrder node points back to this object, which is how BeginPacket gets from sendOrder_ to
// the packet, so a packet has to stay at the address where it was built. reliableEnd starts at the
// beginning of the stream, matching zero reliable bits.
Session::BufferedPacket::BufferedPacket() : sendTime(ClockSlot::Network) {
    sendOrder.packet = this;
    reliableEnd = BitStreamWriter(packet.data_ + kStreamOffset, 0, kPayloadBits, false);
}

Session::Statistics::Statistics() = default;

// Runs on each Open. The resendQueue pointer is left alone, because the Session constructor sets
// it once.
void Session::Statistics::Reset() {
    socketCounters = nullptr;
    reliableQueued = unreliableQueued = packetsWithReliable = 0;
    expiredShare.Reset(0.0f);
    payloadUsage.Reset(0.0f);
    reliableShare.Reset(0.0f);
    // Halfway between the 0 and 1 that ReadPacket samples, since the first samples are blended
    // with this value.
    packetsPerTick.Reset(0.5f);
    messagesPerSentPacket.Reset(0.0f);
    messagesPerReceivedPacket.Reset(0.0f);
    synchronization = 1.0f;
    invalidPackets = duplicateDatagrams = repeatedReliableSections = 0;
    droppedMessages = unmatchedAcknowledgements = 0;
    deferredDatagrams = unacceptedMessages = 0;
    reliableBitsTaken = 0;
}

Session::Session(ClockSlot slot) : slot_(slot), tickTimer_(slot), receiveTimer_(slot) {
    statistics_.resendQueue = &resendQueue_;
}

Session::~Session() {
    (void)Close();
}

// On Ok the session owns the link and Close deletes it; on NotOpen the link stays with the caller,
// which is why ServerListener::Accept deletes both itself.
Session::Result Session::Open(Link* link, MessageSentCallback messageSent) {
    VANTORIN_ASSERT(AssertError, link == nullptr || !link->IsOpen());
    VANTORIN_ASSERT(AssertError, !messageSent);
    if (VANTORIN_FAILED(link_ != nullptr) || link == nullptr || !link->IsOpen()) return NotOpen;
    link_ = link;
    statistics_.Reset();
    messageSent_ = std::move(messageSent);
    bufferingReceivedMessages_ = true;
    deliver_ = [this](MessageReceived* message) { received_.PushBack(message); };
    ClearReceiveOrder();
    refusalReported_ = false;
    admitting_ = true;
    acceptedType_ = -1;
    fellBehind_ = false;
    sentSinceAcknowledged_ = 0;
    // The first due tick sends, and BeginPacket gives the packer a packet to fill before then.
    state_ = &Session::SendPacket;
    BeginPacket();
    receiveTimer_.Start();
    tickTimer_.Start();
    return Ok;
}

bool Session::IsOpen() const {
    return link_ != nullptr && link_->IsOpen();
}

bool Session::MustWait(const NetworkMessageBase& message) const {
    return message.reliable_ && IsFullOfReliable() && IsRemoteKeepingUp();
}

// On NotOpen the message stays with the caller and no callback runs. On MessageDropped and
// FellBehind, messageSent_ has already been called with it when this returns. On Ok it waits in a
// queue, and the callback comes when it is packed, expires, is dropped or the session closes.
Session::Result Session::QueueMessage(NetworkMessageBase* message) {
    VANTORIN_ASSERT(AssertError, !IsOpen() || message == nullptr);
    const MessageSerializer* serializer = Serializer();
    if (!IsOpen() || message == nullptr || serializer == nullptr) return NotOpen;
    const int bits = message->GetBitSize() + serializer->GetTypeBits();
    auto release = [this, message](Result result) {
        ++statistics_.droppedMessages;
        if (messageSent_) messageSent_(message);
        return result;
    };
    if (fellBehind_) return release(MessageDropped);
    if (statistics_.reliableQueued + statistics_.unreliableQueued >= kMaxQueuedMessages &&
        !DropOldestUnreliable()) {
        // Only reliable messages wait: a reliable one more means that the
        // remote cannot keep up, an unreliable one is not worth waiting for.
        if (!message->reliable_) return release(MessageDropped);
        // This lasts until the next Open: later messages are dropped at once, and Update returns
        // FellBehind without ticking or packing.
        fellBehind_ = true;
        return release(FellBehind);
    }
    MessageToSend* record = nullptr;
    if (bits <= kPayloadBits) record = new MessageToSend(message, static_cast<uint16_t>(bits));
    if (record == nullptr) {
        // It could never be sent (or there is no room to queue it): the
        // owner gets it back now rather than never.
        if (bits > kPayloadBits)
            LogError("A message of type %d takes %d bits; a packet holds %d.", message->type_, bits,
                     kPayloadBits);
        return release(MessageDropped);
    }
    if (message->reliable_) {
        reliableQueues_[message->ordering_].PushBack(record);
        ++statistics_.reliableQueued;
        statistics_.reliableShare.AddSample(1.0f);
    } else {
        unreliableQueues_[message->ordering_].PushBack(record);
        ++statistics_.unreliableQueued;
        statistics_.reliableShare.AddSample(0.0f);
    }
    return Ok;
}

// Compares just the front message of each queue, by the start of its timestamp, and drops the
// earliest. Returns false when no unreliable message is queued, so QueueMessage knows that no room
// was made.
bool Session::DropOldestUnreliable() {
    NetworkIntrusiveList<MessageToSend>* oldest = nullptr;
    for (auto& entry : unreliableQueues_) {
        NetworkIntrusiveList<MessageToSend>& list = entry.second;
        if (list.Empty()) continue;
        if (oldest == nullptr || list.Begin()->message->timestamp_.GetStart() <
                                     oldest->Begin()->message->timestamp_.GetStart())
            oldest = &list;
    }
    if (oldest == nullptr) return false;
    MessageToSend* record = &*oldest->Begin();
    oldest->PopFront();
    --statistics_.unreliableQueued;
    ++statistics_.droppedMessages;
    if (messageSent_) messageSent_(record->message);
    delete record;
    return true;
}

// Reads a copy, so the running timer is not stopped. Before the first datagram the time counts
// from Open, which is what lets ServerListener notice a pending client that has never spoken.
double Session::GetSecondsSinceReceive() const {
    Stopwatch since = receiveTimer_;
    since.Stop();
    return since.GetElapsedTime();
}

// Writes at most one message per call, whether or not a tick is due, so how full a packet gets
// depends on how often this is called between two sends.
Session::Result Session::Update() {
    VANTORIN_FAIL_RETURN_VALUE(!IsOpen(), NotOpen);
    if (fellBehind_) return FellBehind;
    if (tickTimer_.HasElapsed(kTickSeconds)) {
        // Only a time-out ends the call early; after any other result the packer still runs.
        if ((this->*state_)() == TimedOut) return TimedOut;
    }
    (void)(this->*packer_)();
    return Ok;
}

Session::Result Session::Close() {
    if (link_ == nullptr) return NotOpen;
    const bool wasOpen = link_->IsOpen();
    // The queues go first, while messageSent_ is still set, so that the owner gets each unsent
    // message back.
    ClearQueues(reliableQueues_);
    ClearQueues(unreliableQueues_);
    DeleteReceivedMessages(received_);
    ClearReceiveOrder();
    while (!sendOrder_.Empty()) sendOrder_.PopFront();
    // The nodes of sendOrder_ are members of these packets, so that list had to be emptied before
    // they are deleted.
    resendQueue_.DeleteAll();
    currentPacket_ = nullptr;
    packer_ = &Session::PackNothing;
    messageSent_ = nullptr;
    deliver_ = nullptr;
    (void)link_->Close();
    delete link_;
    link_ = nullptr;
    return wasOpen ? Ok : NotOpen;
}

void Session::ClearQueues(Queues& queues) {
    for (auto& entry : queues) {
        NetworkIntrusiveList<MessageToSend>& list = entry.second;
        while (!list.Empty()) {
            MessageToSend* record = &*list.Begin();
            list.PopFront();
            if (messageSent_) messageSent_(record->message);
            delete record;
        }
    }
    queues.clear();
    // Both counts become zero whichever map was passed, so the two maps have to be cleared
    // together, as Close does.
    statistics_.reliableQueued = statistics_.unreliableQueued = 0;
}

Session::Result Session::FlushReceivedMessages() {
    VANTORIN_ASSERT(AssertError, bufferingReceivedMessages_,
                    "Do not try to flush the messages if they are already being buffered!");
    // Still buffering, every message would go straight back into the buffer.
    if (bufferingReceivedMessages_ || !deliver_) return Ok;
    while (!received_.Empty()) {
        MessageReceived* record = &*received_.Begin();
        // Unlinked before delivery, because deliver_ may put the record into another list or
        // delete it.
        received_.PopFront();
        deliver_(record);
    }
    return Ok;
}

// Moves everything one way, in order of arrival, into a list that has to be empty; otherwise
// nothing moves. The records then belong to the caller, who can free them with
// DeleteReceivedMessages.
void Session::SwapReceivedMessages(ReceivedList& list) {
    VANTORIN_ASSERT(AssertError, !IsOpen() || !list.Empty());
    if (!list.Empty()) return;
    while (!received_.Empty()) {
        MessageReceived* record = &*received_.Begin();
        received_.PopFront();
        list.PushBack(record);
    }
}

void Session::TakeListenerMessages(ReceivedList& list) {
    VANTORIN_ASSERT(AssertError, !IsOpen() || !list.Empty());
    for (auto it = received_.Begin(); it != received_.End();) {
        MessageReceived* record = &*it;
        // Stepped on before Remove, which takes the record out of the list being walked.
        ++it;
        if (record->message != nullptr && record->message->type_ == kListenerMessageType) {
            received_.Remove(record);
            list.PushBack(record);
        }
    }
}

void Session::DeleteReceivedMessages(ReceivedList& list) {
    while (!list.Empty()) {
        MessageReceived* record = &*list.Begin();
        list.PopFront();
        DeleteMessage(record->message);
        delete record;
    }
}

// Messages made by ReadMessage go back through the serializer's Delete, while the records around
// them are deleted directly.
void Session::DeleteMessage(NetworkMessageBase* message) {
    if (message == nullptr) return;
    const MessageSerializer* serializer = Serializer();
    if (serializer != nullptr) serializer->Delete(message);
}

void Session::SetMessageSentCallback(MessageSentCallback messageSent) {
    VANTORIN_FAIL_RETURN(!messageSent);
    messageSent_ = std::move(messageSent);
}

// The limit is a multiple of the round trip. With a factor of 2 and a round trip of 0.1 s the
// limit is 0.2 s, so a packet sent 0.25 s ago is due and timeLeft is -0.05. Without a link, 0.5 s
// stands in for the round trip.
bool Session::IsResendDue(BufferedPacket& packet, float& timeLeft) {
    if (link_ != nullptr) link_->SetSocketCounters(link_->GetSocket());
    packet.sendTime.Stop();
    const float elapsed = static_cast<float>(packet.sendTime.GetElapsedTime());
    const float limit = resendFactor_ * (link_ != nullptr ? link_->GetRoundTripTime() : 0.5f);
    timeLeft = limit - elapsed;
    return elapsed > limit;
}

// Here resendFactor_ is itself the limit in seconds, and the round trip plays no part.
bool Session::IsResendDueFixed(BufferedPacket& packet, float& timeLeft) {
    packet.sendTime.Stop();
    const float elapsed = static_cast<float>(packet.sendTime.GetElapsedTime());
    timeLeft = resendFactor_ - elapsed;
    return elapsed > resendFactor_;
}

// Checks that a new packet starts with no reliable bits, both in its counter and in the two header
// bytes that SendPacket fills in later.
bool Session::RunSelfTest() {
    BufferedPacket* packet = new BufferedPacket();
    if (packet == nullptr) return false;
    const bool passed = packet->reliableBits == 0 &&
                        packet->packet.data_[kReliableBitsOffset] == 0 &&
                        packet->packet.data_[kReliableBitsOffset + 1] == 0;
    VANTORIN_ASSERT(AssertError, !passed);
    delete packet;
    return passed;
}

// Ticks ---------------------------------------------------------------------

Session::Result Session::ReceiveTick() {
    const Result result = ReadPacket();
    if (result != Ok) return result;
    // Judged after the read, so a datagram that has just come in restarts the timer before the
    // time-out is tested.
    receiveTimer_.Stop();
    if (IsTimedOut(static_cast<float>(receiveTimer_.GetElapsedTime()))) return TimedOut;
    state_ = &Session::SendPacket;
    return Ok;
}

// Takes turns with ReceiveTick but begins by receiving as well: tick 1 receives and sends, tick 2
// receives, tick 3 receives and sends again.
Session::Result Session::SendPacket() {
    if (ReceiveTick() == TimedOut) return TimedOut;
    // StartNewPacket leaves no current packet when the allocation fails and there is nothing to
    // resend; this tick tries again instead of sending.
    if (currentPacket_ == nullptr) {
        BeginPacket();
        state_ = &Session::ReceiveTick;
        return Ok;
    }
    BufferedPacket& packet = *currentPacket_;
    // A packet that leaves while reliable messages are still being packed
    // has not marked the end of its reliable section yet; its resends need it.
    if (packer_ == &Session::PackReliable) SaveReliableEnd();
    // High byte first, the order in which ReadDatagram joins them: 300 bits are written as 1 and
    // 44, and 1 * 256 + 44 gives 300 again.
    packet.packet.data_[kReliableBitsOffset] = static_cast<uint8_t>(packet.reliableBits >> 8);
    packet.packet.data_[kReliableBitsOffset + 1] = static_cast<uint8_t>(packet.reliableBits);
    statistics_.messagesPerSentPacket.AddSample(static_cast<float>(messagesInPacket_));
    // May be 0: an empty packet is still sent, and its arrival restarts the receive timer of the
    // remote session.
    const uint16_t bitsUsed = static_cast<uint16_t>(kPayloadBits - freeBits_);
    // A resend keeps its first number, by which the receiver can tell whether it has already taken
    // the reliable section.
    if (resending_) {
        (void)link_->Resend(packet.packet, packet.sequence, bitsUsed);
    } else if (link_->Send(packet.packet, bitsUsed, packet.sequence) != Link::Ok) {
        // No room for the link's record of it: the packet stays the current
        // one and goes at the next sending tick.
        state_ = &Session::ReceiveTick;
        return Ok;
    }
    packet.sendTime.Start();
    if (sentSinceAcknowledged_ < kLagLimit) ++sentSinceAcknowledged_;
    statistics_.payloadUsage.AddSample(static_cast<float>(bitsUsed) / kPayloadBits);
    // Acknowledgements wait until the current packet has gone out, because a match deletes the
    // packet and a resend being packed could be the one. After this call currentPacket_ may point
    // to a deleted packet; BeginPacket sets it anew, so nothing may use it in between.
    HandleAcknowledgements();
    BeginPacket();
    state_ = &Session::ReceiveTick;
    return Ok;
}

// Sending -------------------------------------------------------------------

void Session::BeginPacket() {
    messagesInPacket_ = 0;
    if (resendQueue_.Empty()) {
        statistics_.synchronization = 1.0f;
        StartNewPacket();
        return;
    }
    BufferedPacket* first = &*resendQueue_.Begin();
    // The two lists hold the same packets in different orders: sendOrder_ by when they were
    // started, resendQueue_ with each resent packet moved to the back. The lag is measured from
    // the oldest, but the resend takes the front of resendQueue_.
    const BufferedPacket* oldest = sendOrder_.Begin()->packet;
    // The cast keeps the distance right when the numbers wrap: from 250 to 3 the difference is
    // -247, which becomes 9.
    const int lag = static_cast<uint8_t>(link_->GetSequence() - oldest->sequence);
    // Worked out in double: in single precision 77 steps round to exactly 1
    // and would stop new packets one number early; this way 77 leaves a tiny
    // positive value and the limit is 78, the lag the receivers allow for.
    statistics_.synchronization = static_cast<float>(
        std::max(0.0, 1.0 - static_cast<double>(lag) * static_cast<double>(kLagStep)));
    float timeLeft = 0.0f;
    // At zero synchronization no new number may be used, so the front packet is resent even if its
    // time has not come.
    if (statistics_.synchronization == 0.0f || (this->*resendTest_)(*first, timeLeft))
        ResendPacket(first);
    else
        StartNewPacket();
}

void Session::ResendPacket(BufferedPacket* packet) {
    // The reliable section stays as it was sent; a fresh unreliable tail
    // follows it.
    currentPacket_ = packet;
    writer_ = packet->reliableEnd;
    writer_.unbounded_ = false;
    writer_.bitsLeft_ = kPayloadBits - packet->reliableBits;
    freeBits_ = static_cast<uint16_t>(writer_.bitsLeft_);
    // Wipes the unreliable tail of the previous sending, so none of its bits remain behind the new
    // one.
    ClearBits(writer_.current_, writer_.bitOffset_, freeBits_);
    resending_ = true;
    resendQueue_.Remove(packet);
    // At the back, so that the next resend turns to another packet first.
    resendQueue_.PushBack(packet);
    // Reliable messages may not join a packet that has already been sent: a receiver that took
    // this number before ignores its reliable section.
    packer_ = &Session::PackUnreliable;
}

void Session::StartNewPacket() {
    BufferedPacket* packet = new BufferedPacket();
    if (packet == nullptr) {
        // The arena is exhausted: nothing new goes out until packets are
        // acknowledged; the oldest is resent meanwhile.
        currentPacket_ = nullptr;
        packer_ = &Session::PackNothing;
        if (!resendQueue_.Empty()) ResendPacket(&*resendQueue_.Begin());
        return;
    }
    // From here resendQueue_ owns the packet, even before its first sending. SendPacket begins
    // another only after this one has gone out, so BeginPacket finds no unsent packet in the
    // queue.
    resendQueue_.PushBack(packet);
    sendOrder_.PushBack(&packet->sendOrder);
    currentPacket_ = packet;
    writer_ = packet->reliableEnd;
    freeBits_ = kPayloadBits;
    resending_ = false;
    packer_ = &Session::PackReliable;
}

void Session::SaveReliableEnd() {
    if (currentPacket_ != nullptr) currentPacket_->reliableEnd = writer_;
}

Session::Result Session::PackNothing() {
    return Ok;
}

// The list must not be empty, and the caller has checked that the front message fits. The message
// leaves the queue whether or not it could be written.
bool Session::WriteQueued(NetworkIntrusiveList<MessageToSend>& list, int& queued) {
    MessageToSend* record = &*list.Begin();
    const BitStreamWriter start = writer_;
    const bool written = Serializer()->WriteMessage(record->message, writer_);
    list.PopFront();
    --queued;
    if (written) {
        freeBits_ = static_cast<uint16_t>(freeBits_ - writer_.BitsSince(start));
        ++messagesInPacket_;
    } else {
        // A value that cannot travel: kept in the queue it would block
        // everything behind it.
        ++statistics_.droppedMessages;
    }
    // Tells the owner that the message is packed or dropped, not that it has arrived. A resend
    // needs only the bits kept in the packet, so the message itself is no longer needed.
    if (messageSent_) messageSent_(record->message);
    delete record;
    return written;
}

// Takes one message from the first queue that has any. A front message that does not fit ends
// packing for this packet instead of being passed over, which keeps the order within its queue.
Session::Result Session::PackReliable() {
    for (auto& entry : reliableQueues_) {
        NetworkIntrusiveList<MessageToSend>& list = entry.second;
        if (list.Empty()) continue;
        if (list.Begin()->bits > freeBits_) {
            SaveReliableEnd();
            packer_ = &Session::PackNothing;
            return PacketFull;
        }
        const uint16_t before = freeBits_;
        if (WriteQueued(list, statistics_.reliableQueued)) {
            // Counted at the packet's first reliable message; HandleAcknowledgements takes it off
            // again when the packet is acknowledged.
            if (currentPacket_->reliableBits == 0) ++statistics_.packetsWithReliable;
            // Adds what the write used up: with 200 reliable bits so far and free space falling
            // from 1000 to 940, the section becomes 260 bits.
            currentPacket_->reliableBits =
                static_cast<uint16_t>(currentPacket_->reliableBits + before - freeBits_);
        }
        return Ok;
    }
    SaveReliableEnd();
    packer_ = &Session::PackUnreliable;
    return QueueEmpty;
}

// Discards expired messages until it finds a live one, then writes that one and returns. Packing
// for this packet ends when a front message does not fit or the queues are empty.
Session::Result Session::PackUnreliable() {
    for (auto& entry : unreliableQueues_) {
        NetworkIntrusiveList<MessageToSend>& list = entry.second;
        while (!list.Empty()) {
            MessageToSend* record = &*list.Begin();
            if (record->bits > freeBits_) {
                packer_ = &Session::PackNothing;
                return PacketFull;
            }
            // A copy, so that switching the clock slot and stopping it leave the message's own
            // timestamp unchanged.
            Stopwatch age = record->message->timestamp_;
            age.SetSlot(slot_);
            age.Stop();
            if (age.GetElapsedTime() > record->message->lifetime_) {
                statistics_.expiredShare.AddSample(1.0f);
                list.PopFront();
                --statistics_.unreliableQueued;
                if (messageSent_) messageSent_(record->message);
                delete record;
                continue;
            }
            statistics_.expiredShare.AddSample(0.0f);
            WriteQueued(list, statistics_.unreliableQueued);
            return Ok;
        }
    }
    packer_ = &Session::PackNothing;
    return QueueEmpty;
}

void Session::HandleAcknowledgements() {
    Link::AcknowledgedList& acknowledged = link_->GetAcknowledged();
    while (!acknowledged.Empty()) {
        Link::AcknowledgedPacket* acknowledgement = &*acknowledged.Begin();
        acknowledged.PopFront();
        BufferedPacket* match = nullptr;
        for (BufferedPacket& packet : resendQueue_) {
            if (packet.sequence == acknowledgement->sequence) {
                match = &packet;
                break;
            }
        }
        delete acknowledgement;
        if (match == nullptr) {
            // No waiting packet has this number, for example because an earlier acknowledgement
            // already removed it.
            ++statistics_.unmatchedAcknowledgements;
            continue;
        }
        sentSinceAcknowledged_ = 0;
        if (match->reliableBits != 0) --statistics_.packetsWithReliable;
        // The node lives inside the packet, so it has to leave sendOrder_ before the packet is
        // deleted.
        sendOrder_.Remove(&match->sendOrder);
        resendQueue_.Remove(match);
        delete match;
    }
}

// Receiving -----------------------------------------------------------------

Session::Result Session::ReadPacket() {
    Link::Packet datagram;
    uint16_t bitsUsed = 0;
    const int result = link_->Receive(datagram, bitsUsed);
    if (result == Link::RemoteClosed) return RemoteClosed;
    // A number the link has seen before is still read, because a resend can bring fresh unreliable
    // messages under its old number.
    if (result != Link::Ok && result != Link::Duplicate) {
        statistics_.packetsPerTick.AddSample(0.0f);
        return Ok;
    }
    statistics_.packetsPerTick.AddSample(1.0f);
    receiveTimer_.Start();
    ReadDatagram(datagram, bitsUsed);
    return Ok;
}

// Decodes into local lists first and delivers only when the whole packet is good. A packet that
// does not decode is refused and its number used up; one that finds no room is deferred so that
// its reliable section can come again.
void Session::ReadDatagram(Link::Packet& datagram, uint16_t bitsUsed) {
    uint8_t* data = datagram.data_;
    const uint64_t fingerprint = Fingerprint(data, Link::packetSize);
    if (SeenBefore(fingerprint)) {
        ++statistics_.duplicateDatagrams;
        return;
    }
    const int reliableBits = data[kReliableBitsOffset] << 8 | data[kReliableBitsOffset + 1];
    const MessageSerializer* serializer = Serializer();
    // Tested before the sizes are used: a reliable section longer than the used bits would give
    // the tail a negative length.
    if (bitsUsed > kPayloadBits || reliableBits > bitsUsed || serializer == nullptr) {
        RefusePacket(data[0]);
        return;
    }
    const uint8_t sequence = data[0];
    // Whether its reliable section is news: the next one due, or one ahead
    // that has not arrived yet.
    const int ahead = static_cast<uint8_t>(sequence - nextReliable_);
    // With 250 due next, number 2 is 8 ahead and is news unless already marked, while number 249
    // comes out as 255 ahead, beyond kLagLimit, and so counts as old.
    const bool newSection = ahead == 0 || (ahead <= kLagLimit && !arrivedAhead_.test(sequence));
    // A packet too short for even one message passes although the buffer is full: it adds nothing,
    // and its number may be the one that later sections wait for.
    if (!Admits() && bitsUsed >= serializer->GetTypeBits()) {
        // A reliable section already taken needs nothing more; its fresh
        // unreliable messages are dropped.
        if (newSection) Defer(sequence);
        return;
    }

    // The whole packet decodes, or none of it is delivered.
    uint8_t* stream = data + kStreamOffset;
    ReceivedList reliable;
    ReceivedList unreliable;
    int count = 0;
    Decoded decoded =
        DecodeMessages(BitStreamReader(stream, 0, reliableBits, false), reliable, count);
    // The tail starts at the bit where the section ends: after 60 reliable bits, that is bit 4 of
    // byte 7.
    if (decoded == Decoded::Complete)
        decoded = DecodeMessages(BitStreamReader(stream + reliableBits / 8, reliableBits % 8,
                                                 bitsUsed - reliableBits, false),
                                 unreliable, count);
    // Comes last because a section that is due is delivered inside this call. When it returns
    // false it has moved nothing, so both lists can still be deleted below.
    if (decoded == Decoded::Complete && newSection && !AcceptReliableSection(sequence, reliable))
        decoded = Decoded::NoRoom;
    if (decoded != Decoded::Complete) {
        DeleteReceivedMessages(reliable);
        DeleteReceivedMessages(unreliable);
        if (decoded == Decoded::Invalid)
            RefusePacket(sequence);
        else if (newSection)
            Defer(sequence);
        return;
    }
    if (newSection) {
        statistics_.reliableBitsTaken += reliableBits;
    } else if (!reliable.Empty()) {
        // Delivered before (a resend or a replay), or from no working peer.
        ++statistics_.repeatedReliableSections;
        DeleteReceivedMessages(reliable);
    }
    // Only a packet that was taken is remembered; a deferred one must be readable when the same
    // bytes arrive again.
    fingerprints_[fingerprintNext_] = fingerprint;
    fingerprintNext_ = (fingerprintNext_ + 1) % kFingerprints;
    fingerprintCount_ = std::min(fingerprintCount_ + 1, kFingerprints);

    statistics_.messagesPerReceivedPacket.AddSample(static_cast<float>(count));
    DeliverAll(unreliable);
}

void Session::RefusePacket(uint8_t sequence) {
    ++statistics_.invalidPackets;
    if (!refusalReported_) {
        refusalReported_ = true;
        LogError(
            "A packet from the remote does not decode and was dropped (number %d); later "
            "refusals are only counted.",
            sequence);
    }
    // The link has acknowledged its number, so it never comes again: it counts
    // as read with nothing in it, or every later reliable section would wait
    // for it.
    const int ahead = static_cast<uint8_t>(sequence - nextReliable_);
    // A number that is already marked, or lies outside the window, holds nothing up.
    if (ahead != 0 && (ahead > kLagLimit || arrivedAhead_.test(sequence))) return;
    ReceivedList nothing;
    (void)AcceptReliableSection(sequence, nothing);
}

// Makes the link forget the number, so that the section can be accepted when it is sent again.
void Session::Defer(uint8_t sequence) {
    link_->ForgetReceived(sequence);
    ++statistics_.deferredDatagrams;
}

// The limit counts only while messages are buffered. It is tested before a packet is decoded, so
// one admitted packet can still take the buffer past it.
bool Session::Admits() const {
    if (!admitting_) return false;
    return !bufferingReceivedMessages_ || received_.Size() < kMaxBufferedMessages;
}

// count runs on across both sections of a packet, so the limit is per packet. On failure the
// messages decoded so far stay in the list for the caller to delete.
Session::Decoded Session::DecodeMessages(BitStreamReader reader, ReceivedList& into, int& count) {
    const MessageSerializer* serializer = Serializer();
    const int typeBits = serializer->GetTypeBits();
    // Leftover bits too few for a type are ignored; the second test ends the loop even if a type
    // takes no bits.
    while (reader.bitsLeft_ >= typeBits && reader.bitsLeft_ > 0) {
        if (count == kMaxMessagesPerPacket) return Decoded::Invalid;
        bool noRoom = false;
        NetworkMessageBase* message = serializer->ReadMessage(reader, &noRoom);
        if (message == nullptr) return noRoom ? Decoded::NoRoom : Decoded::Invalid;
        ++count;
        // A negative acceptedType_ lets every type through. An unwanted message has to be decoded
        // all the same, to bring the reader to the next one.
        if (acceptedType_ >= 0 && message->type_ != acceptedType_) {
            ++statistics_.unacceptedMessages;
            DeleteMessage(message);
            continue;
        }
        MessageReceived* record = new MessageReceived(message);
        if (record == nullptr) {
            DeleteMessage(message);
            return Decoded::NoRoom;
        }
        into.PushBack(record);
    }
    return Decoded::Complete;
}

// Expects a section that is due or newly ahead. With 5 due, 7 and then 6 are held; when 5 arrives
// it is delivered, followed by 6 and 7, and 8 is due next.
bool Session::AcceptReliableSection(uint8_t sequence, ReceivedList& messages) {
    const int ahead = static_cast<uint8_t>(sequence - nextReliable_);
    if (ahead == 0) {
        DeliverAll(messages);
        ++nextReliable_;
        // Sections held for the numbers that follow are due now, in order.
        while (arrivedAhead_.test(nextReliable_)) {
            arrivedAhead_.reset(nextReliable_);
            // A marked number without a held section had no reliable messages, and is simply
            // stepped over.
            if (!held_.Empty() && held_.Begin()->sequence == nextReliable_) {
                HeldSection* section = &*held_.Begin();
                held_.PopFront();
                heldMessages_ -= section->messages.Size();
                DeliverAll(section->messages);
                delete section;
            }
            ++nextReliable_;
        }
        return true;
    }
    if (!messages.Empty()) {
        if (heldMessages_ + messages.Size() > kMaxHeldMessages) return false;
        HeldSection* section = new HeldSection(sequence);
        if (section == nullptr) return false;
        heldMessages_ += messages.Size();
        while (!messages.Empty()) {
            MessageReceived* record = &*messages.Begin();
            messages.PopFront();
            section->messages.PushBack(record);
        }
        // Held sections stay sorted by their distance ahead.
        auto it = held_.Begin();
        // Distances are compared rather than numbers, so the order survives the wrap: with 254
        // due, 255 is 1 ahead and goes before 1, which is 3 ahead.
        while (it != held_.End() && static_cast<uint8_t>(it->sequence - nextReliable_) < ahead)
            ++it;
        held_.InsertBefore(it, section);
    }
    arrivedAhead_.set(sequence);
    return true;
}

void Session::DeliverAll(ReceivedList& messages) {
    while (!messages.Empty()) {
        MessageReceived* record = &*messages.Begin();
        messages.PopFront();
        if (deliver_)
            deliver_(record);
        else {
            // With no receiver set, the record and its message are freed here.
            DeleteMessage(record->message);
            delete record;
        }
    }
}

bool Session::SeenBefore(uint64_t fingerprint) const {
    for (int i = 0; i < fingerprintCount_; ++i)
        if (fingerprints_[i] == fingerprint) return true;
    return false;
}

void Session::ClearReceiveOrder() {
    // A fresh link sends its first datagram as number 1.
    nextReliable_ = 1;
    arrivedAhead_.reset();
    heldMessages_ = 0;
    while (!held_.Empty()) {
        HeldSection* section = &*held_.Begin();
        held_.PopFront();
        DeleteReceivedMessages(section->messages);
        delete section;
    }
    // Resetting the count is enough, since SeenBefore reads no entry beyond it.
    fingerprintCount_ = 0;
    fingerprintNext_ = 0;
}

}  // namespace Vantorin
