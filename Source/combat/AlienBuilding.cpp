/*
 * Gives the aliens' buildings their shared behaviour: set-up, collisions switched by the busy
 * flag, the model's pulse and the reading of contacts. Update copies the flag into the Body, so a
 * change made by SetBusy takes effect at the next update. The pulse runs on two timer calls that
 * capture this, which is why the destructor cancels both.
 */
#include "combat/AlienBuilding.h"

#include "combat/AIBot.h"
#include "combat/AlienShip.h"
#include "core/FrameTime.h"
#include "core/GameObject.h"
#include "core/Message.h"
#include "core/Timer.h"
#include "physics/Body.h"
#include "physics/CollisionMessage.h"
#include "rendering/Model.h"
#include "world/BaseResource.h"
#include "world/ResourceKind.h"

namespace Vantorin {

AlienBuilding::AlienBuilding() {
    kind_ = ResourceKind::AlienBuilding;
}

AlienBuilding::~AlienBuilding() {
    Timer::Cancel(pulse_);
    Timer::Cancel(restore_);
}

void AlienBuilding::InitializeBuilding(const char* name) {
    Resource::Initialize();
    if (owner_ == nullptr) return;
    bot_ = owner_->GetComponent<AIBot>();
    if (BaseResource* marker = owner_->GetComponent<BaseResource>()) marker->name_ = name;
}

void AlienBuilding::Update() {
    if (Body* body = GetBody()) body->collidable_ = !isBusy_;
}

void AlienBuilding::StartPulse() {
    // Both old calls go first: a restore left over from an earlier pulse would reset the size in
    // the middle of the new one.
    Timer::Cancel(pulse_);
    Timer::Cancel(restore_);
    const float start = CoreGameTime();
    pulse_ = Timer::CallAfter(kPulseSeconds, true, [this, start] {
        Model* model = GetModel();
        if (model == nullptr) return;
        const float size = GetModelSize().x;
        Oscillate(&model->size_.x, 0.5f * size, 1.5f * size, kPulseFrequency, start,
                  0.5f / kPulseFrequency);
        Oscillate(&model->size_.y, 0.5f * size, 1.5f * size, kPulseFrequency, start, 0.0f);
    });
    restore_ = Timer::CallAfter(kPulseSeconds, false, [this] {
        if (Model* model = GetModel()) model->size_ = GetModelSize();
    });
}

// A null `other` tells the caller there is nothing to handle; a null result with `other` set means
// the touched object has no AlienShip.
AlienShip* AlienBuilding::ShipOf(Message* message, GameObject** other) {
    *other = nullptr;
    if (message == nullptr || message->type_ != MessageType::Collision) return nullptr;
    *other = static_cast<CollisionMessage*>(message)->handles_[1].Get();
    return *other != nullptr ? (*other)->GetComponent<AlienShip>() : nullptr;
}

}  // namespace Vantorin
