#pragma once

#include <functional>

#include "core/Handle.h"
#include "flow/BaseLevel.h"

namespace Vantorin {

class GameObject;
class Sprite;

// The first game state: two logos one after the other while every texture,
// model and sound of the game loads behind them, then the main level.
//
// Load reads the textures of "Levels/Introduction/Textures/" (the logos).
// Initialize makes the camera ("Objects/MainCamera.kvd"), the first logo
// ("Objects/MervaleLogo.kvd"), the second ("Objects/TrelmoLogo.kvd") and a
// black backdrop behind them, draws one frame, and then times the loading:
// the introduction's clock starts at the seconds the loading took. Each
// logo starts at the alpha its data file gives it; the graphics system's
// loading frames draw the first sprite of its list, the first logo.
//
// Update, by frame time: from 2 s to 6 s the first logo fades out at 0.5 a
// second together with the loading picture; once it is transparent the
// loading picture goes and the second logo fades in at 0.5 a second; from
// 8 s the second logo fades out. After 10 s, or after 2 s on a frame whose
// input held a key or button press, the main level is requested (the change
// runs at the end of that frame's game-logic update). Free destroys every
// object; Unload releases the logo textures.
class Introduction : public BaseLevel {
public:
    // What Initialize times as the loading.
    using Loader = std::function<void()>;

    static constexpr float kSkipAfter = 2.0f;
    static constexpr float kEnd = 10.0f;
    static constexpr float kFirstFadeStart = 2.0f;
    static constexpr float kSecondFadeInEnd = 6.0f;
    static constexpr float kSecondFadeOutStart = 8.0f;
    // Alpha a second.
    static constexpr float kFadeRate = 0.5f;

    Introduction();

    void Load() override;
    void Initialize() override;
    void Update() override;
    void Free() override { EndLevel(); }
    void Unload() override;

    // One frame of `frameTime` seconds; `anyPress` is the input system's
    // summary of the frame's presses (Input::GetAnyPress: not 0 when a key
    // or button went down).
    void Step(float frameTime, float anyPress);

    // Replaces the loading Initialize times (by default LoadEverything).
    void SetLoader(Loader loader) { loader_ = std::move(loader); }

    float GetTime() const { return time_; }
    const Handle<GameObject>& GetFirstLogo() const { return firstLogo_; }
    const Handle<GameObject>& GetSecondLogo() const { return secondLogo_; }
    // The logos' sprites; null before Initialize or when a logo lacks one.
    Sprite* GetFirstLogoSprite() const { return firstLogoSprite_; }
    Sprite* GetSecondLogoSprite() const { return secondLogoSprite_; }

private:
    // Every texture and model (with the graphics system's loading picture,
    // which the fade takes away), then every sound.
    static void LoadEverything();
    void Fade(float frameTime);

    Handle<GameObject> firstLogo_;
    Sprite* firstLogoSprite_ = nullptr;
    Handle<GameObject> secondLogo_;
    Sprite* secondLogoSprite_ = nullptr;
    float time_ = 0.0f;
    Loader loader_;
};

}  // namespace Vantorin
