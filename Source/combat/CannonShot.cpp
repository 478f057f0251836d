#include "combat/CannonShot.h"

#include <cmath>

#include "combat/Cannon.h"
#include "core/Factory.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "physics/Body.h"
#include "physics/CollisionMessage.h"
#include "rendering/Model.h"

namespace Vantorin {

CannonShot::~CannonShot() {
    // The component may go alone (a removal): the shot goes with it. When the
    // object itself is being deleted it is no longer registered, and queuing
    // it again would name an object that does not exist.
    if (owner_ == nullptr || !Factory::Exists()) return;
    Factory* factory = Factory::Instance();
    if (factory->IsDestroyingAll() || factory->Find(owner_->GetId()) != owner_) return;
    factory->Destroy(owner_);
}

void CannonShot::Initialize() {
    body_ = ComponentOf<Body>(owner_);
    transform_ = ComponentOf<Transform>(owner_);
}

void CannonShot::Launch(const Vector3& position, const Vector3& direction) {
    if (body_ == nullptr) return;
    body_->SetPosition(position);
    Vector3 velocity = direction * kSpeed;
    body_->ClampVelocity(velocity);
    body_->SetAxisRotation(Vector3(0, 0, 1), std::atan2(direction.y, direction.x));
}

void CannonShot::HandleMessage(Message* message) {
    if (message == nullptr || message->type_ != MessageType::Collision || owner_ == nullptr) return;
    GameObject* other = static_cast<CollisionMessage*>(message)->handles_[1].Get();
    if (other == nullptr || other->GetId() == cannonId_) return;
    Cannon* cannon = other->GetComponent<Cannon>();
    if (cannon == nullptr) return;
    cannon->TakeShot(owner_->GetHandle());
    if (Model* model = ComponentOf<Model>(owner_)) model->visible_ = false;
    if (body_ == nullptr) return;
    body_->velocity_ = Vector3();
    if (const Body* cannonBody = other->GetComponent<Body>())
        body_->SetPosition(cannonBody->position_);
}

}  // namespace Vantorin
