#pragma once

#include "core/CachedComponent.h"
#include "core/Handle.h"
#include "world/Resource.h"

namespace Vantorin {

class GameObject;
class Sprite;
class Transform;

// A house (resource kind 1): where a worker lives. Placing it makes its
// worker ("Objects/Worker.kvd"), at home and idle, wanting an industry; a
// worker delivered back sleeps here for its resting time. On a SAND planet
// it becomes a pyramid ("Pyramid", "pyramid1"), on ICE an igloo ("Igloo",
// "igloo1"). Its texture name ends in '0' while its worker sleeps and '1'
// otherwise; without a worker it is grey. A sleeping sprite
// ("Objects/Sleeping.kvd") rises over it while its worker sleeps and goes
// with it.
//
// Data file: no values.
class Housing : public Resource {
public:
    static constexpr const char* kTypeName = "Housing";

    Housing();
    ~Housing() override;

    void Initialize() override;
    // Ignored once it stands on a planet; else the selection handling with
    // the touched planet.
    void HandleMessage(Message* message) override;
    void Update() override;
    void OnPlaced() override;

    Handle<GameObject> GetSleepingSprite() const { return sleeping_; }

private:
    void AnimateSleep();

    Handle<GameObject> sleeping_;
    // The sleeping sign's Sprite and Transform, which every update reads.
    CachedComponent<Sprite> sleepingSprite_;
    CachedComponent<Transform> sleepingTransform_;
    float sleepStart_ = 0.0f;
};

// Sets the last letter of the model's texture name (an empty name is left
// alone).
void SetTextureDigit(class Model* model, char digit);

}  // namespace Vantorin
