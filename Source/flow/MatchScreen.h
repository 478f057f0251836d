#pragma once

#include <vector>

#include "core/Handle.h"
#include "flow/LevelState.h"

namespace Vantorin {

class GameObject;

// A short match that plays itself, opened with VANTORIN_START=MatchScreen:
// the end of a match, which the main level cannot reach while its players
// do not fight yet. A planet, a player ("Objects/Player2.kvd") and the
// announcer; the announcer speaks, notices pop up over the planet, and after
// kWinTime seconds the player's team reaches the score limit, so the win is
// announced and the screen fades to black before the main menu (or what
// stands in for it) follows.
class MatchScreen : public LevelState {
public:
    static constexpr float kWinTime = 6.0f;

    MatchScreen() : LevelState("MatchScreen") {}

    void Initialize() override;
    void Update() override;

private:
    void PopUp();

    float time_ = 0.0f;
    float nextPopup_ = 0.0f;
    bool won_ = false;
    Handle<GameObject> hero_;
};

}  // namespace Vantorin
