#pragma once

#include <vector>

#include "core/Handle.h"
#include "flow/GameState.h"

namespace Vantorin {

class GameObject;

// A short match played by itself until the main level exists: a planet, a
// player ("Objects/Player2.kvd") and the announcer; the announcer speaks,
// notices pop up over the planet, and after kWinTime seconds the player's
// team reaches the score limit, so the win is announced and the screen
// fades to black before the main menu (or what stands in for it) follows.
class MatchScreen : public GameState {
public:
    static constexpr float kWinTime = 6.0f;

    MatchScreen() : GameState("MatchScreen") {}

    // Loads the assets once.
    void Load() override;
    void Initialize() override;
    void Update() override;
    // Destroys every object and empties the level registries.
    void Free() override;
    void Unload() override {}

private:
    void PopUp();

    float time_ = 0.0f;
    float nextPopup_ = 0.0f;
    bool won_ = false;
    Handle<GameObject> hero_;
};

}  // namespace Vantorin
