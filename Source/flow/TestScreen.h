#pragma once

#include <vector>

#include "core/Handle.h"
#include "flow/BaseLevel.h"

namespace Vantorin {

class GameObject;

// The 2D drawing that the menus and the heads-up display will use, opened
// with VANTORIN_START=TestScreen: the loading screen while the assets load,
// then world and screen sprites (one mirrored, one stepping through a
// sheet), space dust and coloured text in the world and on the screen, seen
// through the main camera.
class TestScreen : public BaseLevel {
public:
    TestScreen() : BaseLevel("TestScreen") {}

    // Nothing: Initialize makes the camera, then loads the assets.
    void Load() override {}
    void Initialize() override;
    // Destroys the screen's own objects only.
    void Free() override;

private:
    GameObject* Create(const char* file);

    std::vector<Handle<GameObject>> objects_;
};

}  // namespace Vantorin
