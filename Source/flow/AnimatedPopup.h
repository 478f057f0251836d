#pragma once

#include <string>

#include "core/CachedComponent.h"
#include "core/GameObject.h"
#include "core/Handle.h"
#include "core/Memory.h"

namespace Vantorin {

class Sprite;
class Vector3;

// A short-lived notice in the world: an object made from a data file (it
// needs a Transform and a Sprite) whose sprite pulses in width between
// minWidth_ and maxWidth_ for lifetime_ seconds and then fades out. Game
// logic owns the pop-ups (GameLogic::AddPopup), advances them once a frame
// and deletes the finished ones; deleting a pop-up destroys its object.
//
// The pulse moves by a fixed 0.5 a step and the fade by 0.05 a step, not by
// the frame time: only the lifetime is counted in seconds. The height keeps
// its starting difference to the width.
class AnimatedPopup : public MemoryObject {
public:
    // Makes the object from `file` at `position` and takes its sprite's size.
    AnimatedPopup(const std::string& file, const Vector3& position);
    // Destroys the object if it still exists.
    ~AnimatedPopup() override;
    AnimatedPopup(const AnimatedPopup&) = delete;
    AnimatedPopup& operator=(const AnimatedPopup&) = delete;

    // One step: pulse, age by dt, fade once the lifetime is over. A pop-up
    // whose object or sprite is gone finishes at once, without a report.
    void Update(float dt);

    bool IsFinished() const { return finished_; }
    const Handle<GameObject>& GetObject() const { return object_; }

    Handle<GameObject> object_;
    float minWidth_ = 124.0f;
    float maxWidth_ = 132.0f;
    float lifetime_ = 3.0f;
    float age_ = 0.0f;
    float baseWidth_ = 0.0f;
    float baseHeight_ = 0.0f;
    // The size is going up; the first phase goes down.
    bool growing_ = false;
    // The lifetime is over and the sprite fades.
    bool fading_ = false;
    // Faded out: game logic deletes the pop-up.
    bool finished_ = false;

private:
    Sprite* FindSprite();

    // The object's Sprite, which every step reads.
    CachedComponent<Sprite> sprite_;
};

}  // namespace Vantorin
