#pragma once

#include "flow/GameState.h"

namespace Vantorin {

// Base of the states that play a level: the main level, and the screens that
// stand in for the game's parts still to come. It holds the steps every such
// state takes the same way, so none copies them: bringing the assets in,
// loading the state's level file, and tearing the level down. By default a
// state loads the assets when pushed and ends the level when it leaves the
// top; a state that does more calls the same steps from its own.
class BaseLevel : public GameState {
public:
    using GameState::GameState;

    void Load() override { LoadAssets(); }
    void Update() override {}
    void Free() override { EndLevel(); }
    void Unload() override {}

    // Loads the textures and models (the loading picture moves on as they
    // come), then destroys the loading picture, which has done its work.
    // Nothing without Graphics.
    static void LoadAssets();

protected:
    // Creates the objects of the state's level file (GetLevelFile); a file
    // that cannot be read, or read whole, is reported with its name.
    bool LoadLevelFile() const;
    // Destroys every object at once (Factory::DestroyAll), then lets go of
    // what game logic's registries hold of the level
    // (GameLogic::ClearLevelRegistries).
    static void EndLevel();
};

}  // namespace Vantorin
