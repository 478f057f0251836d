#pragma once

#include <string>

#include "core/Handle.h"
#include "flow/CursorLevel.h"

namespace Vantorin {

class Camera;
class GameObject;

// The worker economy on a screen of its own, opened with
// VANTORIN_START=Economy until the main level sets itself up: the cursor, a
// mouse player with a HUD queue, the announcer, the starter planet and a
// regular planet joined by a path, a lone planet no path reaches, and loose
// houses and industries and a bridge waiting in the player's HUD queue, and
// a stop light. The mouse player runs the player's states: Tab follows a
// train, and the camera glides after it while it does. The pointer, its
// tooltip, the speech bubble (game time stands still under it) and the
// ghosts are the main level's (CursorLevel); the camera stays where it is
// under a bubble.
//
// A left click lifts a building onto the cursor; its ghost shows where it
// would stand on a planet it touches; a left click there places it ("pop"),
// onto an industry it stacks; the right button puts it back. A click over
// the lone planet announces that it has not been explored. The bridge,
// lifted, joins two planets clicked one after the other; the new path's
// comet lands on a planet and, clicked, gives a passenger cart that waits in
// the queue and couples to a train it is dropped on. The stop light toggles
// on a click. The hero train with two passenger carts circles the starter
// planet; a booster cart waits in the queue. The carts take the workers from
// the houses they pass to the industries they pass, which then work, pulse
// and 5 s later make a new building that waits in the HUD queue.
//
// With VANTORIN_ECONOMY_SCRIPT set the screen plays the clicks itself
// (routed actions, as clicks make them), so a run without a mouse shows
// every step: see kScript in EconomyScreen.cpp. A quit time (SetQuitAt;
// the entry point passes VANTORIN_ECONOMY_QUIT_AT, which it has checked)
// ends the program at that moment of the screen's time, for a picture of it.
//
// Level file "Levels/Economy/GameObjects.kvd".
class EconomyScreen : public CursorLevel {
public:
    EconomyScreen() : CursorLevel("Economy") {}

    void Initialize() override;
    // The ghosts, the pointer and tooltip, the bubble, then the script's
    // next step when it plays.
    void Update() override;
    // Ends the level and takes back the tooltip and bubble calls and the
    // overlay.
    void Free() override;

    // One frame of `frameTime` seconds.
    void Step(float frameTime);
    void SetScripted(bool scripted) { scripted_ = scripted; }
    // Seconds of the screen's time after which the program ends, counted
    // from each Initialize; below 0, never.
    void SetQuitAt(float seconds) { quitAtSeconds_ = seconds; }

    Handle<GameObject> GetStarterPlanet() const { return starter_; }
    Handle<GameObject> GetJoinedPlanet() const { return joined_; }
    Handle<GameObject> GetLonePlanet() const { return lone_; }
    Handle<GameObject> GetTrain() const { return train_; }
    // While the first player follows a train (Tab), the camera (the active
    // one in play) glides after it; otherwise it stays where it is.
    void FollowWithCamera(Camera* camera);

private:
    void PlayScript();
    // The comet's and the carts' steps: false while there is nothing to act
    // on yet (the step is tried again the next frame).
    bool PlayCartStep(int action);

    Handle<GameObject> starter_;
    Handle<GameObject> joined_;
    Handle<GameObject> lone_;
    Handle<GameObject> train_;
    // The building the script holds beside the joined planet.
    Handle<GameObject> previewing_;
    float time_ = 0.0f;
    bool scripted_ = false;
    int scriptStep_ = 0;
    // Below 0: never.
    float quitAtSeconds_ = -1.0f;
    // This run's copy of it, below 0 once the quit has gone out.
    float quitAt_ = -1.0f;
};

}  // namespace Vantorin
