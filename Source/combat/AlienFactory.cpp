/*
 * Takes in what the ships bring and books its value with the mind. HandleMessage treats a contact
 * in two independent steps: the touched object may be a load to receive, or a ship to start a
 * delivery visit with. A busy factory skips only the second step, so loads are still taken in
 * during a visit.
 */
#include "combat/AlienFactory.h"

#include "combat/AlienMind.h"
#include "combat/AlienResource.h"
#include "combat/AlienShip.h"
#include "core/GameObject.h"
#include "core/Stream.h"

namespace Vantorin {

AlienFactory::~AlienFactory() {
    if (AlienMind* mind = GetMind()) mind->RemoveFactory(this);
}

void AlienFactory::Serialize(Stream& stream) {
    stream.Write("[SpaceShipCost] ").Write(spaceShipCost_).Write("\n");
    stream.Write("[ResourceTime] ").Write(resourceTime_);
}

void AlienFactory::Deserialize(Stream& stream) {
    stream.ReadChecked(spaceShipCost_, "[SpaceShipCost]", kNotNegative)
        .ReadChecked(resourceTime_, "[ResourceTime]", kNotNegative);
}

void AlienFactory::Initialize() {
    InitializeBuilding(kTypeName);
    // Joining twice would list the factory twice, and RemoveFactory takes out only one entry.
    if (mind_.Get() != nullptr) return;
    if (AlienMind* mind = AlienMind::Current()) {
        mind->AddFactory(this);
        mind_.Join(mind);
    }
}

void AlienFactory::HandleMessage(Message* message) {
    GameObject* other = nullptr;
    AlienShip* ship = ShipOf(message, &other);
    if (other == nullptr) return;
    AlienResource* load = other->GetComponent<AlienResource>();
    if (load != nullptr && !load->IsReceived()) {
        load->SetReceiver(owner_->GetHandle());
        if (AlienMind* mind = GetMind()) mind->AddDelivered(load->value_);
        StartPulse();
    }
    // A ship already delivering, without cargo or with this factory as its current target is left
    // alone.
    if (isBusy_ || ship == nullptr || ship->task_ == AlienShip::Task::Deliver ||
        !ship->HasCargo() || ship->taskTarget_.GetId() == owner_->GetId())
        return;
    ship->TakeOn(AlienShip::Task::Deliver, owner_->GetHandle());
    isBusy_ = true;
}

}  // namespace Vantorin
