/*
 * Finds an owner's state machines by component name, reads the alien mind's running flag and
 * normalizes angles for the ship states. Both machine lookups share one helper, which gives null
 * for a dead owner, a missing component or one of another type.
 */
#include "combat/AlienShipStates/Shared.h"

#include "combat/AlienMind.h"
#include "core/Math.h"
#include "core/StateMachine.h"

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

float WithinOneTurn(float angle) {
    if (!std::isfinite(angle)) return 0.0f;
    // The remainder lies in [-pi, pi], so only the -pi end needs moving: 3pi/2 becomes -pi/2,
    // while -pi becomes pi. Infinity and NaN have been turned into 0 before this.
    angle = std::remainder(angle, kTwoPi);
    return angle <= -kPi ? angle + kTwoPi : angle;
}

}  // namespace Vantorin::AlienShipStates
