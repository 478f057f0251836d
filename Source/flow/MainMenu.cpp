/*
 * Runs the menu screen as a level around one handle, mouse_: Initialize fills it, Update passes
 * its object to StepCursor, and Free empties it. The graphics system is given the address of
 * mouse_ itself, so that registration must be withdrawn before this object goes away. StepCursor
 * and CursorPosition are static and read no menu state, which lets other screens move their own
 * cursor with them.
 */
#include "flow/MainMenu.h"

#include "core/Events.h"
#include "core/Factory.h"
#include "core/FrameTime.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "flow/DebugHotKeys.h"
#include "flow/MenuState/MainMenu.h"
#include "input/Input.h"
#include "rendering/Graphics.h"
#include "rendering/Sprite.h"
#include "sound/Sound.h"

namespace Vantorin {

void MainMenu::Initialize() {
    LoadLevelFile();
    if (Factory::Exists()) {
        Factory::Instance()->CreateObject("Objects/MenuSelector.kvd");
        mouse_ = Factory::Instance()->CreateObject("Objects/Mouse.kvd");
    }
    if (Graphics::Exists()) {
        Graphics& graphics = *Graphics::Instance();
        graphics.overlay_ = &mouse_;
        GameObject* cursor = mouse_.Get();
        if (Sprite* sprite = cursor != nullptr ? cursor->GetComponent<Sprite>() : nullptr)
            graphics.RemoveSprite(sprite);
    }
    // The developer keys, in every configuration (the final one without T).
    SetupDebugHotKeys();
    // The music the "Start" fade lowers, so the fade is heard.
    if (Sound::Exists()) Sound::Instance()->Play2D(MenuState::MainMenu::kMusic, true, false);
}

Vector3 MainMenu::CursorPosition(float x, float y, float width, float height) {
    // A buffer without area would mean dividing by zero, so the pointer counts as centred and just
    // the drop remains.
    if (width <= 0.0f || height <= 0.0f) return Vector3(0.0f, -kCursorDrop, 0.0f);
    // Pixels count down from the top edge while clip space counts up, hence the flipped y. At
    // (600, 150) in an 800 x 600 buffer, x is 1.5 - 1 = 0.5 and y is 1 - 0.5 - 0.1 = 0.4.
    return Vector3(2.0f * x / width - 1.0f, 1.0f - 2.0f * y / height - kCursorDrop, 0.0f);
}

void MainMenu::StepCursor(GameObject* cursor) {
    if (cursor == nullptr) return;
    if (Input::Exists() && Graphics::Exists()) {
        const PresentParameters& buffer = Graphics::Instance()->presentParams_;
        if (Transform* transform = cursor->GetComponent<Transform>())
            transform->position_ =
                CursorPosition(Input::Instance()->GetMouseX(), Input::Instance()->GetMouseY(),
                               float(buffer.backBufferWidth), float(buffer.backBufferHeight));
    }
    // The colour needs neither input nor graphics, so it keeps changing even when the position
    // cannot be updated.
    if (Sprite* sprite = cursor->GetComponent<Sprite>()) {
        Oscillate(&sprite->color_.x, 0.5f, 0.75f, 1.0f, 0.0f, 0.0f);
        Oscillate(&sprite->color_.y, 0.0f, 0.5f, 1.0f, 0.0f, 0.0f);
        Oscillate(&sprite->color_.z, 0.75f, 0.0f, 1.0f, 0.0f, 0.0f);
    }
}

void MainMenu::Update() {
    StepCursor(mouse_.Get());
}

void MainMenu::Free() {
    if (Sound::Exists()) {
        Sound::Instance()->StopGroup(Sound::MusicGroup);
        Sound::Instance()->StopGroup(Sound::EffectsGroup);
    }
    EndLevel();
    if (Events::Exists()) Events::Instance()->Clear();
    // The address is compared first so that an overlay set by another screen in the meantime stays
    // in place.
    if (Graphics::Exists() && Graphics::Instance()->overlay_ == &mouse_)
        Graphics::Instance()->overlay_ = nullptr;
    mouse_ = Handle<GameObject>();
}

}  // namespace Vantorin
