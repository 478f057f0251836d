#include "network/NetworkThread.h"

#include <algorithm>
#include <chrono>

#include "core/Assert.h"
#include "core/Stopwatch.h"
#include "network/ClientListener.h"
#include "network/Link.h"
#include "network/MessageSerializer.h"
#include "network/NetworkMessageBase.h"
#include "network/Socket.h"

namespace Vantorin {
namespace NetworkThread {

namespace {

// Seconds between a searching client's hellos.
constexpr double kHelloSeconds = 0.5;

// After a pass with nothing to do the thread rests until the main thread
// rings (a message or a command queued) or the rest is over, so an idle
// network thread costs next to nothing. With sessions the rest is short: a
// session ticks every 1/60 s and reads its datagrams then, so a tick is late
// by at most this. Without any (the idle role) only a command can arrive.
constexpr std::chrono::microseconds kSessionRest{2000};
constexpr std::chrono::microseconds kIdleRest{20000};

void IdlePause(NetworkQueues& queues, std::chrono::microseconds rest = kSessionRest) {
    queues.WaitForRing(rest);
}

bool HasQueued(const Session* session) {
    if (session == nullptr) return false;
    const Session::Statistics& statistics = session->GetStatistics();
    return statistics.reliableQueued + statistics.unreliableQueued > 0;
}

// Pops commands until one ends the role (one of `ending`), whose code it
// returns; the commands behind it stay queued for the next role (a stop
// right behind a role change must not be lost). Others are dropped. None
// when the queue ran empty.
int PopCommands(NetworkQueues& queues, std::initializer_list<int> ending) {
    NetworkSystemMessage command;
    while (queues.commands.try_pop(command)) {
        for (int code : ending)
            if (command.code == code) return code;
    }
    return NetworkSystemMessage::None;
}

void PushStatus(NetworkQueues& queues, int code, int value = -1) {
    NetworkSystemMessage status;
    status.code = code;
    status.value = value;
    queues.status.push(status);
}

Session::DeliverCallback ReceivedCallback(Context& context) {
    return [&context](Session::MessageReceived* record) { context.HandOver(record); };
}

// The thread's message-sent callback: a message goes back to its owner once
// every recipient's session is done with it.
MessageSentCallback MakeMessageSent(NetworkQueues& queues) {
    return [&queues](const NetworkMessageBase* message) {
        if (message == nullptr) return;
        ++message->sentCount_;
        if (message->sentCount_ < message->recipientCount_) return;
        if (message->owner_ == 2) {
            Session::DeleteMessage(const_cast<NetworkMessageBase*>(message));
        } else if (message->type_ != MessageType::Listener) {
            queues.sent.push(DeletionNetworkMessageBundle{message});
        }
    };
}

}  // namespace

Context::Context(NetworkQueues& queues)
    : queues(queues), messageSent(MakeMessageSent(queues)), outbox(queues, messageSent) {}

void Context::FreeHandledMessages() {
    DeletionReceivedNetworkMessageBundle bundle;
    while (queues.handled.try_pop(bundle)) {
        if (bundle.received == nullptr) continue;
        Session::DeleteMessage(bundle.received->message);
        delete bundle.received;
        // Messages of an earlier role come back too; none is counted twice.
        if (receivedOut > 0) --receivedOut;
    }
}

void Context::HandOver(Session::MessageReceived* record, int sender) {
    ++receivedOut;
    queues.received.push(ReceivedNetworkMessageBundle{record, sender});
}

int ThreadMain(NetworkQueues* queues) {
    Context context(*queues);
    int role = NetworkSystemMessage::RunIdle;
    for (;;) {
        RoleResult result;
        switch (role) {
            case NetworkSystemMessage::RunClient:
                result = RunClient(context);
                break;
            case NetworkSystemMessage::RunServer:
                result = RunServer(context);
                break;
            default:
                result = RunIdle(context);
                break;
        }
        if (result.code == NetworkSystemMessage::Stop) break;
        if (result.code == NetworkSystemMessage::RunIdle ||
            result.code == NetworkSystemMessage::RunClient ||
            result.code == NetworkSystemMessage::RunServer)
            role = result.code;
    }
    context.FreeHandledMessages();
    context.outbox.ReturnWaiting();
    PushStatus(*queues, NetworkSystemMessage::Stopped);
    return 0;
}

RoleResult RunIdle(Context& context) {
    for (;;) {
        context.FreeHandledMessages();
        const int code = PopCommands(
            context.queues, {NetworkSystemMessage::RunClient, NetworkSystemMessage::RunServer,
                             NetworkSystemMessage::Stop});
        if (code != NetworkSystemMessage::None) return RoleResult{1, code};
        IdlePause(context.queues, kIdleRest);
    }
}

RoleResult RunClient(Context& context) {
    Client client(context);
    return client.Run();
}

// Client ---------------------------------------------------------------------

Client::Client(Context& context) : context_(context), received_(ReceivedCallback(context)) {}

Client::~Client() {
    delete session_;
}

RoleResult Client::Run() {
    const RoleResult connected = Connect();
    if (connected.flag == 1) return connected;
    return Pump();
}

RoleResult Client::Connect() {
    Listener::ClientListener listener;
    Stopwatch helloTimer(ClockSlot::Network);
    helloTimer.Start();
    auto start = [&] {
        return listener.Start(
            [&listener](const BaseSocket::Remote& server, const Listener::ListenerPacket& hello) {
                listener.ConnectTo(server, hello);
                return 0;
            },
            context_.messageSent);
    };
    if (start() == Listener::Ok) listener.BroadcastHello();
    for (;;) {
        context_.FreeHandledMessages();
        // Going idle (3) ends the search too: the main thread plays offline.
        const int code = PopCommands(context_.queues,
                                     {NetworkSystemMessage::Stop, NetworkSystemMessage::RunIdle});
        if (code != NetworkSystemMessage::None) return RoleResult{1, code};
        if (helloTimer.HasElapsed(kHelloSeconds)) {
            // A discovery socket that could not be opened (the listener
            // reports it) is tried again at the pace of the hellos.
            if (listener.GetState() != Listener::ClientListener::Stopped || start() == Listener::Ok)
                listener.BroadcastHello();
        }
        Session* slot = nullptr;
        const int result = listener.Update(slot);
        if (result == Listener::SessionReady && slot != nullptr) {
            Begin(slot);
            return RoleResult{0, NetworkSystemMessage::None};
        }
        if (result == Listener::ClientListener::kHandshakeFailed) {
            listener.Stop();
            (void)start();  // a failure is tried again with the next hello
        }
        IdlePause(context_.queues);
    }
}

void Client::Begin(Session* session) {
    session_ = session;
    PushStatus(context_.queues, NetworkSystemMessage::Connected);
    session_->SetDeliverCallback(received_);
    session_->SetBufferingReceivedMessages(false);
    (void)session_->FlushReceivedMessages();
}

RoleResult Client::Pump() {
    NetworkQueues& queues = context_.queues;
    for (;;) {
        context_.FreeHandledMessages();
        const int code =
            PopCommands(queues, {NetworkSystemMessage::Stop, NetworkSystemMessage::RunIdle});
        if (code != NetworkSystemMessage::None) return RoleResult{1, code};
        const bool busy = Pass();
        if (!HasSession()) return RoleResult{0, NetworkSystemMessage::None};
        if (!busy) IdlePause(queues);
    }
}

bool Client::Pass() {
    if (session_ == nullptr) return false;
    NetworkQueues& queues = context_.queues;
    const bool busy = context_.outbox.Deliver([this](const NetworkMessageBundleConst& bundle) {
        NetworkMessageBase* message = const_cast<NetworkMessageBase*>(bundle.message);
        // A session that fell behind is ended at this update: what comes
        // after waits for the next one.
        if (session_->HasFallenBehind() || session_->MustWait(*message)) return false;
        message->SetRecipients(1);
        // One that finds the session full while the server stopped
        // acknowledging fails it.
        (void)session_->QueueMessage(message);
        return true;
    });
    // The server's messages still come in while one waits: they add nothing
    // to what this client sends, and holding them back would look to the
    // server like a client that stopped acknowledging.
    session_->SetAdmitting(context_.HasRoomForReceived());
    const Session::Result result = session_->Update();
    if (result == Session::TimedOut || result == Session::FellBehind) {
        PushStatus(queues, result == Session::TimedOut ? NetworkSystemMessage::Disconnected
                                                       : NetworkSystemMessage::FellBehind);
        delete session_;
        session_ = nullptr;
        return false;
    }
    return busy || HasQueued(session_);
}

// Server ---------------------------------------------------------------------

RoleResult RunServer(Context& context) {
    Server server(context);
    const RoleResult started = server.Start();
    if (started.flag == 1) return started;
    return server.Run();
}

Server::Client::~Client() {
    delete session;
}

Server::Server(Context& context) : context_(context), paceTimer_(ClockSlot::Network) {}

Server::~Server() {
    RemoveAllClients();
}

int Server::FreeId() const {
    for (int id = 1; id <= kMaxClients; ++id) {
        bool used = false;
        for (const Client& client : clients_) used = used || client.id == id;
        if (!used) return id;
    }
    return -1;
}

RoleResult Server::Start() {
    paceTimer_.Start();
    for (;;) {
        const int started = listener_.Start(
            context_.messageSent, [](Listener::ListenerPacket&) { return 0; },
            // A client with a session is not a new client: its requests
            // still on their way are ignored.
            [this](const BaseSocket::Remote& remote) {
                for (const Client& client : clients_)
                    if (client.remote == remote) return int{Listener::Ignore};
                return int{Listener::Ok};
            },
            // Declined when every player id is taken.
            [this](const BaseSocket::Remote&, const Listener::ListenerPacket&) {
                return FreeId() < 0 ? int{Listener::Ignore} : int{Listener::Ok};
            });
        if (started == Listener::Ok) break;
        // The discovery port is taken (another server): wait for a command.
        const int code =
            PopCommands(context_.queues, {NetworkSystemMessage::Stop, NetworkSystemMessage::RunIdle,
                                          NetworkSystemMessage::RunClient});
        if (code != NetworkSystemMessage::None) return RoleResult{1, code};
        context_.FreeHandledMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return RoleResult{0, NetworkSystemMessage::None};
}

RoleResult Server::Run() {
    NetworkQueues& queues = context_.queues;
    for (;;) {
        context_.FreeHandledMessages();
        const int code = PopCommands(queues, {NetworkSystemMessage::Stop});
        if (code != NetworkSystemMessage::None) return RoleResult{1, code};
        if (!Pass()) IdlePause(queues);
    }
}

bool Server::Pass() {
    NetworkQueues& queues = context_.queues;
    if (listener_.Update(newSession_) == Listener::SessionReady && newSession_ != nullptr) {
        const int id = FreeId();
        Client* client = id < 0 ? nullptr : new Client(newSession_, id);
        if (client == nullptr) {
            delete newSession_;
        } else {
            client->remote = newSession_->GetLink()->GetSocket()->GetRemote();
            // Each client's session names it on what it delivers.
            newSession_->SetDeliverCallback(
                [this, id](Session::MessageReceived* record) { context_.HandOver(record, id); });
            newSession_->SetBufferingReceivedMessages(false);
            (void)newSession_->FlushReceivedMessages();
            client->bitsAtWindowStart = newSession_->GetStatistics().reliableBitsTaken;
            clients_.PushBack(client);
            PushStatus(queues, NetworkSystemMessage::Connected, id);
        }
        newSession_ = nullptr;
    }
    Pace();
    const bool busy = UpdateClients();
    const bool offered = context_.outbox.Deliver(
        [this](const NetworkMessageBundleConst& bundle) { return SendToAll(bundle); });
    return busy || offered;
}

void Server::Pace() {
    if (paceTimer_.HasElapsed(kPaceWindowSeconds)) {
        for (Client& client : clients_) {
            const long long taken = client.session->GetStatistics().reliableBitsTaken;
            client.bitsInLastWindow = taken - client.bitsAtWindowStart;
            client.bitsAtWindowStart = taken;
        }
    }
    // What each client sent over the last half second to second.
    auto recent = [](const Client& client) {
        return client.bitsInLastWindow +
               (client.session->GetStatistics().reliableBitsTaken - client.bitsAtWindowStart);
    };
    // The largest backlog of a client that still acknowledges (its oldest
    // unacknowledged packet lags fewer than 78 numbers): a slow client holds
    // the heavy senders back to its pace, while one that stopped
    // acknowledging falls behind and is ended on its own.
    int backlog = 0;
    long long total = 0;
    for (const Client& client : clients_) {
        const Session::Statistics& statistics = client.session->GetStatistics();
        if (statistics.synchronization > 0.0f)
            backlog = std::max(backlog, statistics.reliableQueued);
        total += recent(client);
    }
    // A message held back for a late session holds back every relay
    // behind it: nothing new comes in until it has gone.
    const bool room = context_.HasRoomForReceived() && !context_.outbox.IsHolding();
    const bool congested = backlog + context_.receivedOut > kRelayBacklogToPace;
    const long long mean = clients_.Empty() ? 0 : total / clients_.Size();
    for (Client& client : clients_) {
        const long long sent = recent(client);
        client.session->SetAdmitting(room && !(congested && sent > 0 && sent >= mean));
    }
}

bool Server::UpdateClients() {
    bool busy = false;
    for (auto it = clients_.Begin(); it != clients_.End();) {
        Client* client = &*it;
        ++it;
        const Session::Result result = client->session->Update();
        if (result == Session::TimedOut || result == Session::FellBehind) {
            const int id = client->id;
            clients_.Remove(client);
            delete client;
            PushStatus(context_.queues,
                       result == Session::TimedOut ? NetworkSystemMessage::Disconnected
                                                   : NetworkSystemMessage::FellBehind,
                       id);
            continue;
        }
        busy = busy || HasQueued(client->session);
    }
    return busy;
}

bool Server::SendToAll(const NetworkMessageBundleConst& bundle) {
    NetworkMessageBase* message = const_cast<NetworkMessageBase*>(bundle.message);
    if (message == nullptr) return true;
    int recipients = 0;
    for (const Client& client : clients_) {
        if (bundle.recipient >= 0 && client.id != bundle.recipient) continue;
        // The session's backlog is this thread's own lateness (its client
        // acknowledges): the message waits rather than end the client. One
        // that stopped acknowledging takes it and falls behind.
        if (client.session->MustWait(*message)) return false;
        ++recipients;
    }
    message->SetRecipients(recipients);
    if (recipients == 0) {
        // Nobody to send it to: straight back to its owner.
        message->SetRecipients(1);
        context_.messageSent(message);
        return true;
    }
    // A session that falls behind here is ended at its next update.
    for (Client& client : clients_)
        if (bundle.recipient < 0 || client.id == bundle.recipient)
            (void)client.session->QueueMessage(message);
    return true;
}

void Server::RemoveAllClients() {
    while (!clients_.Empty()) {
        Client* client = &*clients_.Begin();
        clients_.Remove(client);
        delete client;
    }
}

// Thread ---------------------------------------------------------------------

Thread::~Thread() {
    // An owner that goes without stopping the thread (a start that throws
    // half-way) would otherwise wait here for ever.
    if (thread_.joinable()) {
        NetworkSystemMessage command;
        command.code = NetworkSystemMessage::Stop;
        queues_->commands.push(command);
        queues_->Ring();
    }
    Join();
}

void Thread::Start(NetworkQueues& queues) {
    if (thread_.joinable()) return;
    queues_ = &queues;
    thread_ = std::thread([&queues] { ThreadMain(&queues); });
}

void Thread::Join() {
    if (thread_.joinable()) thread_.join();
}

}  // namespace NetworkThread
}  // namespace Vantorin
