#include "network/ServerListener.h"

#include "core/Assert.h"
#include "network/Link.h"
#include "network/ListenerMessage.h"
#include "network/Session.h"
#include "network/Socket.h"

namespace Vantorin {
namespace Listener {

ServerListener::ServerListener()
    : receiveTimer_(ClockSlot::Network), confirmationTimer_(ClockSlot::Network) {}

ServerListener::~ServerListener() {
    if (state_ != Stopped) Stop();
}

int ServerListener::Start(MessageSentCallback messageSent, HelloCallback hello,
                          RemoteFilter remoteFilter, AcceptFilter acceptFilter) {
    if (state_ != Stopped || socket_.IsOpen()) return AlreadyStarted;
    VANTORIN_ASSERT(AssertError, !messageSent || !hello);
    const SocketResult opened = socket_.Open(GetBroadcastPort());
    failures_.Opened(opened, GetBroadcastPort());
    if (!opened.IsOk()) return opened.code == SocketResult::PortInUse ? PortTaken : NotStarted;
    messageSent_ = std::move(messageSent);
    hello_ = std::move(hello);
    remoteFilter_ = std::move(remoteFilter);
    acceptFilter_ = std::move(acceptFilter);
    pending_ = false;
    state_ = Idle;
    receiveTimer_.Start();
    return Ok;
}

int ServerListener::Stop() {
    if (state_ == Stopped || !socket_.IsOpen()) return NotStarted;
    DropPendingClient();
    // Open, so it closes: a failure of the system's close leaves nothing
    // to undo.
    (void)socket_.Close();
    messageSent_ = nullptr;
    hello_ = nullptr;
    remoteFilter_ = nullptr;
    acceptFilter_ = nullptr;
    state_ = Stopped;
    return Ok;
}

int ServerListener::Update(Session*& slot) {
    VANTORIN_ASSERT(AssertError, state_ == Stopped);
    if (state_ == Stopped) return NotStarted;
    if (state_ == Confirming && Confirm(slot) == SessionReady) return SessionReady;
    if (!receiveTimer_.HasElapsed(kPollSeconds)) return Ok;
    for (int i = 0; i < kMaxDatagramsPerPoll; ++i) {
        lastSender_.Clear();
        const SocketResult result =
            socket_.ReceiveFrom(packet_.buffer_, ListenerPacket::kSize, lastSender_);
        if (result.code == SocketResult::SizeMismatch) continue;
        // Nothing with a sender is this socket's own broadcast coming back:
        // more may be waiting behind it.
        if (result.code == SocketResult::NothingReceived && lastSender_.GetPort() != 0) continue;
        if (!result.IsOk()) break;
        HandleDatagram();
    }
    return Ok;
}

void ServerListener::HandleDatagram() {
    if (remoteFilter_ && remoteFilter_(lastSender_) == Ignore) return;
    if (packet_.GetRole() != kRoleClient) return;
    if (packet_.GetKind() == kKindHello) {
        if (hello_ && hello_(packet_) != Ok) return;
        packet_.SetWords(kRoleServer, kKindHello);
        failures_.Sent(SendPacket(socket_, packet_, lastSender_));
        return;
    }
    if (packet_.GetKind() != kKindConnect) return;
    if (!pending_) {
        Accept();
    } else if (lastSender_ == pendingClient_) {
        // The reply was lost or is still on its way: the same port again.
        packet_.SetPort(pendingPort_);
        Reply(kKindAccepted);
    } else if (pendingSession_ != nullptr &&
               pendingSession_->GetSecondsSinceReceive() > kPendingSilenceSeconds) {
        // The pending client never spoke on its session: it is not coming,
        // and must not keep the next one out.
        DropPendingClient();
        Accept();
    }
}

void ServerListener::Accept() {
    if (acceptFilter_ && acceptFilter_(lastSender_, packet_) == Ignore) {
        Reply(kKindDeclined);
        return;
    }
    Session* session = new Session();
    Link* link = new Link();
    if (session == nullptr || link == nullptr) {
        delete session;
        delete link;
        return;
    }
    (void)link->CreateSocket();
    if (link->GetSocket() == nullptr) {
        delete session;
        delete link;
        return;
    }
    // Bound to every address: a client that knows this server by the
    // address it was heard on (loopback, say) is answered from that address.
    const SocketResult opened = link->GetSocket()->OpenOnAnyAddress(lastSender_);
    (void)link->Reset();
    if (!opened.IsOk() || session->Open(link, messageSent_) != Session::Ok) {
        LogError("The server could not open a socket for a client (code %d, error %d).",
                 opened.code, opened.error);
        delete link;
        delete session;
        return;
    }
    // Until it confirms, the client's session keeps nothing but the
    // confirmation: whatever else it sends is dropped on arrival.
    session->SetAcceptedType(MessageType::Listener);
    pendingSession_ = session;
    pendingClient_ = lastSender_;
    pendingPort_ = link->GetSocket()->GetPort();
    pending_ = true;
    confirmationTimer_.Start();
    state_ = Confirming;
    packet_.SetPort(pendingPort_);
    Reply(kKindAccepted);
}

void ServerListener::Reply(uint32_t kind) {
    packet_.SetWords(kRoleServer, kind);
    failures_.Sent(SendPacket(socket_, packet_, lastSender_));
}

void ServerListener::DropPendingClient() {
    if (pendingSession_ != nullptr) {
        delete pendingSession_;
        pendingSession_ = nullptr;
    }
    pendingClient_.Clear();
    pending_ = false;
    pendingPort_ = 0;
    if (state_ == Confirming) state_ = Idle;
}

int ServerListener::Confirm(Session*& slot) {
    confirmationTimer_.Stop();
    if (confirmationTimer_.GetElapsedTime() > kHandshakeSeconds ||
        pendingSession_->Update() == Session::TimedOut || !pendingSession_->IsOpen()) {
        DropPendingClient();
        return Ok;
    }
    Session::ReceivedList messages;
    pendingSession_->TakeListenerMessages(messages);
    if (messages.Empty()) return Ok;
    // Only the first counts; a second one (a confused or hostile client) is
    // dropped with it.
    const NetworkMessageBase* first = messages.Begin()->message;
    const bool confirmed = first != nullptr && first->type_ == MessageType::Listener &&
                           static_cast<const ListenerMessage*>(first)->header_ ==
                               ListenerPacketHeader{kRoleClient, kKindConnect};
    Session::DeleteReceivedMessages(messages);
    if (!confirmed) {
        DropPendingClient();
        return Ok;
    }
    pendingSession_->SetAcceptedType(-1);
    slot = pendingSession_;
    pendingSession_ = nullptr;
    DropPendingClient();
    return SessionReady;
}

}  // namespace Listener
}  // namespace Vantorin
