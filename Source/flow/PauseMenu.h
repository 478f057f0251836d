#pragma once

#include <string>
#include <vector>

#include "core/CachedComponent.h"
#include "core/Handle.h"
#include "core/Singleton.h"
#include "core/Vector3.h"
#include "flow/GameState.h"

namespace Vantorin {

class Body;
class Controller;
class GameObject;
class Transform;

// The pause menu, "PauseMenuGameStateName": pushed over the main level and
// popped again by TogglePause. While it is open the core is in step mode (game
// time stands still), both sound groups play at a fifth of their volumes, the
// camera stands back at z -1200, and one menu object
// ("Objects/PauseMenuStates.kvd": a Transform, a Body and a StateMachine)
// follows the mouse: its body is the pointer, and its machine runs the five
// screens (PauseMenuState::PauseMenuState, HowToPlayState, OptionsState,
// CreditsState, ExitConfirm, in that index order). The screens react to the
// pointer touching their items and to the first player's select control.
// Free gives back everything it changed; the volumes it gives back are the
// saved ones, which the options screen may have changed. Opened over a state
// that has left the stack by the time its push runs, it closes again at
// once and changes nothing.
class PauseMenu : public Singleton<PauseMenu>, public GameState {
public:
    static constexpr const char* kMenuFile = "Objects/PauseMenuStates.kvd";
    // The camera's depth while the menu is open.
    static constexpr float kCameraZ = -1200.0f;
    // Both volumes while the menu is open, as a share of the saved ones.
    static constexpr float kVolumeShare = 0.2f;
    // The pointer's place from the mouse point on the game plane.
    static constexpr float kPointerDx = 7.0f;
    static constexpr float kPointerDy = -12.0f;

    // The screens' indices in the menu's machine.
    enum Screen { kPauseScreen = 0, kHowToPlay = 1, kOptions = 2, kCredits = 3, kConfirm = 4 };

    PauseMenu() : GameState("PauseMenuGameStateName") {}

    // Requests the pop when open, otherwise the push of this state, then
    // flips isOpen_ (and the combat registry's pause flag with it). An open
    // menu with another state over it stays open: only its own state is
    // ever popped.
    void TogglePause();

    void Load() override {}
    void Initialize() override;
    void Update() override;
    void Free() override;
    void Unload() override {}

    // What the screens share: the first player's controller,
    // GameControl::Select (the left button, a pad's right trigger) triggered
    // or held on it, and a sound played once as a 2-D sound, recorded in
    // GetPlayedSounds.
    static Controller* FirstController();
    static bool SelectTriggered();
    static bool SelectHeld();
    void PlaySound(const char* name);
    // The sounds played by the screens since the menu last opened, oldest
    // first (at most kSoundRecord of them).
    const std::vector<std::string>& GetPlayedSounds() const { return playedSounds_; }
    static constexpr size_t kSoundRecord = 32;

    bool IsOpen() const { return isOpen_; }

    Handle<GameObject> menuObject_;
    bool isOpen_ = false;
    bool savedStepMode_ = false;
    float savedEffectsVolume_ = 1.0f;
    float savedMusicVolume_ = 1.0f;
    float savedCameraZ_ = 0.0f;
    bool restartRequested_ = false;

private:
    // The pointer's place for the mouse now; moves the level's pointer and
    // cursor with it.
    Vector3 FollowMouse();
    void ApplyVolumes(float effects, float music) const;
    void SetCameraZ(float z) const;
    void SetLevelPointerCollidable(bool collidable) const;
    // Stops the camera's glide and zoom where it stands (see the .cpp).
    void HoldCamera();
    // Whether the state TogglePause opened the menu over has left the stack.
    bool PausedStateLeft() const;
    // What Free gives back of what Initialize set up.
    void GiveBack();

    // The camera's zoom towards its target depth, held while the menu is open.
    bool savedAutoZoom_ = false;
    // The state on top when TogglePause last opened the menu; null once it
    // closes, or when the menu was pushed by other means.
    const GameState* pausedState_ = nullptr;
    // Initialize set the menu up (it does not when its state has gone).
    bool setUp_ = false;
    // The menu's own cursor, made only when the level shows none.
    Handle<GameObject> cursor_;
    std::vector<std::string> playedSounds_;
    // The menu object's Body and Transform, which every update places.
    CachedComponent<Body> menuBody_;
    CachedComponent<Transform> menuTransform_;
};

}  // namespace Vantorin
