#pragma once

#include <vector>

#include "core/Handle.h"
#include "flow/BaseLevel.h"

namespace Vantorin {

class GameObject;

// A screen of targets for the cursor, opened with VANTORIN_START=Selection:
// the selection and the damage that the main level's players do not use
// yet. Crates that can be selected and damaged, the cursor following the
// mouse, a player whose left click selects the crate under the cursor and
// whose right click clears the selection, and spawn points. It plays a short script so the effects
// show without anyone at the mouse: the first crate is selected and glows, the others take a hit
// each second and flash red, and a crate that is destroyed comes back at a random spawn point.
//
// Level file "Levels/Selection/GameObjects.kvd".
class SelectionScreen : public BaseLevel {
public:
    SelectionScreen() : BaseLevel("Selection") {}

    void Initialize() override;
    // One step of the script with the core's frame time.
    void Update() override;
    // Ends the level and forgets the cursor and the targets.
    void Free() override;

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
