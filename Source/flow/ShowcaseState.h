#pragma once

#include "flow/GameState.h"

namespace Vantorin {

// The level the program opens with until the game's own states come: it
// loads "Levels/Showcase/GameObjects.kvd" (models, lights and a camera)
// through the factory and lets the frame draw it; the worms sway and the
// spotlight glides towards its target.
class ShowcaseState : public GameState {
public:
    ShowcaseState() : GameState("Showcase") {}

    // Loads the textures and models, as the introduction does, then
    // destroys the loading picture's object.
    void Load() override;
    void Initialize() override;
    void Update() override {}
    // Destroys every object of the level.
    void Free() override;
    void Unload() override {}
};

}  // namespace Vantorin
