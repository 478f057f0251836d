#pragma once

#include "flow/BaseLevel.h"

namespace Vantorin {

// The level the program opens on while the introduction and the main menu
// are still to come: lit and animated models. It loads
// "Levels/Showcase/GameObjects.kvd" (models, lights and a camera) through
// the factory and lets the frame draw it; the worms sway and the spotlight
// glides towards its target.
class ShowcaseScreen : public BaseLevel {
public:
    ShowcaseScreen() : BaseLevel("Showcase") {}

    // Loads the level, points the spotlight at the scene and dims the
    // default light so the level's lights show.
    void Initialize() override;
    // Ends the level and gives the default light its full intensity back.
    void Free() override;
};

}  // namespace Vantorin
