#pragma once

namespace Vantorin {

class Factory;

// Registers the economy's components ("Housing", "Industry",
// "BaseResource", "Transportable", "Worker", in that order) and the
// resources' routed actions: SelectResource (PickUp), ReleaseResource
// (Release) and PlaceResource (Place on the named planet), each for an
// object that carries a "BaseResource" whose resource it applies to.
void RegisterEconomyComponents(Factory& factory);

}  // namespace Vantorin
