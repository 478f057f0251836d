/*
 * Finds a server by broadcast and turns its answer into a connected session, one step per Update
 * call. Start opens the discovery socket and begins searching; a server's hello goes to the
 * callback, which may call ConnectTo. The request is then repeated until the server accepts and
 * names a port, at which point a session takes over the socket. Once the session's first message
 * is acknowledged, the caller receives the session through `slot` and the listener is stopped
 * again.
 */
#include "network/ClientListener.h"

#include <cstring>

#include "core/Assert.h"
#include "network/Session.h"
#include "network/Socket.h"

namespace Vantorin {
namespace Listener {

ClientListener::ClientListener()
    : hello_(kRoleClient, kKindHello),
      message_(ListenerPacketHeader{kRoleClient, kKindConnect}),
      receiveTimer_(ClockSlot::Network),
      requestTimer_(ClockSlot::Network) {}

ClientListener::~ClientListener() {
    if (state_ != Stopped) Stop();
}

int ClientListener::Start(ServerFoundCallback serverFound, MessageSentCallback messageSent) {
    if (state_ != Stopped) return AlreadyStarted;
    VANTORIN_ASSERT(AssertError, !serverFound || !messageSent);
    // Port 0 lets the system pick a free port.
    const SocketResult opened = socket_.Open(0);
    failures_.Opened(opened, 0);
    if (!opened.IsOk()) return NotStarted;
    serverFound_ = std::move(serverFound);
    messageSent_ = std::move(messageSent);
    receiveTimer_.Start();
    session_ = nullptr;
    declined_ = false;
    state_ = Searching;
    return Ok;
}

int ClientListener::Stop() {
    if (state_ == Stopped) return NotStarted;
    // Creating a session moves the discovery socket into it, so an open socket here goes with a
    // null session_.
    if (socket_.IsOpen()) {
        VANTORIN_ASSERT(AssertError, session_ != nullptr);
        // Open, so it closes: a failure of the system's close leaves
        // nothing to undo.
        (void)socket_.Close();
    }
    DropSession();
    serverFound_ = nullptr;
    messageSent_ = nullptr;
    state_ = Stopped;
    return Ok;
}

void ClientListener::DropSession() {
    if (session_ == nullptr) return;
    delete session_;
    session_ = nullptr;
}

int ClientListener::BroadcastHello() {
    VANTORIN_ASSERT(AssertError, state_ == Stopped);
    if (state_ == Stopped) return NotStarted;
    // While a session is being confirmed the socket is no longer here, so the hello is skipped and
    // the call still returns Ok.
    if (socket_.IsOpen()) failures_.Sent(SendPacket(socket_, hello_, socket_.GetBroadcast()));
    return Ok;
}

// `slot` is written only when SessionReady is returned. Failed lasts until Stop is called, because
// Start refuses every state but Stopped.
int ClientListener::Update(Session*& slot) {
    switch (state_) {
        case Searching:
            return Search(slot);
        case Connecting:
            return Connect(slot);
        case Confirming:
            return Confirm(slot);
        case Failed:
            return kHandshakeFailed;
        default:
            return NotStarted;
    }
}

int ClientListener::Search(Session*&) {
    if (!receiveTimer_.HasElapsed(kPollSeconds)) return Ok;
    const SocketResult result =
        socket_.ReceiveFrom(receivePacket_.buffer_, ListenerPacket::kSize, lastSender_);
    if (!result.IsOk()) return Ok;
    if (receivePacket_.Is(kRoleServer, kKindHello) && serverFound_) {
        // A copy: the callback may start the request from it.
        const ListenerPacket hello = receivePacket_;
        const BaseSocket::Remote server = lastSender_;
        serverFound_(server, hello);
    }
    return Ok;
}

void ClientListener::ConnectTo(const BaseSocket::Remote& server, const ListenerPacket& hello) {
    VANTORIN_ASSERT(AssertError, state_ == Stopped);
    // Only the first call in a search counts: once a request is under way, further servers are
    // ignored.
    if (state_ != Searching) return;
    server_ = server;
    // The request is the server's own hello with role and kind rewritten, so the rest of the
    // packet goes back as it came.
    request_ = hello;
    request_.SetWords(kRoleClient, kKindConnect);
    state_ = Connecting;
    failures_.Sent(SendPacket(socket_, request_, server_));
    requestTimer_.Start();
    receiveTimer_.Start();
}

int ClientListener::Connect(Session*&) {
    requestTimer_.Stop();
    if (requestTimer_.GetElapsedTime() > kHandshakeSeconds) {
        // The socket is still open at this stage, so a server that stays silent only sends the
        // listener back to searching.
        state_ = Searching;
        return Ok;
    }
    if (!receiveTimer_.HasElapsed(kPollSeconds)) return Ok;
    // Datagrams can be lost, so the request is repeated at each poll.
    failures_.Sent(SendPacket(socket_, request_, server_));
    // Read until the server's reply or nothing is left; everything else on
    // the discovery port is dropped.
    for (int read = 0;; ++read) {
        // The limit keeps a busy port from holding up one Update; what remains is read at the next
        // poll.
        if (read == kMaxDatagramsPerPoll) return Ok;
        // The port test below takes a nonzero port as a sign that a datagram arrived. Without this
        // reset, a sender left from an earlier read would make an empty queue look like an own
        // datagram.
        lastSender_.Clear();
        const SocketResult result =
            socket_.ReceiveFrom(receivePacket_.buffer_, ListenerPacket::kSize, lastSender_);
        if (result.code == SocketResult::SizeMismatch) continue;
        // Its own hello coming back: more may wait behind it.
        if (result.code == SocketResult::NothingReceived && lastSender_.GetPort() != 0) continue;
        if (!result.IsOk()) return Ok;
        if (lastSender_ != server_) continue;
        break;
    }
    if (receivePacket_.GetRole() != kRoleServer) return Ok;
    if (receivePacket_.GetKind() == kKindDeclined) {
        declined_ = true;
        state_ = Searching;
        return Declined;
    }
    if (receivePacket_.GetKind() != kKindAccepted) return Ok;
    const uint16_t port = receivePacket_.GetPort();
    // A server names the socket it opened; port 0 names none.
    if (port == 0) return Ok;
    // The session talks to the same server address, but at the port named in the reply.
    BaseSocket::Remote serverSession = server_;
    serverSession.address_.SetPort(port);
    if (CreatePeerSession(session_, KeepListenerMessage, socket_, serverSession) != Ok) {
        // If the socket is still here the search can go on; if it was already given up, nothing is
        // left to listen with.
        state_ = socket_.IsOpen() ? Searching : Failed;
        return state_ == Failed ? kHandshakeFailed : Ok;
    }
    // This resend test serves the handshake only; Confirm puts the regular one in place before
    // handing the session over.
    session_->SetResendTest(&Session::IsResendDueFixed, 0.0f);
    if (session_->QueueMessage(&message_) != Session::Ok) {
        // The discovery socket went to the session: the owner starts over.
        DropSession();
        state_ = Failed;
        return kHandshakeFailed;
    }
    state_ = Confirming;
    return Ok;
}

int ClientListener::Confirm(Session*& slot) {
    requestTimer_.Stop();
    // The request timer was started in ConnectTo and not restarted since, so kHandshakeSeconds
    // covers request and confirmation together. Running out fails here, since the discovery socket
    // is gone.
    if (requestTimer_.GetElapsedTime() > kHandshakeSeconds) {
        DropSession();
        state_ = Failed;
        return kHandshakeFailed;
    }
    if (session_->Update() == Session::TimedOut) {
        DropSession();
        state_ = Failed;
        return kHandshakeFailed;
    }
    if (!session_->IsOpen()) {
        DropSession();
        state_ = Failed;
        return kHandshakeFailed;
    }
    session_->GetStatistics().socketCounters = session_->GetLink()->GetSocket();
    const Session::Statistics& statistics = session_->GetStatistics();
    if (statistics.reliableQueued != 0 || statistics.packetsWithReliable != 0) return Ok;
    // The listener message has been acknowledged.
    session_->SetResendTest(&Session::IsResendDue, Session::kResendFactor);
    // Set only now, so the owner's callback is not attached while the listener's own message is
    // under way.
    session_->SetMessageSentCallback(messageSent_);
    slot = session_;
    // Ownership passes to the caller. Clearing the pointer keeps a later Start and Stop from
    // touching the session.
    session_ = nullptr;
    serverFound_ = nullptr;
    messageSent_ = nullptr;
    state_ = Stopped;
    return SessionReady;
}

}  // namespace Listener
}  // namespace Vantorin
