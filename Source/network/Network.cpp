/*
 * Keeps one peer's networked game in step: it starts the network thread in a client, server or
 * idle role and, on each Update, drains the queues shared with that thread. An outgoing action
 * enters through Send, has its ids checked, and is either queued for the server (client) or
 * applied and queued for the clients (server). Incoming ones pass through ReceiveMessage, which
 * applies, parks or drops them and hands them back to be freed. Role changes work by swapping
 * member function pointers for sending, registering and pumping, so these must change together
 * with mode_. Ids link the two halves: registering an object or receiving an assignment fills
 * objects_, and on a client a completed pair wakes the parked actions.
 */
#include "network/Network.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "core/Assert.h"
#include "core/ComponentCreator.h"
#include "core/Factory.h"
#include "core/GameObject.h"
#include "core/NetworkMemory.h"
#include "network/AddCartMessage.h"
#include "network/AssignNetworkId.h"
#include "network/BaseSocket.h"
#include "network/Link.h"
#include "network/Listener.h"
#include "network/MessageRouter.h"
#include "network/MessageSerializer.h"
#include "network/NetworkIdComponent.h"
#include "network/PlaceResourceMessage.h"
#include "network/PlayerIDMessage.h"
#include "network/ReleaseResourceMessage.h"
#include "network/SelectCartMessage.h"
#include "network/SelectCometMessage.h"
#include "network/SelectResourceMessage.h"
#include "network/UpdateTrainMessage.h"

