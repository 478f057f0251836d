#pragma once

#include <functional>
#include <thread>

#include "core/Stopwatch.h"
#include "network/NetworkIntrusiveList.h"
#include "network/NetworkQueues.h"
#include "network/Outbox.h"
#include "network/ServerListener.h"

namespace Vantorin {

// The network thread: every socket, listener and session operation runs on
// it; it meets the main thread only through the six queues (NetworkQueues).
// It plays one role at a time, chosen by commands: idle, client (find a
// server, keep one session with it; a lost session is reported and the
// search starts again) or server (accept clients, one session each, and send
// every outgoing message to all of them or to the one it names). Every loop
// yields the processor after a pass that had nothing to do, never while a
// session still has messages to pack (it packs one per update). The
// message-sent callback belongs to each thread, so several network threads
// can share a process (tests run a server and clients in one).
namespace NetworkThread {

// Players a server accepts besides itself (ids 1 to kMaxClients).
constexpr int kMaxClients = 7;
// Received messages handed to the main thread and not handed back yet
// (waiting in queue 1, being applied, or parked for their ids): many frames'
// worth (seven clients at full rate bring about 350 a frame). At the bound
// the sessions take nothing new in, so that their peers send it again later
// and a stalled main thread cannot fill the network arena (about 190 bytes
// a message, 760 KiB at the bound).
constexpr int kMaxReceivedOut = 4096;
// A server's relay backlog (reliable messages waiting in the fullest session
// of a client that still acknowledges, and received ones on their way
// through the main thread) from which it holds back the clients that sent
// the most lately: every action is relayed to every client, so one client
// sending more than a link carries would otherwise fill every session until
// the innocent ones fall behind. A quarter of a session's bound, so pacing
// starts long before anyone is disconnected.
constexpr int kRelayBacklogToPace = Session::kMaxQueuedMessages / 4;
// Seconds over which a server weighs what each client sent lately.
constexpr double kPaceWindowSeconds = 0.5;

struct RoleResult {
    int flag = 0;  // 1: a command ended the role
    int code = NetworkSystemMessage::None;
};

using MessageSentCallback = std::function<void(const NetworkMessageBase*)>;

// What a network thread keeps across its roles.
struct Context {
    explicit Context(NetworkQueues& queues);
    // Frees the handled received messages (queue 3).
    void FreeHandledMessages();
    // Hands a received message to the main thread (queue 1); a server names
    // the client it came from.
    void HandOver(Session::MessageReceived* record, int sender = -1);
    // Whether the main thread has room for more received messages.
    bool HasRoomForReceived() const { return receivedOut < kMaxReceivedOut; }

    NetworkQueues& queues;
    const MessageSentCallback messageSent;
    // Received messages handed over and not back yet.
    int receivedOut = 0;
    // The main thread's messages, with the one that waits for room.
    Outbox outbox;
};

// The thread routine: runs roles until command 9, then reports 10.
int ThreadMain(NetworkQueues* queues);

RoleResult RunIdle(Context& context);
RoleResult RunClient(Context& context);
RoleResult RunServer(Context& context);

class Client {
public:
    explicit Client(Context& context);
    virtual ~Client();
    RoleResult Run();
    RoleResult Connect();
    // Takes over the session of a completed handshake and reports it.
    void Begin(Session* session);
    RoleResult Pump();
    // One pass of the loop: the main thread's messages and the session's
    // update. True when there was something to do; when the session ended
    // (it timed out or fell behind, reported), it is gone and false. A
    // reliable message that finds the session full while the server keeps
    // up waits (Session::MustWait): this thread is late, not the server.
    bool Pass();
    bool HasSession() const { return session_ != nullptr; }

private:
    Context& context_;
    Session::DeliverCallback received_;
    Session* session_ = nullptr;
};

class Server {
public:
    class Client : public NetworkMemoryObject, public IntrusiveList<Client>::Node {
    public:
        Client(Session* session, int id) : session(session), id(id) {}
        ~Client() override;
        Session* session;
        int id;
        BaseSocket::Remote remote;
        // Reliable bits taken from the client: at the start of the current
        // pacing window, and in the whole previous one.
        long long bitsAtWindowStart = 0;
        long long bitsInLastWindow = 0;
    };

    explicit Server(Context& context);
    virtual ~Server();
    RoleResult Start();
    RoleResult Run();
    // One pass of the loop: a handshake that completed, the pacing, every
    // session and the main thread's messages. True when there was
    // something to do.
    bool Pass();
    // Decides which clients' sessions take new messages in: none while the
    // main thread has no room or a message waits in the outbox; while the
    // relay backlog is high, none of those that sent at least the mean
    // lately.
    void Pace();
    // Updates every client's session and ends those that timed out or fell
    // behind; true when one still has messages to pack.
    bool UpdateClients();
    // Queues the message on every client's session (or on the one named).
    // False, queuing it nowhere, when it is reliable and a session it goes
    // to is full of reliable messages while its client keeps up: this
    // thread is late, not the client, so the message waits its turn.
    bool SendToAll(const NetworkMessageBundleConst& bundle);
    void RemoveAllClients();

private:
    int FreeId() const;

    Context& context_;
    Listener::ServerListener listener_;
    Session* newSession_ = nullptr;
    NetworkIntrusiveList<Client> clients_;
    Stopwatch paceTimer_;
};

// Owns a running network thread; joins it when it has stopped.
class Thread {
public:
    Thread() = default;
    // Stops a thread still running (its queues must still be there) and
    // waits for it.
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    void Start(NetworkQueues& queues);
    // Waits for the thread to end (after it has reported 10).
    void Join();
    bool IsStarted() const { return thread_.joinable(); }

private:
    std::thread thread_;
    NetworkQueues* queues_ = nullptr;
};

}  // namespace NetworkThread
}  // namespace Vantorin
