#pragma once

namespace Vantorin {

class Factory;

// Registers the rendering components that Graphics does not: "TV",
// "Spotlight" and "SpaceDust". (Graphics registers the drawables it draws
// itself: texts, sprites, models, lights, cameras.) See
// core/CoreComponents.h for the order of the layers' registrations.
void RegisterRenderingComponents(Factory& factory);

}  // namespace Vantorin
