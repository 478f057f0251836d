#pragma once

#include <cstdint>

#include "core/Handle.h"
#include "flow/PauseMenuState/Base.h"

namespace Vantorin {

class GameObject;

namespace PauseMenuState {

// The pause menu's first screen (state 0): a frame and six items, "Resume
// Game", "How To Play", "Options", "Credits", "Restart" and "Exit", laid out
// downwards beside the camera, with a train picture at the height of the
// item last touched. Touching an item after a frame of touching none plays
// "Move"; the select control on an item plays "pop" and chooses it: Resume
// closes the menu, the others lead to the screens 1 to 4 (Restart and Exit
// both to the confirmation, Restart marking the pause menu's
// restartRequested_).
class PauseMenuState : public Base {
public:
    static constexpr int kItemCount = 6;
    // Offsets from the camera, in world units.
    static constexpr float kItemDy[kItemCount] = {130.0f, 85.0f, 40.0f, -5.0f, -50.0f, -95.0f};
    static constexpr const char* kItemNames[kItemCount] = {"Resume Game", "How To Play", "Options",
                                                           "Credits",     "Restart",     "Exit"};

    // Leaving first (see Exit), so a menu deleted with its screens destroys
    // their objects.
    ~PauseMenuState() override;

    // The edges, in this order: How To Play, Options, the confirmation,
    // Credits.
    void SetUp() override;
    void HandleMessage(Message* message) override;
    void Enter() override;
    void Update() override;
    // Destroys the screen's objects, while the first item still resolves,
    // and clears every request.
    void Exit() override;

    // Selects Resume Game and puts the pointer on it.
    void SelectFirstItem();

    Handle<GameObject> trainSprite_;
    Handle<GameObject> menuFrame_;
    Handle<GameObject> items_[kItemCount];
    int32_t selected_ = 0;
    bool hovering_ = false;
    bool moveSoundArmed_ = true;
    bool resumeRequested_ = false;
    bool howToPlayRequested_ = false;
    bool optionsRequested_ = false;
    bool creditsRequested_ = false;
    bool confirmRequested_ = false;

private:
    void PlaceTrainBeside(int item);
};

}  // namespace PauseMenuState
}  // namespace Vantorin
