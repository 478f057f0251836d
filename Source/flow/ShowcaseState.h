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
    // Loads the level, points the spotlight at the scene and dims the
    // default light so the level's lights show.
    void Initialize() override;
    void Update() override {}
    // Destroys every object of the level and gives the default light its
    // full intensity back.
    void Free() override;
    void Unload() override {}
};

}  // namespace Vantorin
