#pragma once

namespace Vantorin {

class Factory;

// Registers the physics components that the physics world does not:
// "CollisionList", and "ClickBody", a second Body for the objects that are
// clicked on. (The physics world registers "Body" and
// "GravityZoneGenerator" itself.) See core/CoreComponents.h for the order
// of the layers' registrations.
void RegisterPhysicsComponents(Factory& factory);

}  // namespace Vantorin
