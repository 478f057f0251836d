#pragma once

#include <cstdint>

#include "core/CachedComponent.h"
#include "core/Handle.h"
#include "core/State.h"

namespace Vantorin {

class Controller;
class GameObject;
class Sprite;
class Text;

namespace MenuState {

// The main menu's screen of items, the current state of the menu
// selector's machine: "Start", "Credits" and "Exit", world texts
// kItemSpacing apart downwards from where "Objects/MenuText.kvd" puts them, each with a body
// the selector's line touches. The item under the line is selected and
// pulses (green and blue between 0.2 and 1); Up and Down move the selection
// round the three. Control 0 (Enter, the left button) on a touched item
// chooses it: "Start" fades the screen to black and the music out over 2 s
// and then changes the menu, with every state over it, to the main level;
// "Credits" and "Exit" go to the machine's states 1 and 2.
class MainMenu : public State {
public:
    static constexpr int kItemCount = 3;
    // selected_ when no item is.
    static constexpr int kNoItem = 3;
    // The machine's states the items lead to.
    static constexpr int kCreditsState = 1;
    static constexpr int kQuitState = 2;
    // World units between the items. The menu is seen through the main
    // camera, 1500 units from the items' plane, where the mouse ray is
    // accurate to a few units: the items stand far enough apart for it.
    static constexpr float kItemSpacing = 75.0f;
    // Alpha, and music volume, a second.
    static constexpr float kFadeRate = 0.5f;
    // The music the fade lowers (the main menu plays it).
    static constexpr const char* kMusic = "MajesticSpace";

    // The edges: to the quit state, then to the credits.
    void SetUp() override;
    // Collision messages: the other object is what the line touches.
    void HandleMessage(Message* message) override;
    // Makes the black cover and the items and selects "Start".
    void Enter() override;
    void Update() override;
    // Destroys the items and the cover, forgets every choice and gives the
    // music back the volume a fade took.
    void Exit() override;

    // Selects the item and puts the selector's body on it, its line pointed
    // straight into the plane, so a choice made with the keys lands on the
    // item whatever the mouse ray's slant.
    void SelectItem(int index);

    Handle<GameObject> items_[kItemCount];
    int32_t selected_ = 0;
    bool hovering_ = false;
    Sprite* blackSprite_ = nullptr;
    float musicVolume_ = 1.0f;
    bool startChosen_ = false;
    bool creditsChosen_ = false;
    bool exitChosen_ = false;

private:
    Controller* GetController() const;
    int IndexOf(const GameObject* object) const;
    void Fade();

    Handle<GameObject> blackScreen_;
    // The owner's Controller and the items' Texts, which every frame reads.
    mutable CachedComponent<Controller> controller_;
    CachedComponent<Text> itemTexts_[kItemCount];
};

}  // namespace MenuState
}  // namespace Vantorin
