/*
 * Moves a transportable between holders, telling the components on its own object about the
 * departure and the arrival, and keeps the set of building kinds it wants.
 */
#include "world/Transportable.h"

#include "core/Assert.h"
#include "core/GameObject.h"
#include "world/Resource.h"
#include "world/TransportEvent.h"

namespace Vantorin {

Transportable::~Transportable() {
    // The holder may carry another transportable by now, and that one's pointer must survive.
    if (holder_ != nullptr && holder_->GetTransportable() == this) holder_->TransportableGone();
    holder_ = nullptr;
}

int Transportable::StringToType(const std::string& word) {
    if (word == "WORKER") return WorkerType;
    if (word == "ELEMENT") return ElementType;
    VANTORIN_FAIL_RETURN_VALUE(
        true, WorkerType, "%s is not a transportable type, or this function needs to be updated.",
        word.c_str());
}

void Transportable::SetHolder(Resource* holder) {
    if (owner_ != nullptr) {
        // Each component in the object's order (by name).
        TransportEvent left(holder_, TransportEvent::Left);
        // During both rounds GetHolder still returns the old holder, so a component handling
        // Arrived must take the new one from the event.
        for (const GameObject::ComponentPair& pair : owner_->GetComponents())
            pair.second->HandleMessage(&left);
        TransportEvent arrived(holder, TransportEvent::Arrived);
        for (const GameObject::ComponentPair& pair : owner_->GetComponents())
            pair.second->HandleMessage(&arrived);
    }
    holder_ = holder;
}

void Transportable::SetWantedKind(unsigned kind) {
    wantedKinds_.clear();
    wantedKinds_.insert(kind);
}

}  // namespace Vantorin
