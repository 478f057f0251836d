#pragma once

#include "combat/Ability.h"
#include "core/CachedComponent.h"
#include "core/GameObject.h"
#include "core/Handle.h"
#include "core/Vector3.h"

namespace Vantorin {

class Audio;
class Body;
class Competitor;
class Sparkle;
class Transform;

// The jet pack, the one ability of a Thruster. While its control is held:
// - in the air, the body is pushed along direction_ and turned to face it
//   (its local y axis along direction_);
// - resting on a planet, the body stands still, the planet is pushed away
//   and the body pressed down, and direction_ becomes the way out from the
//   planet's centre, so the next flight leaves the planet.
// The fire object ("Objects/RocketFire.kvd") burns at the body meanwhile and
// the owner's "jetpack" sound loops; releasing the control puts both out.
// A dead competitor's hold does nothing.
//
// The planet is the body's gravity source, Body::planet_: the planet it last
// touched (set by the contact that tells it is not airborne). Without one,
// or once that planet is gone, the planet steps are skipped.
class Thrust : public Ability {
public:
    static constexpr const char* kFireFile = "Objects/RocketFire.kvd";
    static constexpr const char* kSound = "jetpack";

    Thrust() = default;
    // Destroys the fire object.
    ~Thrust() override;

    // Finds the owner's Competitor and makes the fire object, not burning.
    void Initialize() override;
    void OnHeld() override;
    void OnReleased() override;

    // The body thrust moves: the competitor's, else the owner's own.
    Body* GetBody() const;
    Sparkle* GetFireSparkle() const;

    Competitor* competitor_ = nullptr;
    float bodyThrustForce_ = 2500.0f;
    float planetThrustForce_ = 750.0f;
    Handle<GameObject> fire_;
    Vector3 direction_;

private:
    // What every frame of thrust reads: the owner's Body and Audio, the
    // fire's Sparkle and Transform and the Body of the planet stood on.
    mutable CachedComponent<Body> ownBody_;
    CachedComponent<Audio> audio_;
    mutable CachedComponent<Sparkle> fireSparkle_;
    CachedComponent<Transform> fireTransform_;
    CachedComponent<Body> planetBody_;
};

}  // namespace Vantorin
