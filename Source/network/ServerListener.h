#pragma once

#include <functional>

#include "core/Stopwatch.h"
#include "network/BroadcastSocket.h"
#include "network/Listener.h"

namespace Vantorin {
namespace Listener {

// Answers clients' hellos on the discovery port and accepts them one at a
// time. Idle: a hello is answered with the server's hello (its data area
// filled by the hello callback); a connect request makes the sender the
// pending client, with a session on a new socket whose port the accepted
// reply names. Confirming: the pending client's listener message completes
// the handshake (SessionReady: the session goes to the owner, back to Idle);
// 3 s without it, or a session time-out, drops the client. Requests of the
// pending client get the same reply again; other clients wait, unless the
// pending one has not said a word on its session for kPendingSilenceSeconds:
// then the next requester takes its place. Until it confirms, the pending
// session keeps nothing but the confirmation. Each poll
// (every 0.1 s) drains the discovery port, up to a bound, so a client's
// repeated requests cannot pile up and re-accept it later as a ghost; the
// remote filter lets the owner ignore clients that already have a session.
class ServerListener : public NetworkMemoryObject {
public:
    enum State { Stopped, Idle, Confirming };

    using RemoteFilter = std::function<int(const BaseSocket::Remote& remote)>;
    using AcceptFilter =
        std::function<int(const BaseSocket::Remote& remote, const ListenerPacket& request)>;
    using HelloCallback = std::function<int(ListenerPacket& hello)>;

    ServerListener();
    ~ServerListener() override;
    ServerListener(const ServerListener&) = delete;
    ServerListener& operator=(const ServerListener&) = delete;

    // Filters may be empty: they then accept everything. PortTaken when
    // another socket holds the discovery port, NotStarted when it cannot be
    // opened for another reason.
    int Start(MessageSentCallback messageSent, HelloCallback hello,
              RemoteFilter remoteFilter = nullptr, AcceptFilter acceptFilter = nullptr);
    int Stop();
    int Update(Session*& slot);
    // From the next Start, the discovery port is not shared with another
    // program's sockets (see BaseSocket::SetExclusive).
    void SetExclusivePort(bool exclusive) { socket_.SetExclusive(exclusive); }

    State GetState() const { return state_; }
    bool HasPendingClient() const { return pending_; }
    const BaseSocket::Remote& GetPendingClient() const { return pendingClient_; }
    Session* GetPendingSession() const { return pendingSession_; }
    const BroadcastSocket& GetSocket() const { return socket_; }

private:
    int Confirm(Session*& slot);
    void HandleDatagram();
    void Accept();
    void Reply(uint32_t kind);
    void DropPendingClient();

    ListenerPacket packet_;
    RemoteFilter remoteFilter_;
    AcceptFilter acceptFilter_;
    HelloCallback hello_;
    Stopwatch receiveTimer_;
    BroadcastSocket socket_;
    BaseSocket::Remote lastSender_;
    MessageSentCallback messageSent_;
    State state_ = Stopped;
    BaseSocket::Remote pendingClient_;
    bool pending_ = false;
    Session* pendingSession_ = nullptr;
    uint16_t pendingPort_ = 0;
    Stopwatch confirmationTimer_;
    FailureReports failures_{"server"};
};

}  // namespace Listener
}  // namespace Vantorin
