#pragma once

#include "combat/Bullet.h"
#include "core/CachedComponent.h"
#include "core/Event.h"
#include "core/Handle.h"
#include "core/Vector3.h"

namespace Vantorin {

class Body;
class Transform;

// A rocket ("Objects/Rocket.kvd"): fired by the rocket launcher (which gives
// it no push of its own: a rider steers it) or launched at a target by a
// turret (LaunchAt), which it then homes on, pushing along the line from its
// launch point to where the target will be half a second later.
//
// It explodes on touching a bot (an object with an AIBot; an alien ship's
// logic object does not count, its visible body does), dealing damage_ to
// the bot's Health when it has one and alerting the alien mind, or by its
// fuse lifetime_ seconds
// after it was made; everything else it touches (planets, players) it passes.
// Exploding plays "Explode" quietly, hides the model, stops the body (rigid
// and passable), shows a white shockwave, lets a rider go and grows the
// body's sphere towards explodeRadius_ until the object goes 0.2 s later.
// Both delayed calls die with the component.
//
// Data file, by order: "[Damage] " int, "[ForcePerFrame] ", "[Knockback] "
// (the fuse, seconds), "[ExplodeTime] " (seconds the blast would take to reach
// its radius; 0 or less: at once), "[ExplodeRadius] " floats.
class Rocket : public Bullet {
public:
    static constexpr const char* kTypeName = "Rocket";
    static constexpr const char* kObjectFile = "Objects/Rocket.kvd";
    static constexpr const char* kExplodeSound = "Explode";
    static constexpr float kExplodeVolume = 0.2f;
    // The object goes this long after the explosion.
    static constexpr float kRemovalDelay = 0.2f;
    // How far ahead a homing rocket aims, in seconds of the target's motion.
    static constexpr float kLeadTime = 0.5f;

    Rocket() = default;
    ~Rocket() override;

    void Serialize(Stream& stream) override;
    void Deserialize(Stream& stream) override;
    // Finds the Body and lights the fuse.
    void Initialize() override;
    void HandleMessage(Message* message) override;
    void Update() override;

    // Sends the rocket off at `target`: push × 20 now, then homing from
    // `origin` (see above).
    void LaunchAt(const Vector3& origin, const Vector3& push, const Handle<GameObject>& target,
                  const Handle<GameObject>& owner);
    // Once; later calls do nothing.
    void Explode();

    bool IsExploding() const { return exploding_; }
    const Handle<Event>& GetFuse() const { return fuse_; }
    const Handle<Event>& GetRemoval() const { return removal_; }
    const Handle<GameObject>& GetTarget() const { return target_; }

    float explodeTime_ = 0.0f;
    float explodeRadius_ = 0.0f;

private:
    void Grow();
    void Home(const GameObject& target, float frameTime);

    Body* body_ = nullptr;
    bool exploding_ = false;
    Vector3 lastTargetPosition_;
    Vector3 origin_;
    Handle<Event> fuse_;
    Handle<Event> removal_;
    Handle<GameObject> target_;
    // The target's Transform, read every frame while homing.
    CachedComponent<Transform> targetTransform_;
};

}  // namespace Vantorin
