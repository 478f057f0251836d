#pragma once

#include <functional>
#include <thread>

#include "network/NetworkIntrusiveList.h"
#include "network/NetworkQueues.h"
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

struct RoleResult {
    int flag = 0;  // 1: a command ended the role
    int code = NetworkSystemMessage::None;
};

using MessageSentCallback = std::function<void(const NetworkMessageBase*)>;

// The thread routine: runs roles until command 9, then reports 10.
int ThreadMain(NetworkQueues* queues);

RoleResult RunIdle(NetworkQueues& queues);
RoleResult RunClient(NetworkQueues& queues, const MessageSentCallback& messageSent);
RoleResult RunServer(NetworkQueues& queues, const MessageSentCallback& messageSent);

// Frees one or more handled received messages (queue 3).
void FreeHandledMessages(NetworkQueues& queues);

class Client {
public:
    Client(NetworkQueues& queues, const MessageSentCallback& messageSent);
    virtual ~Client();
    RoleResult Run();
    RoleResult Connect();
    RoleResult Pump();

private:
    NetworkQueues& queues_;
    const MessageSentCallback& messageSent_;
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
    };

    Server(NetworkQueues& queues, const MessageSentCallback& messageSent);
    virtual ~Server();
    RoleResult Start();
    RoleResult Run();
    // Updates every client's session; true when one still has messages to pack.
    bool UpdateClients();
    // Queues the message on every client's session (or on the one named).
    void SendToAll(const NetworkMessageBundleConst& bundle);
    void RemoveAllClients();
    int GetClientCount() const { return clients_.Size(); }

private:
    int FreeId() const;

    NetworkQueues& queues_;
    const MessageSentCallback& messageSent_;
    Listener::ServerListener listener_;
    Session* newSession_ = nullptr;
    Session::DeliverCallback received_;
    NetworkIntrusiveList<Client> clients_;
};

// Owns a running network thread; joins it when it has stopped.
class Thread {
public:
    Thread() = default;
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    void Start(NetworkQueues& queues);
    // Waits for the thread to end (after it has reported 10).
    void Join();
    bool IsStarted() const { return thread_.joinable(); }

private:
    std::thread thread_;
};

}  // namespace NetworkThread
}  // namespace Vantorin
