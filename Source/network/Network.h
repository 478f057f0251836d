#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <new>
#include <set>
#include <unordered_map>
#include <vector>

#include "core/Handle.h"
#include "core/Memory.h"
#include "core/PRNG.h"
#include "core/Singleton.h"
#include "core/Stopwatch.h"
#include "core/System.h"
#include "core/Vector3.h"
#include "network/NetworkQueues.h"
#include "network/NetworkThread.h"
#include "network/ProgressiveMeanSampler.h"

namespace Vantorin {

class GameObject;
class NetworkIdComponent;

// How the network system starts.
struct NetworkOptions {
    // Look for a server and wait for one (the development start).
    bool searchForServer = false;
    // Seconds to wait for a server; 0 waits for ever.
    double waitSeconds = 10.0;
    // Run the server role (the game server).
    bool server = false;
    // Asked on every pass of the wait: false ends it (quit requested).
    std::function<bool()> keepWaiting;
    // Tests: no network thread (the queues are still pumped), and ids are
    // paired with received assignments as a client pairs them.
    bool withoutThread = false;
    bool pairAsClient = false;
};

// The engine system that owns the network thread and the queues it shares
// with it (last in the update order). Game code builds its actions with
// CreateMessage<T> and hands them to the MessageRouter, which sends them
// here; received actions come back through Update, have their network ids
// checked and are applied by the router. Network ids are handed out locally
// (offline and as the server) or paired, as a client, with the server's
// assignments by file-name hash and nearest position.
//
// Roles: none (offline: every action applies at once), client (actions take
// effect when the server relays them back) and server (every action, its
// own or a client's, applies here and is relayed to every client, the sender
// included, in one order). Everything a remote sends is outside input:
// kinds the role does not expect, actions naming objects that are gone (or,
// sent to a server, ids it never handed out) and assignments for ids in use
// are dropped and counted, never reported in a dialog.
//
// On a server an action that carries its sender's player id (which does not
// travel) is applied in the name of the client whose session it came in on,
// and the server's own in the server's player's name (0).
class Network : public Singleton<Network>, public System {
public:
    enum Mode { None = 0, Server = 1, Client = 2 };

    using Options = NetworkOptions;

    using CheckIdsHandler = std::function<NetworkResult(const NetworkMessageBase*)>;
    using ApplyHandler = std::function<NetworkResult(const ReceivedNetworkMessageBundle&)>;

    // Received messages that wait for their ids, at most.
    static constexpr int kMaxParked = 1024;
    // Network ids travel in 16 bits.
    static constexpr int kMaxNetworkId = 65535;
    // Relayed actions share one ordering value, so every client applies them
    // in the server's order.
    static constexpr int kRelayOrdering = 100;

    struct Counters {
        int unexpectedKinds = 0;        // a kind this role does not take (offline: any)
        int actionsForGoneObjects = 0;  // received actions naming destroyed objects
        int parkedOverflow = 0;         // received actions dropped: too many waiting
        int unknownIds = 0;             // a server's received actions naming ids it never gave
        int ignoredAssignments = 0;     // assignments for ids in use or waiting
        int unsentActions = 0;          // outgoing actions whose ids did not resolve
        int idsExhausted = 0;           // registrations refused: no id left
        int applied = 0;                // actions applied on this peer
        int refusedActions = 0;         // actions the apply step refused (not relayed)
    };

    explicit Network(const Options& options = Options());
    ~Network() override;

    const char* GetName() const override { return "Network"; }
    void HandleMessage(Message*) override {}
    void Update() override;

    // A game message from the engine arena (null when the arena refuses).
    template <class T>
    T* CreateMessage() {
        void* block = EngineMemory().Allocate(static_cast<int>(sizeof(T)));
        if (block == nullptr) return nullptr;
        T* message = new (block) T();
        message->owner_ = 1;
        return message;
    }
    // Frees a game message made by CreateMessage.
    static void FreeMessage(const NetworkMessageBase* message);
    // A copy of a received message in the engine arena (relaying).
    NetworkMessageBase* CopyMessage(const NetworkMessageBase& message);

    // The router's sending route.
    NetworkResult Send(const NetworkMessageBundleConst& bundle);
    NetworkResult ReceiveMessage(const ReceivedNetworkMessageBundle& bundle, bool park);
    // A NetworkIdComponent asks for its id.
    NetworkResult Register(NetworkIdComponent* component, int fileNameHash,
                           const Vector3& position);
    // A component destroyed before it was identified leaves the waiting list.
    void Unregister(NetworkIdComponent* component);
    Handle<GameObject> GetObjectByNetworkId(int networkId) const;
    // Whether an id has been given to an object (alive or not).
    bool IsKnownNetworkId(int networkId) const { return objects_.count(networkId) != 0; }

