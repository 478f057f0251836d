#pragma once

#include <cstdint>

#include "core/Component.h"
#include "core/ComponentLink.h"

namespace Vantorin {

class Model;

// Hit points for objects that are not competitors (buildings, bots, alien
// ships). Each hit that lands makes the object invulnerable for a while and
// flashes its model red; an object at or below 0 hit points is queued for
// destruction in every update until the factory deletes it.
//
// Data file: "[Health] " int, then "[InvulnTime] " float (seconds). Writing
// gives the starting hit points, not the current ones, so a damaged object
// saved into a level keeps its full health.
class Health : public Component {
public:
    static constexpr const char* kTypeName = "Health";

    void Serialize(Stream& stream) override;
    void Deserialize(Stream& stream) override;
    // Finds the owner's model and takes the current hit points as the start.
    void Initialize() override;
    // Step with the core's frame time. Rests while the hit points are above
    // 0 and the invulnerability has run out; a hit that lands or reading a
    // data file wakes it.
    void Update() override;

    // One frame of `frameTime` seconds: the invulnerability runs down, and
    // an object without hit points is queued for destruction.
    void Step(float frameTime);
    // Ignored while invulnerable; otherwise takes the hit points off,
    // starts the invulnerability (added to what is left of the last one,
    // which is at most one frame below 0) and flashes the model.
    void TakeDamage(int amount);

    bool IsInvulnerable() const { return invulnTimer_ > 0.0f; }
    // The model a hit flashes: the owner's, or another object's (an alien
    // ship's logic object flashes its ship body), kept by that object's
    // handle. Null without one, or once it went.
    Model* GetFlashedModel() const { return flashed_.Get(); }
    void SetFlashedModel(Model* model) { flashed_.Set(model); }

    int32_t startHealth_ = 0;
    int32_t health_ = 0;
    float invulnTime_ = 0.0f;
    float invulnTimer_ = 0.0f;

private:
    ComponentLink<Model> flashed_;
};

}  // namespace Vantorin
