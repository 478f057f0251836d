#pragma once

#include "flow/LevelState.h"

namespace Vantorin {

// Planets joined by pathways, which the main level does not open yet (its
// trains are still to come), opened with VANTORIN_START=Planets: it loads
// "Levels/Planets/GameObjects.kvd" and opens a path from each planet to the
// next one loaded, so the planets decorate themselves and the rails and
// arches of their pathways stand between them.
class PlanetsState : public LevelState {
public:
    PlanetsState() : LevelState("Planets") {}

    void Initialize() override;
};

}  // namespace Vantorin
