#pragma once

#include <cstdint>
#include <string>

#include "combat/Bullet.h"
#include "core/Event.h"
#include "core/Vector2.h"

namespace Vantorin {

class Body;
class Sprite;

// The straight-flying shot of pistols, shotguns and alien ships. Launched at
// a speed along a direction, it then cruises at forcePerFrame_ along its
// current course (a deflected bullet keeps its new course), its sprite
// growing from nothing to its data size; when its life runs out it fades and
// is destroyed explodeTime_ later; hitting something solid it explodes.
//
// States: flying -> fading (the death timer, lifetime_ seconds after
// initialization) -> destroyed explodeTime_ later; flying or fading ->
// exploding (a hit: hidden, still, passable, with an explosion object) ->
// both destroyed explodeTime_ later. Both delayed calls die with the bullet.
//
// Hit rule, for a contact with an object that exists; ignored when the
// bullet is exploding, its shooter is gone, the object is the shooter's
// first owned object (its gun), the pending timer is gone, or the object's
// body is passable. Otherwise, when the object has an AIBot whose target
// still exists and has a Health, that Health takes hitDamage_ (the target's,
// not the object hit); then the pending timer is cancelled and the bullet
// explodes.
//
// Data file, by order: "[Damage] " int, "[ForcePerFrame] ",
// "[DeathTime] ", "[ExplodeTime]", "[ExplosionSize]" floats (the last two
// labels end without a blank). The explosion size is carried and saved.
class VectorBullet : public Bullet {
public:
    static constexpr const char* kTypeName = "VectorBullet";
    static constexpr const char* kExplosionFile = "Objects/VectorExplode.kvd";
    // The sprite's growth towards its data size, units a second.
    static constexpr float kGrowthRate = 75.0f;
    // A fading sprite's alpha falls by this much a second.
    static constexpr float kFadeRate = 2.5f;
    // A fading bullet slows by this factor once (its next update restores
    // the cruising speed).
    static constexpr float kFadeSlowdown = 0.75f;

    VectorBullet() = default;
    // Cancels the pending timer and the explosion's end; an explosion that
    // has not ended goes too.
    ~VectorBullet() override;

    void Serialize(Stream& stream) override;
    void Deserialize(Stream& stream) override;
    // Finds the Body and the Sprite, shrinks the sprite to nothing and
    // starts the death timer.
    void Initialize() override;
    void HandleMessage(Message* message) override;
    // Flight: see above.
    void Update() override;
    // The body's velocity becomes direction x speed.
    void Launch(float speed, const Vector3& direction, uint32_t shooterId) override;

    // Makes a bullet of the object `file` at `start` and launches it (see
    // Launch), turned along its flight, kept out of gravity zones. The empty
    // handle, after a report, when the file makes no vector bullet.
    static Handle<GameObject> Fire(const std::string& file, const Vector3& start, float speed,
                                   const Vector3& direction, uint32_t shooterId);

    // The death timer's action: fading, and the destruction explodeTime_ later.
    void Expire();
    // Hides and stops the bullet and makes the explosion, which ends
    // explodeTime_ later (FinishExplosion).
    void Explode();
    // Destroys the explosion object and the bullet's object.
    void FinishExplosion();

    bool IsExploding() const { return exploding_; }
    bool IsFading() const { return fading_; }
    const Handle<Event>& GetTimer() const { return timer_; }
    const Handle<GameObject>& GetExplosion() const { return explosion_; }

    Body* body_ = nullptr;
    Sprite* sprite_ = nullptr;
    int32_t hitDamage_ = 0;
    float explodeTime_ = 0.0f;
    float explosionSize_ = 0.0f;

private:
    static void Cancel(Handle<Event>& call);

    // The pending timed action: the death timer, after fading the destroy.
    Handle<Event> timer_;
    // The explosion's end.
    Handle<Event> finishCall_;
    Handle<GameObject> explosion_;
    // The sprite's size from its data, which it grows to.
    Vector2 spriteSize_;
    bool exploding_ = false;
    bool fading_ = false;
};

}  // namespace Vantorin
