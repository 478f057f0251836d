#include "flow/Introduction.h"

#include <algorithm>

#include "core/Core.h"
#include "core/Factory.h"
#include "core/GameObject.h"
#include "core/Stopwatch.h"
#include "flow/GameLogic.h"
#include "flow/MainLevel1.h"
#include "input/Input.h"
#include "rendering/Graphics.h"
#include "rendering/Sprite.h"
#include "sound/Sound.h"

namespace Vantorin {

namespace {

// Behind the logos, so what shows around them (and between them while one
// fades out and the other in) is black, not the sky. A world sprite: those
// are drawn before the screen sprites, and it sorts after the first logo,
// which the loading frames draw.
const char* const kBackdropFile = "Objects/IntroductionBackdrop.kvd";

void Lower(float& value, float rate, float frameTime) {
    value = std::max(0.0f, value - rate * frameTime);
}

void Raise(float& value, float rate, float frameTime) {
    value = std::min(1.0f, value + rate * frameTime);
}

// The object's sprite, or null when the object is gone.
Sprite* SpriteOf(const Handle<GameObject>& object, Sprite* sprite) {
    return object.IsValid() ? sprite : nullptr;
}

Sprite* MakeLogo(Factory& factory, const char* file, Handle<GameObject>& logo) {
    logo = factory.CreateObject(file);
    GameObject* object = logo.Get();
    Sprite* sprite = object != nullptr ? object->GetComponent<Sprite>() : nullptr;
    if (object != nullptr && sprite == nullptr)
        LogError("The logo \"%s\" has no Sprite: it is not shown.", file);
    return sprite;
}

}  // namespace

Introduction::Introduction() : BaseLevel("Introduction"), loader_(LoadEverything) {}

void Introduction::Load() {
    if (Graphics::Exists())
        Graphics::Instance()->LoadTextureFolder(GetLevelFolder() + "/Textures/");
}

void Introduction::Initialize() {
    time_ = 0.0f;
    firstLogoSprite_ = secondLogoSprite_ = nullptr;
    if (Factory::Exists()) {
        Factory& factory = *Factory::Instance();
        factory.CreateObject("Objects/MainCamera.kvd");
        firstLogoSprite_ = MakeLogo(factory, "Objects/MervaleLogo.kvd", firstLogo_);
        secondLogoSprite_ = MakeLogo(factory, "Objects/TrelmoLogo.kvd", secondLogo_);
        factory.CreateObject(kBackdropFile);
    }
    // One frame with the logos before the long loading.
    if (Graphics::Exists()) Graphics::Instance()->Update();

    Stopwatch stopwatch;
    stopwatch.Start();
    if (loader_) loader_();
    stopwatch.Stop();
    time_ = float(stopwatch.GetElapsedTime());
}

void Introduction::LoadEverything() {
    if (Graphics::Exists()) Graphics::Instance()->LoadAssets();
    if (Sound::Exists()) Sound::Instance()->LoadAll();
}

void Introduction::Update() {
    Step(Core::Exists() ? Core::Instance()->GetDt() : 0.0f,
         Input::Exists() ? Input::Instance()->GetAnyPress() : 0.0f);
}

void Introduction::Step(float frameTime, float anyPress) {
    time_ += frameTime;
    if ((time_ > kEnd || (time_ > kSkipAfter && anyPress != 0.0f)) && GameLogic::Exists()) {
        GameLogic& logic = *GameLogic::Instance();
        logic.RequestChangeState(&logic.GetMainLevel1());
    }
    Fade(frameTime);
}

void Introduction::Fade(float frameTime) {
    Sprite* first = SpriteOf(firstLogo_, firstLogoSprite_);
    Sprite* second = SpriteOf(secondLogo_, secondLogoSprite_);
    Graphics* graphics = Graphics::Exists() ? Graphics::Instance() : nullptr;
    GameObject* loading = graphics != nullptr ? graphics->loadingObject_.Get() : nullptr;
    if (time_ > kFirstFadeStart && time_ < kSecondFadeInEnd) {
        if (first != nullptr && first->color_.w > 0.0f) {
            Lower(first->color_.w, kFadeRate, frameTime);
            if (Sprite* picture = loading != nullptr ? loading->GetComponent<Sprite>() : nullptr)
                Lower(picture->color_.w, kFadeRate, frameTime);
        } else if (second != nullptr && second->color_.w < 1.0f) {
            // The loading picture has done its work: it goes once.
            if (loading != nullptr) {
                loading->Destroy();
                graphics->loadingObject_ = Handle<GameObject>();
            }
            Raise(second->color_.w, kFadeRate, frameTime);
        }
    } else if (time_ > kSecondFadeOutStart && second != nullptr) {
        Lower(second->color_.w, kFadeRate, frameTime);
    }
}

void Introduction::Unload() {
    if (Graphics::Exists())
        Graphics::Instance()->UnloadTextureFolder(GetLevelFolder() + "/Textures/");
}

}  // namespace Vantorin
