#pragma once

#include "core/Stopwatch.h"
#include "network/BroadcastSocket.h"
#include "network/Listener.h"
#include "network/ListenerMessage.h"

namespace Vantorin {
namespace Listener {

// Pairs two equal peers on the discovery port. Listening: a hello goes out
// every second; the peer that first hears the other's hello offers (its
// discovery socket becomes a session towards the other, which carries a copy
// of its listener message until acknowledged: SessionReady). The other peer
// notices the first link datagram on its discovery port (a datagram longer
// than a listener packet), answers with a session towards its sender and
// waits for the offered message (Confirming: SessionReady). Answering ends
// 1 s after the sign when no link datagram follows; a stage that takes more
// than 3 s, or a session time-out, starts the peer over.
class PeerListener : public NetworkMemoryObject {
public:
    enum State { Stopped, Listening, Offering, Answering, Confirming };

    // Seconds a peer waits, after the sign, for the link datagram it answers.
    static constexpr double kAnswerSeconds = 1.0;

    PeerListener();
    ~PeerListener() override;
    PeerListener(const PeerListener&) = delete;
    PeerListener& operator=(const PeerListener&) = delete;

    // Starts listening; PortTaken when another socket holds the discovery
    // port (a session this listener handed out, say), NotStarted when it
    // cannot be opened for another reason.
    int Start(MessageSentCallback messageSent);
    // From the next Start, the discovery port is not shared with another
    // program's sockets (see BaseSocket::SetExclusive).
    void SetExclusivePort(bool exclusive) { socket_.SetExclusive(exclusive); }
    // Without closing, the socket and a half-built session stay (a caller's
    // slip when either exists, reported); the next Start closes them.
    int Stop(bool close = true);
    int Update(Session*& slot);

    State GetState() const { return state_; }
    Session* GetSession() const { return session_; }
    const BroadcastSocket& GetSocket() const { return socket_; }

private:
    int Restart();
    // Closes the session being built and the discovery socket, if open.
    void CloseOwned();
    int StopAndRestart();
    int Listen(Session*& slot);
    int Offer(Session*& slot);
    int Answer(Session*& slot);
    int Confirm(Session*& slot);
    // The session to hand out, or none when it failed.
    int HandOut(Session*& slot);

    ListenerPacket receivePacket_;
    ListenerPacket hello_;
    ListenerMessage message_;
    Stopwatch receiveTimer_;
    Stopwatch broadcastTimer_;
    Stopwatch answerTimer_;
    BroadcastSocket socket_;
    BaseSocket::Remote lastSender_;
    Session* session_ = nullptr;
    MessageSentCallback messageSent_;
    FailureReports failures_{"peer"};
    State state_ = Stopped;
};

}  // namespace Listener
}  // namespace Vantorin
