#pragma once

#include <vector>

#include "core/Handle.h"
#include "flow/GameState.h"

namespace Vantorin {

class GameObject;

// The screen the program opens on until the introduction exists: the
// loading screen while the assets load, then world and screen sprites (one
// mirrored, one stepping through a sheet), space dust and coloured text in
// the world and on the screen, seen through the main camera.
class TestScreen : public GameState {
public:
    TestScreen() : GameState("TestScreen") {}

    void Load() override {}
    void Initialize() override;
    void Update() override {}
    void Free() override;
    void Unload() override {}

private:
    GameObject* Create(const char* file);

    std::vector<Handle<GameObject>> objects_;
};

}  // namespace Vantorin