namespace Vantorin {

namespace {

// A range test, so it relies on the action kinds being numbered without strangers between
// SelectResource and UpdateTrain. A new action kind has to fall inside the range and get a case in
// CopyMessage, which returns null for kinds it does not list.
bool IsGameAction(int type) {
    return type >= MessageType::SelectResource && type <= MessageType::UpdateTrain;
}

// An action's field for its sender's player id (it does not travel), or
// null for a kind that has none.
int* SenderFieldOf(NetworkMessageBase& message) {
    switch (message.type_) {
        case MessageType::SelectResource:
            return &static_cast<SelectResourceMessage&>(message).playerId_;
        case MessageType::PlaceResource:
            return &static_cast<PlaceResourceMessage&>(message).playerId_;
        case MessageType::SelectCart:
            return &static_cast<SelectCartMessage&>(message).playerId_;
        default:
            return nullptr;
    }
}

// Does nothing for a kind without a sender field, so callers need not test the kind first.
void NameSender(NetworkMessageBase& message, int playerId) {
    if (int* field = SenderFieldOf(message)) *field = playerId;
}

// Keeps the two polling loops, the wait for a server and the wait for the thread to stop, from
// spinning: at most about 2000 passes a second.
void Yield() {
    std::this_thread::sleep_for(std::chrono::microseconds(500));
}

}  // namespace

// May block for as long as Connect waits for a server, so the caller gets an object that is
// already connected or already offline.
Network::Network(const Options& options) : statisticsTimer_(), allocationTimer_() {
    ResetStatistics();
    Connect(options);
}

Network::~Network() {
    Shutdown();
}

void Network::FreeMessage(const NetworkMessageBase* message) {
    if (message == nullptr) return;
    NetworkMessageBase* object = const_cast<NetworkMessageBase*>(message);
    // Casting to void* yields the start of the most derived object, which is the address the arena
    // handed out even if the base does not sit at offset 0. It needs a live object, so it has to
    // come before the destructor call.
    void* block = dynamic_cast<void*>(object);
    object->~NetworkMessageBase();
    EngineMemory().Free(block);
}

// Turns the run-time kind into a static type, so the whole derived message is copied and not just
// its base. The result belongs to the caller and is null for an unlisted kind or when the arena
// refuses.
NetworkMessageBase* Network::CopyMessage(const NetworkMessageBase& message) {
    NetworkMessageBase* copy = nullptr;
    // The argument is a null pointer used only to carry the type; it is never dereferenced.
    auto clone = [&](auto* typed) {
        using T = std::remove_pointer_t<decltype(typed)>;
        T* made = CreateMessage<T>();
        if (made != nullptr) {
            *made = static_cast<const T&>(message);
            // The assignment above also copied the received message's own bookkeeping, so the
            // owner set by CreateMessage has to be set again and the recipients cleared.
            made->owner_ = 1;
            made->SetRecipients(0);
        }
        copy = made;
    };
    switch (message.type_) {
        case MessageType::SelectResource:
            clone(static_cast<SelectResourceMessage*>(nullptr));
            break;
        case MessageType::ReleaseResource:
            clone(static_cast<ReleaseResourceMessage*>(nullptr));
            break;
        case MessageType::PlaceResource:
            clone(static_cast<PlaceResourceMessage*>(nullptr));
            break;
        case MessageType::SelectComet:
            clone(static_cast<SelectCometMessage*>(nullptr));
            break;
        case MessageType::SelectCart:
            clone(static_cast<SelectCartMessage*>(nullptr));
            break;
        case MessageType::AddCart:
            clone(static_cast<AddCartMessage*>(nullptr));
            break;
        case MessageType::UpdateTrain:
            clone(static_cast<UpdateTrainMessage*>(nullptr));
            break;
        default:
            break;
    }
    return copy;
}

// Start and stop -------------------------------------------------------------

void Network::Connect(const Options& options) {
    // The assert macros here take the condition that is wrong, not the one expected: this one
    // reports a second start, which the next line then ignores.
    VANTORIN_ASSERT(AssertError, initialized_);
    if (initialized_) return;
    // Started already is as good as started now.
    (void)StartWinsock();
    // These parts outlive or are shared beyond one Network, so each is set up only if that has not
    // been done yet.
    if (!Link::IsModuleInitialized()) Link::SetModuleInitialized(true);
    if (MessageSerializer::Exists() && !MessageSerializer::Instance()->IsInitialized())
        MessageSerializer::Instance()->Initialize();
    if (!Listener::IsInitialized()) Listener::Initialize(GetBroadcastPort());
    if (Factory::Exists() && !Factory::Instance()->HasCreator(NetworkIdComponent::kTypeName))
        Factory::Instance()->AddCreator<NetworkIdComponent>();
    random_.Seed(0);
    // Set only because Reset reports being called while not connected; Reset clears it again.
    // StopThread and Shutdown do the same.
    connected_ = true;
    Reset();

    // Set before the early returns below, since Shutdown does nothing without it and each of those
    // starts needs its cleanup.
    initialized_ = true;
    // With no thread, SendTo frees its messages instead of queueing them, and HandBack deletes
    // received ones on the spot. Unless pairAsClient is set, the offline role that Reset left
    // stays in force.
    if (options.withoutThread) {
        pump_ = &Network::PumpQueues;
        if (options.pairAsClient) {
            sendFunction_ = &Network::ClientSend;
            registerFunction_ = &Network::RegisterAmbiguousObject;
            mode_ = Client;
            connected_ = true;
        }
        return;
    }
    thread_.Start(queues_);
    threadRunning_ = true;
    pump_ = &Network::PumpQueues;
    checkIdsHandler_ = nullptr;
    applyHandler_ = nullptr;

    if (options.server) {
        StartServer();
        std::printf("Serving games on port %u.\n", static_cast<unsigned>(GetBroadcastPort()));
        std::fflush(stdout);
        return;
    }
    // Without a search the thread runs but has no role, and ids are handed out locally as Reset
    // arranged.
    if (!options.searchForServer) return;

    std::printf("Looking for server to connect to...\n");
    std::fflush(stdout);
    StartClient();
    // Summed pass by pass: one stopwatch reading spans about 7 minutes, and
    // a longer wait read at once would start over instead of ending.
    double waitedSeconds = 0.0;
    Stopwatch pass;
    pass.Start();
    for (;;) {
        NetworkSystemMessage status;
        bool idle = true;
        bool found = false;
        // Statuses popped here never reach HandleStatusMessages: any code other than Connected is
        // discarded during the wait.
        while (queues_.status.try_pop(status)) {
            idle = false;
            if (status.code == NetworkSystemMessage::Connected) found = true;
        }
        // Looked at before the time limit, so a connection that shows up in the very pass in which
        // the time runs out still counts.
        if (found) break;
        pass.Stop();
        waitedSeconds += pass.GetElapsedTime();
        pass.Start();
        // A limit of 0 makes this false for good, and then only a connection or keepWaiting ends
        // the loop.
        const bool timeUp = options.waitSeconds > 0.0 && waitedSeconds > options.waitSeconds;
        const bool quit = options.keepWaiting && !options.keepWaiting();
        if (timeUp || quit) {
            if (timeUp)
                std::printf(
                    "No server answered within %g seconds: playing offline. To play networked, "
                    "start a server first (scripts/server.sh, or Vantorin --server).\n",
                    options.waitSeconds);
            std::fflush(stdout);
            GoOffline();
            return;
        }
        if (idle) Yield();
    }
    connected_ = true;
    std::printf("Connection established!\n");
    std::fflush(stdout);
}

// Needs a running thread and no connection yet. The player id stays -1 until the server's PlayerId
// message comes in.
void Network::StartClient() {
    VANTORIN_ASSERT(AssertError, !threadRunning_ || connected_);
    sendFunction_ = &Network::ClientSend;
    registerFunction_ = &Network::RegisterAmbiguousObject;
    mode_ = Client;
    NetworkSystemMessage command;
    command.code = NetworkSystemMessage::RunClient;
    queues_.commands.push(command);
    queues_.Ring();
}

// Does not wait for the thread to answer: the role holds at once, and clients appear later as
// Connected statuses. Player id 0 is the server's own.
void Network::StartServer() {
    sendFunction_ = &Network::ServerSend;
    registerFunction_ = &Network::AssignNewNetworkId;
    mode_ = Server;
    playerId_ = 0;
    connected_ = true;
    NetworkSystemMessage command;
    command.code = NetworkSystemMessage::RunServer;
    queues_.commands.push(command);
    queues_.Ring();
}

// Leaves the thread running but idle. A session that came up just before the command is read can
// still deliver messages, which ReceiveMessage drops because the mode is None.
void Network::GoOffline() {
    NetworkSystemMessage command;
    command.code = NetworkSystemMessage::RunIdle;
    queues_.commands.push(command);
    queues_.Ring();
    sendFunction_ = nullptr;
    registerFunction_ = &Network::AssignNewNetworkId;
    mode_ = None;
    playerId_ = -1;
    connected_ = false;
}

void Network::StopThread() {
    VANTORIN_ASSERT(AssertError, !threadRunning_);
    if (!threadRunning_) return;
    NetworkSystemMessage command;
    command.code = NetworkSystemMessage::Stop;
    queues_.commands.push(command);
    queues_.Ring();
    std::printf("Waiting for Network Thread to stop...\n");
    std::fflush(stdout);
    // Waits without a time limit for the thread's Stopped status, discarding other statuses on the
    // way.
    for (;;) {
        NetworkSystemMessage status;
        bool stopped = false;
        bool idle = true;
        while (queues_.status.try_pop(status)) {
            idle = false;
            if (status.code == NetworkSystemMessage::Stopped) stopped = true;
        }
        if (stopped) break;
        if (idle) Yield();
    }
    // Joining comes before Reset, because Reset empties queues and frees messages the thread could
    // otherwise still be using.
    thread_.Join();
    connected_ = true;
    Reset();
    pump_ = &Network::NoPump;
    threadRunning_ = false;
}

// Leaves role, handlers and ids alone; after StopThread the role is None, so Send frees what it is
// given until a role is set.
bool Network::StartIdleThread() {
    if (threadRunning_) return false;
    thread_.Start(queues_);
    pump_ = &Network::PumpQueues;
    threadRunning_ = true;
    return true;
}

// A second call finds initialized_ false and returns. StopThread already resets, so only the start
// without a thread, or one whose thread was stopped earlier, resets here.
void Network::Shutdown() {
    if (!initialized_) return;
    if (threadRunning_) {
        StopThread();
    } else {
        connected_ = true;
        Reset();
    }
    Listener::Shutdown();
    checkIdsHandler_ = nullptr;
    applyHandler_ = nullptr;
    initialized_ = false;
}

void Network::DeleteReceived(Session::MessageReceived* received) {
    if (received == nullptr) return;
    // The message goes first, as the wrapper holds the only pointer to it. Only heap wrappers from
    // the received path may come here, not the stack record that ServerSend makes.
    Session::DeleteMessage(received->message);
    delete received;
}

// Runs only while no thread runs: everything queued is freed by the arena
// it came from (game messages to the engine arena, received ones and their
// wrappers to the network arena).
void Network::Reset() {
    VANTORIN_ASSERT(AssertError, !connected_);
    // Outgoing messages can sit in two places, still waiting in send or finished with in sent;
    // received ones likewise in received or handled. All four are drained, each with its own way
    // of freeing.
    NetworkMessageBundleConst toSend;
    while (queues_.send.try_pop(toSend)) FreeMessage(toSend.message);
    DeletionNetworkMessageBundle sent;
    while (queues_.sent.try_pop(sent)) FreeMessage(sent.message);
    ReceivedNetworkMessageBundle received;
    while (queues_.received.try_pop(received)) DeleteReceived(received.received);
    DeletionReceivedNetworkMessageBundle handled;
    while (queues_.handled.try_pop(handled)) DeleteReceived(handled.received);
    queues_.commands.clear();
    queues_.status.clear();
    // A parked bundle was never handed back, so pending_ is its only owner and must free it before
    // the list is cleared.
    for (const ReceivedNetworkMessageBundle& bundle : pending_) DeleteReceived(bundle.received);
    pending_.clear();
    sendFunction_ = nullptr;
    mode_ = None;
    registerFunction_ = &Network::AssignNewNetworkId;
    playerId_ = -1;
    clients_.clear();
    ambiguous_.clear();
    objects_.clear();
    assigned_.clear();
    // The next id is 1 again, which works only because objects_ and assigned_ were emptied too.
    // Counters and handlers are not touched.
    lastNetworkId_ = 0;
    connected_ = false;
}

void Network::ResetStatistics() {
    sendRate_.Reset(0.0f);
    receiveRate_.Reset(0.0f);
    lastWireBytesSent_ = 0;
    lastWireBytesReceived_ = 0;
    statisticsTimer_.Start();
}

// Per frame ------------------------------------------------------------------

void Network::Update() {
    // Started on the first frame and not in the constructor, so time spent there looking for a
    // server does not count towards the first report.
    if (!allocationTimerStarted_) {
        allocationTimerStarted_ = true;
        allocationTimer_.Start();
    }
    if (allocationTimer_.HasElapsed(5.0)) {
        std::printf("Main thread current allocs: %d\n", EngineMemory().GetLiveCount());
        std::printf("Network thread current allocs: %d\n",
                    NetworkMemory::Exists() ? NetworkMemory::Instance()->GetLiveCount() : 0);
    }
    if (statisticsTimer_.HasElapsed(0.25)) {
        const uint32_t sent = GetTotalWireBytesSent();
        const uint32_t received = GetTotalWireBytesReceived();
        // A sample is the bytes since the previous one, not bytes per second: 1500 new bytes give
        // 1500. The unsigned subtraction stays right across a wrap of the total: from 4294967200
        // to 100 it gives 196.
        sendRate_.AddSample(static_cast<float>(sent - lastWireBytesSent_));
        receiveRate_.AddSample(static_cast<float>(received - lastWireBytesReceived_));
        lastWireBytesSent_ = sent;
        lastWireBytesReceived_ = received;
    }
    (this->*pump_)();
}

// Messages go before statuses, because a Stopped status sets the mode to None and anything
// received but not yet handled would then be dropped as unexpected. Messages the thread has
// finished sending come back through sent and are freed here, on the side that allocated them.
NetworkResult Network::PumpQueues() {
    ReceivedNetworkMessageBundle bundle;
    while (queues_.received.try_pop(bundle)) ReceiveMessage(bundle, true);
    HandleStatusMessages();
    DeletionNetworkMessageBundle sent;
    while (queues_.sent.try_pop(sent)) FreeMessage(sent.message);
    return NetworkResult{};
}

void Network::HandleStatusMessages() {
    NetworkSystemMessage status;
    while (queues_.status.try_pop(status)) {
        switch (status.code) {
            case NetworkSystemMessage::Connected:
                if (mode_ == Server) {
                    // For a server the status value is the client's player id, the same number
                    // OnClientJoined sends to it.
                    clients_.insert(status.value);
                    std::printf("Client %d joined.\n", status.value);
                    OnClientJoined(status.value);
                } else if (mode_ == Client) {
                    std::printf("Connection established!\n");
                }
                break;
            // A client keeps its mode and send function here, since the thread goes on looking for
            // a server.
            case NetworkSystemMessage::Disconnected:
                if (mode_ == Server) {
                    clients_.erase(status.value);
                    std::printf("Client %d left.\n", status.value);
                } else {
                    std::printf("Connection to the server lost; looking for a server again.\n");
                }
                break;
            case NetworkSystemMessage::FellBehind:
                if (mode_ == Server) {
                    clients_.erase(status.value);
                    std::printf("Client %d fell too far behind and was disconnected.\n",
                                status.value);
                } else {
                    std::printf(
                        "Too much waited to be sent to the server: the connection was ended; "
                        "looking for a server again.\n");
                }
                break;
            case NetworkSystemMessage::Stopped:
                std::printf("Connection Lost!\n");
                // Later actions then apply locally instead of reaching Send, which frees whatever
                // it gets once the send function is null.
                if (MessageRouter::Exists()) MessageRouter::Instance()->UseLocalRoute();
                sendFunction_ = nullptr;
                mode_ = None;
                connected_ = false;
                clients_.clear();
                break;
            default:
                break;
        }
        std::fflush(stdout);
    }
}

// A joining client learns its player id and every id handed out so far.
void Network::OnClientJoined(int clientId) {
    PlayerIDMessage* player = CreateMessage<PlayerIDMessage>();
    if (player != nullptr) {
        player->playerId_ = clientId;
        SendTo(player, clientId);
    }
    // Entries remain until Reset, in the order the ids were given. Should a client also have
    // received one as a broadcast, its ResolveAmbiguousObject drops the second copy as known.
    for (const AssignedId& id : assigned_) {
        AssignNetworkId* assignment = CreateMessage<AssignNetworkId>();
        if (assignment == nullptr) continue;
        assignment->networkId_ = id.networkId;
        assignment->seed_ = id.seed;
        assignment->fileNameHash_ = id.fileNameHash;
        assignment->position_ = id.position;
        SendTo(assignment, clientId);
    }
}

// Takes ownership of a message that must not be null; a recipient of -1 means all clients. After
// the push the message belongs to the thread's side until it returns through the sent queue, so
// callers must not touch it again.
void Network::SendTo(NetworkMessageBase* message, int recipient) {
    if (!threadRunning_) {
        FreeMessage(message);
        return;
    }
    message->owner_ = 1;
    queues_.send.push(NetworkMessageBundleConst{message, recipient});
    queues_.Ring();
}

// Sending --------------------------------------------------------------------

NetworkResult Network::Send(const NetworkMessageBundleConst& bundle) {
    // Whichever path is taken, the message is consumed, so the caller must not use or free it
    // afterwards.
    if (sendFunction_ == nullptr) {
        // Offline: the router applies locally; nothing should come here.
        FreeMessage(bundle.message);
        return NetworkResult{};
    }
    return (this->*sendFunction_)(bundle);
}

NetworkResult Network::ClientSend(const NetworkMessageBundleConst& bundle) {
    // Any verdict but Ok stops the action, Pending included: outgoing actions are never parked.
    // The caller gets a default result either way, so the loss shows only in unsentActions.
    const NetworkResult checked =
        checkIdsHandler_ ? checkIdsHandler_(bundle.message) : NetworkResult{};
    if (checked.code != NetworkResult::Ok) {
        ++counters_.unsentActions;
        FreeMessage(bundle.message);
        return NetworkResult{};
    }
    // The recipient the caller put in the bundle is ignored; a client has only its server to send
    // to.
    queues_.send.push(NetworkMessageBundleConst{bundle.message, -1});
    queues_.Ring();
    return NetworkResult{};
}

// The server's own action: applied here and relayed to every client, in the
// same order as the actions it receives.
NetworkResult Network::ServerSend(const NetworkMessageBundleConst& bundle) {
    NetworkMessageBase* message = const_cast<NetworkMessageBase*>(bundle.message);
    const NetworkResult checked = checkIdsHandler_ ? checkIdsHandler_(message) : NetworkResult{};
    if (checked.code != NetworkResult::Ok) {
        ++counters_.unsentActions;
        FreeMessage(message);
        return NetworkResult{};
    }
    NameSender(*message, playerId_);
    // Wraps the message on the stack so the apply handler sees the same shape as for a received
    // one. That is why this path calls Apply directly: ReceiveMessage would hand the record back
    // to be deleted.
    Session::MessageReceived record(message);
    // Applied before it is queued, because after SendTo the thread may already be working on it. A
    // refused action is freed here and no client hears of it.
    if (!Apply(ReceivedNetworkMessageBundle{&record})) {
        FreeMessage(message);
        return NetworkResult{};
    }
    message->ordering_ = kRelayOrdering;
    SendTo(message, -1);
    return NetworkResult{};
}

bool Network::Apply(const ReceivedNetworkMessageBundle& bundle) {
    // While this is above zero, RetryIfDue holds back, so an id resolved inside the handler only
    // leaves retryDue_ set. ReceiveMessage picks that up once the action is finished.
    ++applying_;
    const NetworkResult result = applyHandler_ ? applyHandler_(bundle) : NetworkResult{};
    --applying_;
    if (result.code != NetworkResult::Ok) {
        ++counters_.refusedActions;
        return false;
    }
    ++counters_.applied;
    return true;
}

// Receiving ------------------------------------------------------------------

void Network::HandBack(const ReceivedNetworkMessageBundle& bundle) {
    // With a thread running, the wrapper returns to it through the handled queue, so it is freed
    // on the side that made it. The bundle must not be used after this call.
    if (threadRunning_)
        queues_.handled.push(DeletionReceivedNetworkMessageBundle{bundle.received});
    else
        DeleteReceived(bundle.received);
}

// Consumes the bundle, whatever became of it, except on the two early returns with Pending, where
// it is, or stays, in pending_. RetryPending relies on this: with park false, Pending means keep
// the entry and any other code means it is already handed back.
NetworkResult Network::ReceiveMessage(const ReceivedNetworkMessageBundle& bundle, bool park) {
    NetworkResult result;
    NetworkMessageBase* message = bundle.received != nullptr ? bundle.received->message : nullptr;
    const int type = message != nullptr ? message->type_ : -1;
    if (mode_ == None) {
        // Offline: what still comes from a session that came up as the
        // search was given up belongs to another game; the local objects'
        // ids were handed out here.
        ++counters_.unexpectedKinds;
    } else if (type == MessageType::PlayerId && mode_ != Server) {
        playerId_ = static_cast<const PlayerIDMessage*>(message)->playerId_;
        std::printf("Player id %d.\n", playerId_);
        std::fflush(stdout);
    } else if (type == MessageType::AssignNetworkId && mode_ != Server) {
        const AssignNetworkId* assignment = static_cast<const AssignNetworkId*>(message);
        // The component stays null, which is what marks the record as the server's half of a pair.
        AmbiguousObject record;
        record.position = assignment->position_;
        record.networkId = assignment->networkId_;
        record.seed = assignment->seed_;
        ResolveAmbiguousObject(assignment->fileNameHash_, record);
    } else if (IsGameAction(type) && !(type == MessageType::UpdateTrain && mode_ == Server)) {
        // Trains' updates come from the server only. Nothing a client sends
        // says who sent it: a server's action is in the name of the client
        // whose session it came in on, whatever the client's copy held.
        if (mode_ == Server && bundle.sender >= 0) NameSender(*message, bundle.sender);
        // Pending means an id that is not known here yet. A client can expect its assignment to
        // arrive later, so there the action is worth keeping.
        result = checkIdsHandler_ ? checkIdsHandler_(message) : NetworkResult{};
        if (result.code == NetworkResult::Pending && mode_ == Server) {
            // Every id a working client names was handed out here: this one
            // will never come, and parked the action would wait for good.
            ++counters_.unknownIds;
        } else if (result.code == NetworkResult::Pending) {
            // In a retry the bundle is still in pending_; pushing it again would apply it twice.
            if (!park) return result;
            // With 1024 already waiting, the next one falls through, is counted and handed back.
            if (static_cast<int>(pending_.size()) < kMaxParked) {
                pending_.push_back(bundle);
                return result;
            }
            ++counters_.parkedOverflow;
        } else if (result.code == NetworkResult::Gone) {
            ++counters_.actionsForGoneObjects;
        } else if (result.code == NetworkResult::Ok) {
            // Only what the apply step took goes on to the clients.
            if (Apply(bundle) && mode_ == Server) {
                // The received message is about to be handed back to the network's arena, while
                // sent messages are freed into the engine arena, so the relay needs a copy of its
                // own.
                NetworkMessageBase* relay = CopyMessage(*message);
                if (relay != nullptr) {
                    relay->ordering_ = kRelayOrdering;
                    SendTo(relay, -1);
                }
            }
        }
    } else {
        // Test and handshake kinds in a game session, assignments, player
        // ids and trains' updates sent to a server, and anything else.
        ++counters_.unexpectedKinds;
    }
    HandBack(bundle);
    // Ids that came in while the action was applied.
    RetryIfDue();
    return result;
}

// Network ids ----------------------------------------------------------------

NetworkResult Network::Register(NetworkIdComponent* component, int fileNameHash,
                                const Vector3& position) {
    if (component == nullptr) return NetworkResult{};
    // The role decides: offline and server give out a new id at once, while a client waits for the
    // server's assignment.
    return (this->*registerFunction_)(component, fileNameHash, position);
}

void Network::Unregister(NetworkIdComponent* component) {
    // The component must not be null: records that came from the server hold a null component and
    // would all match.
    for (auto& entry : ambiguous_)
        entry.second.remove_if(
            [component](const AmbiguousObject& record) { return record.component == component; });
}

// Counts both halves: local objects without an id and assignments without an object.
int Network::GetWaitingCount() const {
    int count = 0;
    for (const auto& entry : ambiguous_) count += static_cast<int>(entry.second.size());
    return count;
}

// An unknown id gives a default handle, but so does an id whose component had no owner;
// IsKnownNetworkId tells the two apart.
Handle<GameObject> Network::GetObjectByNetworkId(int networkId) const {
    auto it = objects_.find(networkId);
    return it != objects_.end() ? it->second : Handle<GameObject>();
}

NetworkResult Network::AssignNewNetworkId(NetworkIdComponent* component, int fileNameHash,
                                          const Vector3& position) {
    // Ids run from 1 to 65535: with 65534 given out one more fits, and after that each
    // registration is refused. Only the first refusal is logged, all are counted.
    if (lastNetworkId_ >= kMaxNetworkId) {
        if (counters_.idsExhausted++ == 0)
            LogError(
                "Every network id up to %d has been handed out; new objects stay "
                "unidentified.",
                kMaxNetworkId);
        return NetworkResult{};
    }
    AssignNetworkId assignment;
    assignment.seed_ = static_cast<uint32_t>(random_.Rand());
    assignment.networkId_ = ++lastNetworkId_;
    assignment.fileNameHash_ = fileNameHash;
    assignment.position_ = position;
    GameObject* owner = component->GetOwner();
    const Handle<GameObject> handle = owner != nullptr ? owner->GetHandle() : Handle<GameObject>();
    // emplace leaves an existing entry as it is, so an id keeps the object it was first given to.
    const bool inserted = objects_.emplace(assignment.networkId_, handle).second;
    // The id would name two objects: this one stays unidentified.
    if (VANTORIN_FAILED(!inserted, "Non-unique Network ID added")) return NetworkResult{};
    component->HandleMessage(&assignment);
    if (mode_ == Server) {
        // Recorded for clients that join later, then sent to those already here. No retry is
        // requested, because a server drops actions with unknown ids instead of parking them.
        assigned_.push_back(
            AssignedId{assignment.networkId_, assignment.seed_, fileNameHash, position});
        AssignNetworkId* copy = CreateMessage<AssignNetworkId>();
        if (copy != nullptr) {
            copy->networkId_ = assignment.networkId_;
            copy->seed_ = assignment.seed_;
            copy->fileNameHash_ = fileNameHash;
            copy->position_ = position;
            SendTo(copy, -1);
        }
    }
    return NetworkResult{};
}

NetworkResult Network::RegisterAmbiguousObject(NetworkIdComponent* component, int fileNameHash,
                                               const Vector3& position) {
    AmbiguousObject record;
    record.position = position;
    record.component = component;
    return ResolveAmbiguousObject(fileNameHash, record);
}

NetworkResult Network::ResolveAmbiguousObject(int fileNameHash, const AmbiguousObject& record) {
    // Local objects and server assignments for one file share this list, and whichever half comes
    // first waits in it. The lookup creates an empty list for a hash not seen before.
    std::list<AmbiguousObject>& waiting = ambiguous_[fileNameHash];
    if (record.component == nullptr) {
        // An id already given out, or one that already waits, is not taken
        // a second time (a confused or hostile server).
        bool known = objects_.count(record.networkId) != 0;
        // Searches the lists of all files, not just this one, since an id has to be unique across
        // them.
        for (const auto& entry : ambiguous_)
            for (const AmbiguousObject& other : entry.second)
                known =
                    known || (other.component == nullptr && other.networkId == record.networkId);
        if (known) {
            ++counters_.ignoredAssignments;
            return NetworkResult{};
        }
    }
    // A squared distance, so a partner must lie within 1 unit, with exactly 1 still accepted. Of
    // equally near ones the later wins: offsets (0.5, 0, 0) and (0, 0, 0.5) both give 0.25, and
    // the second replaces the first.
    float best = 1.0f;
    auto candidate = waiting.end();
    for (auto it = waiting.begin(); it != waiting.end(); ++it) {
        // Two local objects or two assignments cannot make a pair; only records of opposite kinds
        // are compared.
        if ((it->component == nullptr) == (record.component == nullptr)) continue;
        const Vector3 d = it->position - record.position;
        const float distance = d.x * d.x + d.y * d.y + d.z * d.z;
        if (distance > best) continue;
        if (best != 1.0f && candidate != waiting.end()) {
            VANTORIN_ASSERT(AssertWarning, true,
                            "NETWORK: When resolving ambiguous objects found two prime "
                            "candidates for the same NetworkID. This could cause "
                            "desynchronization\n");
            std::printf(
                "-------------------------------\nObject filename hash   | %d\n"
                "Transform              | X: %f Y: %f Z: %f\n",
                fileNameHash, record.position.x, record.position.y, record.position.z);
            if (candidate->component != nullptr) {
                GameObject* owner = candidate->component->GetOwner();
                std::printf("Filename | %s\n",
                            owner != nullptr ? owner->GetArchetypeFile().c_str() : "");
            } else {
                std::printf("Ids | %d | %d |\n-----------------------------------\n",
                            candidate->networkId, it->networkId);
            }
        }
        candidate = it;
        best = distance;
    }
    if (candidate == waiting.end()) {
        waiting.push_back(record);
        return NetworkResult{};
    }
    // One of these two refers into the list, so everything needed from it has to be read before
    // the erase below.
    const AmbiguousObject& local = record.component != nullptr ? record : *candidate;
    const AmbiguousObject& received = record.component != nullptr ? *candidate : record;
    AssignNetworkId assignment;
    assignment.networkId_ = received.networkId;
    assignment.seed_ = received.seed;
    GameObject* owner = local.component->GetOwner();
    const Handle<GameObject> handle = owner != nullptr ? owner->GetHandle() : Handle<GameObject>();
    const bool inserted = objects_.emplace(assignment.networkId_, handle).second;
    // Copied out because local may be the very entry that is erased next.
    NetworkIdComponent* component = local.component;
    waiting.erase(candidate);
    // The id would name two objects: the pair is dropped and the object
    // stays unidentified.
    if (VANTORIN_FAILED(!inserted, "Non-unique Network ID added")) return NetworkResult{};
    component->HandleMessage(&assignment);
    // Comes after the component has its id, so that parked actions naming it find the object
    // ready.
    RequestRetry();
    return NetworkResult{};
}

void Network::RequestRetry() {
    // Set before trying, so that if an apply or a retry is under way the request is remembered for
    // when it ends.
    retryDue_ = true;
    RetryIfDue();
}

void Network::RetryIfDue() {
    if (retryDue_ && applying_ == 0 && !retrying_) RetryPending();
}

void Network::RetryPending() {
    // Blocks the RetryIfDue call at the end of ReceiveMessage, which would otherwise start a
    // second walk inside this one and invalidate its iterator.
    retrying_ = true;
    while (retryDue_) {
        // Cleared before the walk, so an id that arrives during it sets the flag again and causes
        // another pass. With A waiting for id 7, then B whose effect identifies 7, then C: A
        // stays, B is applied and erased, the walk stops before C, and the next pass applies A and
        // then C.
        retryDue_ = false;
        // An action applied here that identifies objects starts the walk
        // again: the ones before it may be due now, and go first.
        for (auto it = pending_.begin(); it != pending_.end() && !retryDue_;) {
            // Copied, as the list entry is erased only after the call has consumed what it points
            // to.
            const ReceivedNetworkMessageBundle bundle = *it;
            const NetworkResult result = ReceiveMessage(bundle, false);
            if (result.code == NetworkResult::Pending)
                ++it;
            else
                it = pending_.erase(it);
        }
    }
    retrying_ = false;
}

}  // namespace Vantorin
