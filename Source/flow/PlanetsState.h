#pragma once

#include "flow/GameState.h"

namespace Vantorin {

// A look at the world's planets until the main level comes: it loads
// "Levels/Planets/GameObjects.kvd" and opens a path from each planet to the
// next one loaded, so the planets decorate themselves and the rails and
// arches of their pathways stand between them.
class PlanetsState : public GameState {
public:
    PlanetsState() : GameState("Planets") {}

    // Loads the textures and models.
    void Load() override;
    void Initialize() override;
    void Update() override {}
    // Destroys every object and lets go of the level's registries.
    void Free() override;
    void Unload() override {}
};

}  // namespace Vantorin
