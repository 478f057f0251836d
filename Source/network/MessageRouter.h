#pragma once

#include <functional>

#include "core/Singleton.h"
#include "network/NetworkQueues.h"

namespace Vantorin {

class GameObject;
class NetworkMessageBase;

// Where game code sends its seven game actions. Networked, an action is sent
// and takes effect when it comes back from the network (on every peer);
// local (offline, or after the connection is lost), it is carried out at
// once. The router also resolves the network ids an action names into
// object handles and applies resolved actions for the Network.
//
// The router knows no game class. The classes that own a kind of action
// (resources, comets, carts, trains) hand it the kind's Action through
// SetAction, from their layer's registration function: the component the
// first object must carry and the step that carries the action out. The
// router checks the ids, then that both objects live, then the component
// (an action whose object lacks it is dropped and counted), then applies. A
// kind nobody registered is checked and resolved, and changes nothing.
class MessageRouter : public Singleton<MessageRouter> {
public:
    using Route = std::function<NetworkResult(const NetworkMessageBundleConst&)>;
    // Carries out one kind of action on its resolved objects (the second is
    // null for kinds with one reference).
    using ApplyHook =
        std::function<void(NetworkMessageBase& message, GameObject& first, GameObject* second)>;
    // What the owner of one kind of action registers.
    struct Action {
        // The data-file name of the component the first object must carry,
        // or null when any object may take the action.
        const char* requiredComponent = nullptr;
        // Empty: the action changes nothing.
        ApplyHook apply;
    };

    MessageRouter();
    ~MessageRouter() override;

    // Sends or applies a game action made by Network::CreateMessage.
    NetworkResult RouteMessage(const NetworkMessageBundleConst& bundle) { return route_(bundle); }
    NetworkResult CheckNetworkIds(const NetworkMessageBase* message) const;
    // Refused when an object is gone or lacks the component the action needs.
    NetworkResult Apply(const ReceivedNetworkMessageBundle& bundle);
    // The local route: check, apply, free.
    NetworkResult HandleReceived(const NetworkMessageBundleConst& bundle);
    // The network thread stopped: from now on actions apply at once.
    void UseLocalRoute();
    bool IsNetworked() const { return networked_; }

    // Registers the kind's action, replacing the one before (an empty Action
    // clears it). The table outlives any router: owners register before the
    // router is built. A type that is no game action is ignored.
    static void SetAction(int type, Action action);
    // Actions dropped because an object lacked the named component.
    int GetMissingComponentDrops() const { return missingComponentDrops_; }

private:
    Route route_;
    bool networked_ = false;
    int missingComponentDrops_ = 0;
};

}  // namespace Vantorin
