#include "combat/AlienShip.h"

#include "combat/AlienMind.h"
#include "core/Connector.h"

namespace Vantorin {

AlienShip::~AlienShip() {
    if (AlienMind* mind = mind_.Get()) mind->RemoveShip(this);
}

void AlienShip::Initialize() {
    if (mind_.Get() != nullptr) return;
    if (AlienMind* mind = AlienMind::Current()) {
        mind->AddShip(this);
        mind_.Join(mind);
    }
}

bool AlienShip::HasCargo() const {
    return shipBodyConnector_ != nullptr && !shipBodyConnector_->GetOwned().empty();
}

}  // namespace Vantorin
