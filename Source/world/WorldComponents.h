#pragma once

namespace Vantorin {

class Factory;

// Registers the world's components ("Planet", "SpawnPoint",
// "FloatingObject", "Region", "ViewCircle") and the routed actions of the
// world's classes with MessageRouter::SetAction: the kind's required
// component and its apply step, beside the class that carries it out.
// Resources, comets, carts and trains register theirs here as they come;
// until then the resources' and the comet's actions drop an object without
// the component and change nothing, and a train's update goes to the train
// object's components as a message. See core/CoreComponents.h for the order
// of the layers' registrations.
void RegisterWorldComponents(Factory& factory);

}  // namespace Vantorin
