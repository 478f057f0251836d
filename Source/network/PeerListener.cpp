#include "network/PeerListener.h"

#include "core/Assert.h"
#include "network/Link.h"
#include "network/MessageSerializer.h"
#include "network/Session.h"
#include "network/Socket.h"

namespace Vantorin {
namespace Listener {

PeerListener::PeerListener()
    : hello_(kRolePeer, kKindHello),
      message_(ListenerPacketHeader{kRolePeer, kKindConnect}),
      receiveTimer_(ClockSlot::Network),
      broadcastTimer_(ClockSlot::Network),
      answerTimer_(ClockSlot::Network) {
    hello_.SetValue(0);
}

PeerListener::~PeerListener() {
    if (state_ != Stopped) Stop(true);
}

int PeerListener::Start(MessageSentCallback messageSent) {
    VANTORIN_ASSERT(AssertError, !messageSent);
    messageSent_ = std::move(messageSent);
    return Restart();
}

int PeerListener::Restart() {
    if (state_ != Stopped) return AlreadyStarted;
    // A stop without closing may have left this listener's own socket open
    // or its half-built session (which holds the discovery port): both go
    // before the port is opened again. A session already handed out is its
    // owner's; while it lives the port stays taken and the start fails.
    CloseOwned();
    const SocketResult opened = socket_.Open(GetBroadcastPort());
    failures_.Opened(opened, GetBroadcastPort());
    if (!opened.IsOk()) return opened.code == SocketResult::PortInUse ? PortTaken : NotStarted;
    receiveTimer_.Start();
    broadcastTimer_.Start();
    state_ = Listening;
    return Ok;
}

void PeerListener::CloseOwned() {
    if (session_ != nullptr) {
        delete session_;
        session_ = nullptr;
    }
    if (socket_.IsOpen()) (void)socket_.Close();
}

int PeerListener::Stop(bool close) {
    if (state_ == Stopped) return NotStarted;
    if (close) {
        CloseOwned();
    } else {
        VANTORIN_ASSERT(AssertError, socket_.IsOpen() || session_ != nullptr);
    }
    state_ = Stopped;
    return Ok;
}

int PeerListener::StopAndRestart() {
    Stop(true);
    Restart();
    return Ok;
}

int PeerListener::Update(Session*& slot) {
    switch (state_) {
        case Listening:
            return Listen(slot);
        case Offering:
            return Offer(slot);
        case Answering:
            return Answer(slot);
        case Confirming:
            return Confirm(slot);
        default:
            return NotStarted;
    }
}

int PeerListener::Listen(Session*&) {
    if (receiveTimer_.HasElapsed(kPollSeconds)) {
        const SocketResult result =
            socket_.ReceiveFrom(receivePacket_.buffer_, ListenerPacket::kSize, lastSender_);
        if (result.code == SocketResult::SizeMismatch) {
            // The other peer has built its session and sends link datagrams
            // to this port.
            state_ = Answering;
            receiveTimer_.Start();
            answerTimer_.Start();
            return Ok;
        }
        if (result.IsOk()) {
            if (!receivePacket_.Is(kRolePeer, kKindHello)) return Ok;
            if (CreatePeerSession(session_, DeleteListenerMessage, socket_, lastSender_) != Ok)
                return StopAndRestart();
            NetworkMessageBase* copy = nullptr;
            if (MessageSerializer::Exists())
                copy = MessageSerializer::Instance()->CreateMessage(MessageType::Listener);
            if (copy == nullptr) return StopAndRestart();
            static_cast<ListenerMessage*>(copy)->header_ = message_.header_;
            copy->timestamp_ = message_.timestamp_;
            copy->owner_ = 2;
            session_->SetResendTest(&Session::IsResendDueFixed, 0.0f);
            const Session::Result queued = session_->QueueMessage(copy);
            if (queued != Session::Ok) {
                // A refused message went back through the session's callback,
                // which deleted it; one the session never took is deleted here.
                if (queued == Session::NotOpen) DeleteListenerMessage(copy);
                return StopAndRestart();
            }
            state_ = Offering;
            receiveTimer_.Start();
            return Ok;
        }
    }
    if (broadcastTimer_.HasElapsed(1.0))
        failures_.Sent(SendPacket(socket_, hello_, socket_.GetBroadcast()));
    return Ok;
}

int PeerListener::HandOut(Session*& slot) {
    session_->SetResendTest(&Session::IsResendDue, Session::kResendFactor);
    session_->SetMessageSentCallback(messageSent_);
    slot = session_;
    session_ = nullptr;
    VANTORIN_ASSERT(AssertError, socket_.IsOpen());
    state_ = Stopped;
    return SessionReady;
}

int PeerListener::Offer(Session*& slot) {
    receiveTimer_.Stop();
    if (receiveTimer_.GetElapsedTime() > kHandshakeSeconds) return StopAndRestart();
    if (session_->Update() == Session::TimedOut || !session_->IsOpen()) return StopAndRestart();
    session_->GetStatistics().socketCounters = session_->GetLink()->GetSocket();
    const Session::Statistics& statistics = session_->GetStatistics();
    if (statistics.reliableQueued != 0 || statistics.packetsWithReliable != 0) return Ok;
    return HandOut(slot);
}

int PeerListener::Answer(Session*&) {
    // Measured from the sign, not from the last poll: a stray datagram (any
    // longer than a listener packet) with nothing after it must not keep the
    // peer answering, deaf to hellos, for as long as it is polled.
    answerTimer_.Stop();
    if (answerTimer_.GetElapsedTime() > kAnswerSeconds) {
        state_ = Listening;
        receiveTimer_.Start();
        return Ok;
    }
    if (!receiveTimer_.HasElapsed(kPollSeconds)) return Ok;
    uint8_t* buffer = GetListenerBuffer();
    if (buffer == nullptr) return StopAndRestart();
    const SocketResult result = socket_.ReceiveFrom(buffer, Link::packetSize, lastSender_);
    if (!result.IsOk()) return Ok;
    // The datagram itself is dropped: its link sends it again.
    if (CreatePeerSession(session_, messageSent_, socket_, lastSender_) != Ok)
        return StopAndRestart();
    state_ = Confirming;
    receiveTimer_.Start();
    return Ok;
}

int PeerListener::Confirm(Session*& slot) {
    receiveTimer_.Stop();
    if (receiveTimer_.GetElapsedTime() > kHandshakeSeconds) return StopAndRestart();
    if (session_->Update() == Session::TimedOut || !session_->IsOpen()) return StopAndRestart();
    session_->GetStatistics().socketCounters = session_->GetLink()->GetSocket();
    Session::ReceivedList messages;
    session_->TakeListenerMessages(messages);
    if (messages.Empty()) return Ok;
    const NetworkMessageBase* first = messages.Begin()->message;
    const bool confirmed = first != nullptr && first->type_ == MessageType::Listener &&
                           static_cast<const ListenerMessage*>(first)->header_ ==
                               ListenerPacketHeader{kRolePeer, kKindConnect};
    Session::DeleteReceivedMessages(messages);
    if (!confirmed) return StopAndRestart();
    return HandOut(slot);
}

}  // namespace Listener
}  // namespace Vantorin
