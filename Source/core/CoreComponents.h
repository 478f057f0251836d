#pragma once

namespace Vantorin {

class Factory;

// Registers the base's components that no system registers: "Transform",
// "Connector", "StateMachine" and "ShootingStateMachine" (a second kind made
// of StateMachine, for the objects that shoot).
//
// Every layer has one such function beside its code (RegisterCoreComponents,
// RegisterPhysicsComponents, RegisterRenderingComponents,
// RegisterWorldComponents, RegisterCombatComponents, RegisterFlowComponents);
// game logic calls them from the bottom up. A new component is added to its
// own layer's function, never to a layer below it.
void RegisterCoreComponents(Factory& factory);

}  // namespace Vantorin