    void SetCheckIdsHandler(CheckIdsHandler handler) { checkIdsHandler_ = std::move(handler); }
    void SetApplyHandler(ApplyHandler handler) { applyHandler_ = std::move(handler); }

    // Stops the thread (status 10), joins it and frees everything queued.
    void StopThread();
    // Starts the network thread with no role (it idles until a command
    // comes) when it is not running; false, changing nothing, when it runs.
    bool StartIdleThread();

    bool IsThreadRunning() const { return threadRunning_; }
    bool IsConnected() const { return connected_; }
    void SetConnected(bool connected) { connected_ = connected; }
    int GetMode() const { return mode_; }
    int GetPlayerId() const { return playerId_; }
    // As the server: the player ids of the clients with a session now.
    const std::set<int>& GetClients() const { return clients_; }
    int GetParkedCount() const { return static_cast<int>(pending_.size()); }
    int GetWaitingCount() const;
    const Counters& GetCounters() const { return counters_; }
    float GetSendRate() const { return sendRate_.GetMean(); }
    float GetReceiveRate() const { return receiveRate_.GetMean(); }
    NetworkQueues& GetQueues() { return queues_; }

private:
    struct AmbiguousObject {
        Vector3 position;
        NetworkIdComponent* component = nullptr;  // null for an id from the server
        int networkId = -1;                       // -1 for a local object
        uint32_t seed = 0;
    };
    // An id this server handed out, for clients that join later.
    struct AssignedId {
        int networkId;
        uint32_t seed;
        int fileNameHash;
        Vector3 position;
    };

    void Connect(const Options& options);
    void Shutdown();
    void StartClient();
    void StartServer();
    void GoOffline();
    void Reset();
    void ResetStatistics();
    NetworkResult PumpQueues();
    NetworkResult NoPump() { return NetworkResult{}; }
    void HandleStatusMessages();
    void OnClientJoined(int clientId);
    void SendTo(NetworkMessageBase* message, int recipient);
    // Applies an action; false, counted, when the apply step refused it.
    bool Apply(const ReceivedNetworkMessageBundle& bundle);
    void HandBack(const ReceivedNetworkMessageBundle& bundle);
    static void DeleteReceived(Session::MessageReceived* received);
    NetworkResult AssignNewNetworkId(NetworkIdComponent* component, int fileNameHash,
                                     const Vector3& position);
    NetworkResult RegisterAmbiguousObject(NetworkIdComponent* component, int fileNameHash,
                                          const Vector3& position);
    NetworkResult ResolveAmbiguousObject(int fileNameHash, const AmbiguousObject& record);
    // An id came in: the parked actions are looked at again, at once, or,
    // while an action is being applied or a retry runs, right after it.
    void RequestRetry();
    // Retries when one is due and no action is being applied or retried.
    void RetryIfDue();
    void RetryPending();

    bool initialized_ = false;
    bool threadRunning_ = false;
    bool connected_ = false;

    ProgressiveMeanSampler<float, 3> sendRate_{0.0f};
    ProgressiveMeanSampler<float, 3> receiveRate_{0.0f};
    uint32_t lastWireBytesSent_ = 0;
    uint32_t lastWireBytesReceived_ = 0;
    Stopwatch statisticsTimer_;
    Stopwatch allocationTimer_;
    bool allocationTimerStarted_ = false;

    CheckIdsHandler checkIdsHandler_;
    ApplyHandler applyHandler_;
    int playerId_ = -1;
    NetworkResult (Network::*pump_)() = &Network::NoPump;

    std::unordered_map<int, std::list<AmbiguousObject>> ambiguous_;
    std::list<ReceivedNetworkMessageBundle> pending_;
    // An action being applied can identify objects (what it makes): the
    // parked actions then wait until it is done, so none is applied inside
    // another or twice, and the retry starts again from the oldest.
    int applying_ = 0;
    bool retrying_ = false;
    bool retryDue_ = false;
    int lastNetworkId_ = 0;
    PRNG::LCG random_{22695477u, 1u};
    std::map<int, Handle<GameObject>> objects_;
    std::vector<AssignedId> assigned_;
    std::set<int> clients_;

    NetworkResult (Network::*sendFunction_)(const NetworkMessageBundleConst&) = nullptr;
    NetworkResult (Network::*registerFunction_)(NetworkIdComponent*, int,
                                                const Vector3&) = &Network::AssignNewNetworkId;
    NetworkResult ServerSend(const NetworkMessageBundleConst& bundle);
    NetworkResult ClientSend(const NetworkMessageBundleConst& bundle);
    int mode_ = None;

    NetworkQueues queues_;
    // After the queues: it is joined before they go.
    NetworkThread::Thread thread_;
    Counters counters_;
};

}  // namespace Vantorin
