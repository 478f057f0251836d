#pragma once

namespace Vantorin {

class Factory;

// Registers the components of players and fighting: "EnergyBar", "Competitor",
// "Health", "Brain", "AIBot", "Selector", "Followable", "Thruster", "PlayerHud" and "Player"; and
// the routed actions of combat's classes once they have any (see world/WorldComponents.h). See
// core/CoreComponents.h for the order of the layers' registrations.
void RegisterCombatComponents(Factory& factory);

}  // namespace Vantorin
