#pragma once

#include <functional>

#include "core/Stopwatch.h"
#include "network/BroadcastSocket.h"
#include "network/Listener.h"
#include "network/ListenerMessage.h"

namespace Vantorin {
namespace Listener {

// Finds a server by broadcasting hellos and connects to the one its owner
// picks. Searching: a server's hello goes to the server-found callback, whose
// owner calls ConnectTo. Connecting: the request is sent every 0.1 s until
// the server accepts (its reply names the port of the socket it opened for
// this client) or declines, or 3 s pass (back to Searching). Confirming: the
// discovery socket becomes the session's socket and the client's listener
// message travels reliably; once acknowledged, the session goes to the owner
// (SessionReady) and the listener stops. A confirmation that does not
// complete within 3 s of ConnectTo ends the attempt: the session is closed,
// kHandshakeFailed is returned from then on, and the owner restarts the
// listener (Stop, Start).
class ClientListener : public NetworkMemoryObject {
public:
    enum State { Stopped, Searching, Connecting, Confirming, Failed };
    // The discovery socket went to a session that then failed.
    static constexpr int kHandshakeFailed = 8;

    using ServerFoundCallback =
        std::function<int(const BaseSocket::Remote& server, const ListenerPacket& hello)>;

    ClientListener();
    ~ClientListener() override;
    ClientListener(const ClientListener&) = delete;
    ClientListener& operator=(const ClientListener&) = delete;

    int Start(ServerFoundCallback serverFound, MessageSentCallback messageSent);
    int Stop();
    // Runs the current state; SessionReady puts the finished session in `slot`.
    int Update(Session*& slot);
    int BroadcastHello();
    void ConnectTo(const BaseSocket::Remote& server, const ListenerPacket& hello);

    State GetState() const { return state_; }
    bool WasDeclined() const { return declined_; }
    // The session being confirmed (tests).
    Session* GetSession() const { return session_; }
    const BroadcastSocket& GetSocket() const { return socket_; }

private:
    int Search(Session*& slot);
    int Connect(Session*& slot);
    int Confirm(Session*& slot);
    void DropSession();

    ListenerPacket receivePacket_;
    ListenerPacket hello_;
    ListenerPacket request_;
    ListenerMessage message_;
    ServerFoundCallback serverFound_;
    Stopwatch receiveTimer_;
    Stopwatch requestTimer_;
    BroadcastSocket socket_;
    Session* session_ = nullptr;
    BaseSocket::Remote lastSender_;
    BaseSocket::Remote server_;
    MessageSentCallback messageSent_;
    FailureReports failures_{"client"};
    bool declined_ = false;
    State state_ = Stopped;
};

}  // namespace Listener
}  // namespace Vantorin
