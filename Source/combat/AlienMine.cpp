/*
 * Lets a free mine take on an empty ship that touches it: HandleMessage hands the ship its task,
 * marks the mine busy and times the pulse. The mine turns other ships away until
 * AlienShip::FreeBuilding clears isBusy_.
 */
#include "combat/AlienMine.h"

#include "combat/AlienMind.h"
#include "combat/AlienShip.h"
#include "core/GameObject.h"
#include "core/Stream.h"
#include "core/Timer.h"
#include "physics/Body.h"

namespace Vantorin {

AlienMine::~AlienMine() {
    // The waiting callback captures this, so it must not outlive the mine.
    Timer::Cancel(delayedPulse_);
    if (AlienMind* mind = GetMind()) mind->RemoveMine(this);
}

void AlienMine::Serialize(Stream& stream) {
    stream.Write("[NumberofResources] ").Write(numberOfResources_);
}

void AlienMine::Deserialize(Stream& stream) {
    stream.ReadChecked(numberOfResources_, "[NumberofResources]", kNotNegative);
}

void AlienMine::Initialize() {
    InitializeBuilding(kTypeName);
    if (Body* body = GetBody()) body->SetAxisRotation(Vector3(0.0f, 0.0f, 1.0f), -1.57f);
    // A mine that already has a mind is not added a second time.
    if (mind_.Get() != nullptr) return;
    if (AlienMind* mind = AlienMind::Current()) {
        mind->AddMine(this);
        mind_.Join(mind);
    }
}

void AlienMine::HandleMessage(Message* message) {
    GameObject* other = nullptr;
    AlienShip* ship = ShipOf(message, &other);
    if (ship == nullptr || ship->task_ == AlienShip::Task::Mine || ship->HasCargo() || isBusy_)
        return;
    ship->TakeOn(AlienShip::Task::Mine, owner_->GetHandle());
    isBusy_ = true;
    numberOfResources_ -= 1.0f;
    Timer::Cancel(delayedPulse_);
    delayedPulse_ = Timer::CallAfter(kPulseDelay, false, [this] {
        // The event has fired; an empty handle leaves the destructor nothing to cancel.
        delayedPulse_ = Handle<Event>();
        StartPulse();
    });
}

}  // namespace Vantorin
