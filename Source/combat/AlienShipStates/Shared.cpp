#include "combat/AlienShipStates/Shared.h"

#include "combat/AlienMind.h"
#include "core/Math.h"
#include "core/StateMachine.h"
#include "core/Transform.h"
#include "physics/Body.h"
#include "physics/Shape.h"
#include "world/Region.h"

namespace Vantorin::AlienShipStates {

namespace {

StateMachine* MachineOf(const Handle<GameObject>& owner, const char* name) {
    const GameObject* object = owner.Get();
    return object != nullptr ? dynamic_cast<StateMachine*>(object->GetComponent(name)) : nullptr;
}

}  // namespace

StateMachine* MovementMachineOf(const Handle<GameObject>& owner) {
    return MachineOf(owner, StateMachine::kTypeName);
}

StateMachine* ShootingMachineOf(const Handle<GameObject>& owner) {
    return MachineOf(owner, "ShootingStateMachine");
}

bool AliensActive() {
    const AlienMind* mind = AlienMind::Current();
    return mind == nullptr || mind->running_;
}

Vector3 CentreOf(const Region* region) {
    const Transform* transform = region != nullptr ? region->GetTransform() : nullptr;
    return transform != nullptr ? transform->position_ : Vector3();
}

float RadiusOf(const Region* region) {
    const Body* body = region != nullptr ? region->GetBody() : nullptr;
    return body != nullptr && body->GetShape() != nullptr ? body->GetShape()->GetSize(0) : 0.0f;
}

uint32_t ObjectIdOf(const Region* region) {
    const GameObject* object = region != nullptr ? region->GetOwner() : nullptr;
    return object != nullptr ? object->GetId() : 0u;
}

float WithinOneTurn(float angle) {
    if (!std::isfinite(angle)) return 0.0f;
    angle = std::remainder(angle, 2.0f * kPi);
    return angle <= -kPi ? angle + 2.0f * kPi : angle;
}

}  // namespace Vantorin::AlienShipStates
