#pragma once

namespace Vantorin {

class Factory;

// Registers the world's components ("Planet", "SpawnPoint",
// "AnnouncerList", "Housing", "Industry", "Bridge", "BaseResource",
// "FloatingObject", "StopLight", "Comet", "Region", "Transportable",
// "Worker", "ViewCircle") and the routed actions of the world's classes with
// MessageRouter::SetAction: the kind's required component and its apply
// step, beside the class that carries it out. The resources' three actions
// (select, release, place) require "BaseResource" and apply to the resource
// it names (Resource::PickUp, Release, Place on the second object, a
// planet); a comet's selection requires "Comet" and spawns its cart
// (Comet::SpawnCart); a train's update goes to the train object's
// components as a message. Carts and trains register their apply steps here
// as they come. See core/CoreComponents.h for the order of the layers'
// registrations.
void RegisterWorldComponents(Factory& factory);

}  // namespace Vantorin
