#pragma once

#include <cmath>
#include <cstdint>

#include "core/GameObject.h"
#include "core/Handle.h"
#include "core/Vector3.h"

namespace Vantorin {

class AlienShip;
class StateMachine;

// What the alien ship's states share: their machines, the running flag and
// angles in the plane (a region's centre and radius are world/Region.h's).
namespace AlienShipStates {

StateMachine* MovementMachineOf(const Handle<GameObject>& owner);
StateMachine* ShootingMachineOf(const Handle<GameObject>& owner);
// True while the alien mind lets the ships act (no mind: they act).
bool AliensActive();
// atan2(v.y, v.x): the direction of v in the plane.
inline float PlaneAngle(const Vector3& v) {
    return std::atan2(v.y, v.x);
}
// Turns the angle into (-pi, pi].
float WithinOneTurn(float angle);

}  // namespace AlienShipStates
}  // namespace Vantorin
