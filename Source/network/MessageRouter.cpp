/*
 * Carries game actions from the code that makes them to the hooks that apply them. A message
 * enters through route_: either the Network sends it and hands received actions back through the
 * two handlers set in the constructor, or HandleReceived runs the same two steps at once.
 * CheckNetworkIds stores the handles it finds in the message itself and Apply reads them from
 * there, so the check must come first. The action table is shared by all routers, while the route
 * and the drop count belong to one.
 */
#include "network/MessageRouter.h"

#include <array>

#include "core/Assert.h"
#include "core/GameObject.h"
#include "network/AddCartMessage.h"
#include "network/Network.h"
#include "network/PlaceResourceMessage.h"
#include "network/ReleaseResourceMessage.h"
#include "network/SelectCartMessage.h"
#include "network/SelectCometMessage.h"
#include "network/SelectResourceMessage.h"
#include "network/UpdateTrainMessage.h"

namespace Vantorin {

namespace {

// The range test and the table index both rely on the action types having consecutive values from
// the first to the last.
constexpr int kFirstAction = MessageType::SelectResource;
constexpr int kLastAction = MessageType::UpdateTrain;

bool IsRoutedAction(int type) {
    return type >= kFirstAction && type <= kLastAction;
}

// Created on first use, so SetAction works before a router exists and the table survives the
// router's destruction.
std::array<MessageRouter::Action, kLastAction - kFirstAction + 1>& Actions() {
    static std::array<MessageRouter::Action, kLastAction - kFirstAction + 1> actions;
    return actions;
}

// A message's object references in the order they are checked: the network
// id and the handle the check fills in.
struct Reference {
    const int* id;
    Handle<GameObject>* handle;
};
struct References {
    Reference first{nullptr, nullptr};
    Reference second{nullptr, nullptr};
};

// The pointers lead into the message, so the result is good only while the message lives. The
// first reference is also the object whose component Apply checks: for AddCart that is the cart,
// with the train second.
References ReferencesOf(NetworkMessageBase* message) {
    References refs;
    switch (message->type_) {
        case MessageType::SelectResource: {
            auto* m = static_cast<SelectResourceMessage*>(message);
            refs.first = {&m->resourceId_, &m->resource_};
            refs.second = {&m->selectorId_, &m->selector_};
            break;
        }
        case MessageType::ReleaseResource: {
            auto* m = static_cast<ReleaseResourceMessage*>(message);
            refs.first = {&m->resourceId_, &m->resource_};
            break;
        }
        case MessageType::PlaceResource: {
            auto* m = static_cast<PlaceResourceMessage*>(message);
            refs.first = {&m->resourceId_, &m->resource_};
            refs.second = {&m->planetId_, &m->planet_};
            break;
        }
        case MessageType::SelectComet: {
            auto* m = static_cast<SelectCometMessage*>(message);
            refs.first = {&m->cometId_, &m->comet_};
            break;
        }
        case MessageType::SelectCart: {
            auto* m = static_cast<SelectCartMessage*>(message);
            refs.first = {&m->cartId_, &m->cart_};
            refs.second = {&m->selectorId_, &m->selector_};
            break;
        }
        case MessageType::AddCart: {
            auto* m = static_cast<AddCartMessage*>(message);
            refs.first = {&m->cartId_, &m->cart_};
            refs.second = {&m->trainId_, &m->train_};
            break;
        }
        case MessageType::UpdateTrain: {
            auto* m = static_cast<UpdateTrainMessage*>(message);
            refs.first = {&m->trainId_, &m->train_};
            refs.second = {&m->planetId_, &m->planet_};
            break;
        }
        default:
            break;
    }
    return refs;
}

// Resolves one reference: Ok, Pending (the id is not known yet) or Gone
// (the id named an object that no longer exists).
int Resolve(const Reference& reference) {
    const Network* network = Network::Instance();
    *reference.handle = network->GetObjectByNetworkId(*reference.id);
    // The handle is written even when the lookup finds nothing. A known id without an object is
    // final, while an unknown id may still be assigned, so the two get different codes.
    if (reference.handle->IsValid()) return NetworkResult::Ok;
    return network->IsKnownNetworkId(*reference.id) ? NetworkResult::Gone : NetworkResult::Pending;
}

}  // namespace

MessageRouter::MessageRouter() {
    route_ = [this](const NetworkMessageBundleConst& bundle) { return HandleReceived(bundle); };
    Network* network = Network::Instance();
    if (network == nullptr) return;
    if (network->IsConnected()) {
        networked_ = true;
        // The lambda keeps a plain pointer, so this route must not be used once the network is
        // destroyed; UseLocalRoute replaces it.
        route_ = [network](const NetworkMessageBundleConst& bundle) {
            const_cast<NetworkMessageBase*>(bundle.message)->owner_ = 1;
            return network->Send(bundle);
        };
    } else {
        network->SetConnected(true);
    }
    network->SetCheckIdsHandler(
        [this](const NetworkMessageBase* message) { return CheckNetworkIds(message); });
    network->SetApplyHandler(
        [this](const ReceivedNetworkMessageBundle& bundle) { return Apply(bundle); });
}

MessageRouter::~MessageRouter() {
    // Both handlers hold this router, so they are cleared before it dies. The network may already
    // be gone, and then there is nothing to clear.
    if (Network::Exists()) {
        Network::Instance()->SetCheckIdsHandler(nullptr);
        Network::Instance()->SetApplyHandler(nullptr);
    }
}

void MessageRouter::UseLocalRoute() {
    networked_ = false;
    route_ = [this](const NetworkMessageBundleConst& bundle) { return HandleReceived(bundle); };
}

void MessageRouter::SetAction(int type, Action action) {
    if (!IsRoutedAction(type)) return;
    Actions()[static_cast<size_t>(type - kFirstAction)] = std::move(action);
}

NetworkResult MessageRouter::CheckNetworkIds(const NetworkMessageBase* message) const {
    NetworkResult result;
    if (message == nullptr) return result;
    if (!IsRoutedAction(message->type_))
        VANTORIN_FAIL_RETURN_VALUE(true, result,
                                   "Unexpected NetworkMessage type with value '%d' received.",
                                   message->type_);
    const References refs = ReferencesOf(const_cast<NetworkMessageBase*>(message));
    result.code = Resolve(refs.first);
    // A first reference that is Pending or Gone ends the check with the second handle untouched.
    // If a resource resolves but its planet is unknown, PlaceResource returns Pending with
    // resource_ already set, and a later check resolves both again.
    if (result.code != NetworkResult::Ok || refs.second.id == nullptr) return result;
    result.code = Resolve(refs.second);
    return result;
}

NetworkResult MessageRouter::Apply(const ReceivedNetworkMessageBundle& bundle) {
    NetworkResult result;
    NetworkMessageBase* message = bundle.received != nullptr ? bundle.received->message : nullptr;
    if (message == nullptr) return result;
    if (!IsRoutedAction(message->type_))
        VANTORIN_FAIL_RETURN_VALUE(true, result,
                                   "Unexpected NetworkMessage type with value '%d' received.",
                                   message->type_);
    const References refs = ReferencesOf(message);
    // The handles are read again because an object may have died since the check filled them in.
    GameObject* first = refs.first.handle->Get();
    GameObject* second = refs.second.handle != nullptr ? refs.second.handle->Get() : nullptr;
    if (first == nullptr || (refs.second.handle != nullptr && second == nullptr)) {
        result.code = NetworkResult::Refused;
        return result;
    }
    const Action& action = Actions()[static_cast<size_t>(message->type_ - kFirstAction)];
    if (action.requiredComponent != nullptr &&
        first->GetComponent(action.requiredComponent) == nullptr) {
        ++missingComponentDrops_;
        result.code = NetworkResult::Refused;
        return result;
    }
    if (action.apply) action.apply(*message, *first, second);
    return result;
}

// Uses up the message, so the caller must not touch it afterwards. Nothing waits on this route: a
// Pending action is dropped just like a Gone one. The returned result is the check's, even when
// Apply refuses the action.
NetworkResult MessageRouter::HandleReceived(const NetworkMessageBundleConst& bundle) {
    NetworkMessageBase* message = const_cast<NetworkMessageBase*>(bundle.message);
    const NetworkResult result = CheckNetworkIds(message);
    VANTORIN_ASSERT(AssertError, result.code != NetworkResult::Ok,
                    "A local action names an object without a network id.");
    if (result.code == NetworkResult::Ok) {
        // A record on the stack gives Apply the same form of input as the Network's handler does.
        Session::MessageReceived record(message);
        Apply(ReceivedNetworkMessageBundle{&record});
    }
    Network::FreeMessage(message);
    return result;
}

}  // namespace Vantorin
