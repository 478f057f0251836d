#pragma once

#include <vector>

#include "core/Handle.h"
#include "flow/GameState.h"

namespace Vantorin {

class GameObject;

// A screen of targets for the cursor, opened with VANTORIN_START=Selection
// until the main level exists: crates that can be selected and damaged, the
// cursor following the mouse, a player whose left click selects the crate
// under the cursor and whose right click clears the selection, and spawn
// points. It plays a short script so the effects show without anyone at the
// mouse: the first crate is selected and glows, the others take a hit each
// second and flash red, and a crate that is destroyed comes back at a random
// spawn point.
//
// Level file "Levels/Selection/GameObjects.kvd".
class SelectionScreen : public GameState {
public:
    SelectionScreen() : GameState("Selection") {}

    void Load() override;
    void Initialize() override;
    // One step of the script with the core's frame time.
    void Update() override;
    void Free() override;
    void Unload() override {}

    // One step of the script after `frameTime` seconds.
    void Step(float frameTime);

    const std::vector<Handle<GameObject>>& GetTargets() const { return targets_; }
    Handle<GameObject> GetCursor() const { return cursor_; }

private:
    Handle<GameObject> cursor_;
    std::vector<Handle<GameObject>> targets_;
    float time_ = 0.0f;
    float nextHit_ = 0.0f;
    bool selected_ = false;
};

}  // namespace Vantorin
