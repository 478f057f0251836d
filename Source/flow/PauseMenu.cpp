#include "flow/PauseMenu.h"

#include <algorithm>

#include "core/Core.h"
#include "core/Factory.h"
#include "core/GameObject.h"
#include "core/StateMachine.h"
#include "core/Transform.h"
#include "flow/GameLogic.h"
#include "flow/MainLevel1.h"
#include "flow/MainMenu.h"
#include "flow/PauseMenuState/CreditsState.h"
#include "flow/PauseMenuState/ExitConfirm.h"
#include "flow/PauseMenuState/HowToPlayState.h"
#include "flow/PauseMenuState/OptionsState.h"
#include "flow/PauseMenuState/PauseMenuState.h"
#include "input/Controller.h"
#include "input/GameControl.h"
#include "input/Input.h"
#include "physics/Body.h"
#include "rendering/Camera.h"
#include "rendering/Graphics.h"
#include "rendering/Sprite.h"
#include "rendering/Text.h"
#include "sound/Sound.h"

namespace Vantorin {

namespace {

MainLevel1* Level() {
    return MainLevel1::Exists() ? MainLevel1::Instance() : nullptr;
}

}  // namespace

void PauseMenu::TogglePause() {
    if (!GameLogic::Exists()) return;
    GameLogic& logic = *GameLogic::Instance();
    if (isOpen_) {
        // Closed only from the top: popping would take off the state over it.
        if (logic.IsBuried(this)) return;
        logic.RequestPopStateOf(this);
    } else {
        pausedState_ = logic.GetTopState();
        logic.RequestPushState(this);
    }
    isOpen_ = !isOpen_;
    logic.SetPaused(isOpen_);
}

Controller* PauseMenu::FirstController() {
    return GameLogic::Exists() ? GameLogic::Instance()->GetCombat().GetFirstPlayerController()
                               : nullptr;
}

bool PauseMenu::SelectTriggered() {
    const Controller* controller = FirstController();
    return controller != nullptr && controller->IsTriggered(GameControl::Select);
}

bool PauseMenu::SelectHeld() {
    const Controller* controller = FirstController();
    return controller != nullptr && controller->GetValue(GameControl::Select) > 0.0f;
}

void PauseMenu::PlaySound(const char* name) {
    if (playedSounds_.size() >= kSoundRecord) playedSounds_.erase(playedSounds_.begin());
    playedSounds_.push_back(name);
    if (Sound::Exists()) Sound::Instance()->PlayOnce2D(name);
}

void PauseMenu::ApplyVolumes(float effects, float music) const {
    if (!Sound::Exists()) return;
    Sound::Instance()->SetEffectsVolume(effects);
    Sound::Instance()->SetMusicVolume(music);
}

void PauseMenu::SetCameraZ(float z) const {
    if (Transform* eye = Graphics::ActiveCameraTransform()) eye->position_.z = z;
}

void PauseMenu::SetLevelPointerCollidable(bool collidable) const {
    MainLevel1* level = Level();
    if (Body* body = level != nullptr ? level->SelectorBody() : nullptr)
        body->collidable_ = collidable;
    // The tooltip hides while the pointer cannot touch what it names, its
    // backdrop with it (which the level shows again with the next tooltip).
    if (Text* tooltip = level != nullptr ? ComponentOf<Text>(level->mouseText_.Get()) : nullptr)
        tooltip->color_.w = collidable ? 1.0f : 0.0f;
    Sprite* backdrop =
        level != nullptr ? ComponentOf<Sprite>(level->mouseTextBackground_.Get()) : nullptr;
    if (backdrop != nullptr && !collidable) backdrop->color_.w = 0.0f;
}

void PauseMenu::HoldCamera() {
    Camera* camera = Graphics::Exists() ? Graphics::Instance()->GetActiveCamera() : nullptr;
    const Transform* at = camera != nullptr ? camera->GetTransform() : nullptr;
    if (at == nullptr) return;
    // The camera glides on real frame time, and the level that aims it is
    // not updated while the menu is open: it stops where it is, so the
    // menu's items laid out beside it stay there. A zoom under way (a
    // speech bubble's, towards its speaker) would pull it in from -1200
    // and show the menu magnified: it waits until the menu closes.
    camera->target_.x = at->position_.x;
    camera->target_.y = at->position_.y;
    savedAutoZoom_ = camera->autoZoom_;
    camera->autoZoom_ = false;
    camera->zoomVelocity_ = 0.0f;
}

bool PauseMenu::PausedStateLeft() const {
    if (pausedState_ == nullptr || !GameLogic::Exists()) return false;
    const std::vector<GameState*>& states = GameLogic::Instance()->GetStates();
    return std::find(states.begin(), states.end(), pausedState_) == states.end();
}

void PauseMenu::Initialize() {
    // Asked for in the frame its state was changed away (Escape in the frame
    // after a won match's change to the main menu came due): the change ran
    // first, and the menu would stand over a screen with no player to close
    // it. It closes again in this pass, touching nothing.
    if (PausedStateLeft()) {
        GameLogic::Instance()->RequestPopStateOf(this);
        return;
    }
    setUp_ = true;
    playedSounds_.clear();
    if (Core::Exists()) {
        savedStepMode_ = Core::Instance()->GetStepMode();
        Core::Instance()->SetStepMode(true);
    }
    if (Sound::Exists()) {
        savedEffectsVolume_ = Sound::Instance()->GetEffectsVolume();
        savedMusicVolume_ = Sound::Instance()->GetMusicVolume();
    }
    const Transform* eye = Graphics::ActiveCameraTransform();
    savedCameraZ_ = eye != nullptr ? eye->position_.z : 0.0f;
    ApplyVolumes(savedEffectsVolume_ * kVolumeShare, savedMusicVolume_ * kVolumeShare);
    SetCameraZ(kCameraZ);
    HoldCamera();

    if (Factory::Exists()) menuObject_ = Factory::Instance()->CreateObject(kMenuFile);
    if (StateMachine* machine = ComponentOf<StateMachine>(menuObject_.Get())) {
        // In index order (Screen).
        machine->AddState(new PauseMenuState::PauseMenuState);
        machine->AddState(new PauseMenuState::HowToPlayState);
        machine->AddState(new PauseMenuState::OptionsState);
        machine->AddState(new PauseMenuState::CreditsState);
        machine->AddState(new PauseMenuState::ExitConfirm);
        machine->SetInitialState(kPauseScreen);
    }
    SetLevelPointerCollidable(false);

    // A level that shows no cursor of its own gets the menu's for as long as
    // the menu is open, so the mouse can be seen.
    MainLevel1* level = Level();
    if ((level == nullptr || !level->mouseCursor_.IsValid()) && Factory::Exists() &&
        Graphics::Exists() && Graphics::Instance()->overlay_ == nullptr) {
        cursor_ = Factory::Instance()->CreateObject("Objects/Mouse.kvd");
        Graphics::Instance()->overlay_ = &cursor_;
        if (Sprite* sprite = ComponentOf<Sprite>(cursor_.Get()))
            Graphics::Instance()->RemoveSprite(sprite);
    }
    FollowMouse();
}

Vector3 PauseMenu::FollowMouse() {
    const Vector3 mouse = Input::Exists() ? Input::Instance()->GetMousePoint() : Vector3();
    Vector3 pointer(mouse.x + kPointerDx, mouse.y + kPointerDy, mouse.z);
    MainLevel1* level = Level();
    if (level != nullptr) {
        if (Body* body = level->SelectorBody()) {
            body->SetPosition(pointer);
            if (const Transform* transform = body->GetTransform()) pointer = transform->position_;
        }
        level->lastMouseWorld_ = mouse;
        if (Transform* cursor = level->CursorTransform())
            if (Input::Exists() && Graphics::Exists()) {
                const PresentParameters& buffer = Graphics::Instance()->presentParams_;
                cursor->position_ = MainMenu::CursorPosition(
                    Input::Instance()->GetMouseX(), Input::Instance()->GetMouseY(),
                    float(buffer.backBufferWidth), float(buffer.backBufferHeight));
            }
    }
    MainMenu::StepCursor(cursor_.Get());
    return pointer;
}

void PauseMenu::Update() {
    if (!isOpen_) return;
    const Vector3 pointer = FollowMouse();
    if (Body* body = menuBody_.Of(menuObject_))
        body->SetPosition(pointer);
    else if (Transform* transform = menuTransform_.Of(menuObject_))
        transform->position_ = pointer;
}

void PauseMenu::Free() {
    if (setUp_) GiveBack();
    setUp_ = false;
    pausedState_ = nullptr;
    restartRequested_ = false;
    isOpen_ = false;
    if (GameLogic::Exists()) GameLogic::Instance()->SetPaused(false);
}

void PauseMenu::GiveBack() {
    if (Core::Exists()) Core::Instance()->SetStepMode(savedStepMode_);
    ApplyVolumes(savedEffectsVolume_, savedMusicVolume_);
    SetCameraZ(savedCameraZ_);
    if (Camera* camera = Graphics::Exists() ? Graphics::Instance()->GetActiveCamera() : nullptr)
        camera->autoZoom_ = savedAutoZoom_;
    if (GameObject* menu = menuObject_.Get()) menu->Destroy();
    menuObject_ = Handle<GameObject>();
    SetLevelPointerCollidable(true);
    if (GameObject* cursor = cursor_.Get()) cursor->Destroy();
    if (Graphics::Exists() && Graphics::Instance()->overlay_ == &cursor_)
        Graphics::Instance()->overlay_ = nullptr;
    cursor_ = Handle<GameObject>();
}

}  // namespace Vantorin
