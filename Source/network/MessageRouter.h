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
// Applying calls into the game's classes through one hook per kind, filled
// by the classes that own the behaviour (resources, comets, trains): the
// router checks that the objects exist and carry the named component, and
// drops (and counts) an action whose object lacks it.
class MessageRouter : public Singleton<MessageRouter> {
public:
    using Route = std::function<NetworkResult(const NetworkMessageBundleConst&)>;
    // Carries out one kind of action on its resolved objects (the second is
    // null for kinds with one reference).
    using ApplyHook =
        std::function<void(NetworkMessageBase& message, GameObject& first, GameObject* second)>;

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

    static void SetApplyHook(int type, ApplyHook hook);
    // Actions dropped because an object lacked the named component.
    int GetMissingComponentDrops() const { return missingComponentDrops_; }

private:
    Route route_;
    bool networked_ = false;
    int missingComponentDrops_ = 0;
};

}  // namespace Vantorin
