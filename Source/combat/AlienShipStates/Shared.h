#pragma once

#include <cmath>
#include <cstdint>

#include "core/GameObject.h"
#include "core/Handle.h"
#include "core/Vector3.h"

namespace Vantorin {

class AlienShip;
class Region;
class StateMachine;

// What the alien ship's states share: their machines, the running flag and
// the plane geometry of a region's circle.
namespace AlienShipStates {

StateMachine* MovementMachineOf(const Handle<GameObject>& owner);
StateMachine* ShootingMachineOf(const Handle<GameObject>& owner);
// True while the alien mind lets the ships act (no mind: they act).
bool AliensActive();
// The region's centre (its Transform's position); the origin without one.
Vector3 CentreOf(const Region* region);
// The radius of the region's Body sphere; 0 without one.
float RadiusOf(const Region* region);
// The id of the region's object; 0 without one.
uint32_t ObjectIdOf(const Region* region);
// atan2(v.y, v.x): the direction of v in the plane.
inline float PlaneAngle(const Vector3& v) {
    return std::atan2(v.y, v.x);
}
// Turns the angle into (-pi, pi].
float WithinOneTurn(float angle);

}  // namespace AlienShipStates
}  // namespace Vantorin
