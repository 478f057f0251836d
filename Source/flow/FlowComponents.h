#pragma once

namespace Vantorin {

class Factory;

// Registers the components of the game's front: "PauseMenuMailBox", "Slider",
// "MenuSelector". See
// core/CoreComponents.h for the order of the layers' registrations.
void RegisterFlowComponents(Factory& factory);

}  // namespace Vantorin
