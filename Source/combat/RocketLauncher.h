#pragma once

#include "combat/Weapon.h"
#include "core/GameObject.h"
#include "core/Handle.h"
#include "core/Vector3.h"

namespace Vantorin {

class Competitor;
class Transform;

// The rocket launcher (weapon kind 1). Holding either control charges the
// next rocket, once a frame however many are held and only while the gate
// is open, up to about rocketChargeLength_ seconds; the charge survives
// until a rocket is fired, which grows its model by 2/3 of its size per
// second of charge. Releasing the primary control fires a rocket nobody
// rides; releasing the secondary one fires a rocket and puts the owner on
// it (attached to the rocket's Connector above it, the rocket passable), and
// releasing it again while riding lets go, firing nothing. Releasing the
// primary control while riding fires a rocket nobody rides, as on foot: the
// competitor's rocket stays the ridden one, which the ride steers and a
// boost leaves.
//
// A fired rocket starts at the muzzle (the first object the owner's
// Connector owns), else at the owner, turned towards the competitor's
// facing; the launcher gives it no push: it moves only when its rider steers
// it. The ridden rocket dies with the launcher; a rocket fired with the
// primary control is not tracked. When the ridden rocket is gone (exploded),
// the next update ends the ride.
//
// Data file: the shared weapon values with the speed labelled
// "[InitialWeaponSpeed] ", then "[RocketChargeLength] " (seconds).
class RocketLauncher : public Weapon {
public:
    static constexpr const char* kTypeName = "RocketLauncher";
    static constexpr const char* kGenericFile =
        "Components/RocketLaunchers/GenericRocketLauncher.kvd";
    static constexpr int kWeaponKind = 1;
    static constexpr const char* kFireSound = "flame";
    // The model grows by this share of its size per second of charge.
    static constexpr float kGrowthPerCharge = 0.6666667f;
    // The rider rests this far above the rocket, past its own radius.
    static constexpr float kRideGap = 5.0f;

    RocketLauncher() = default;
    // Destroys the ridden rocket, if any.
    ~RocketLauncher() override;

    void Serialize(Stream& stream) override;
    void Deserialize(Stream& stream) override;
    // Finds the owner's Transform and Competitor; with a competitor the
    // ride flag starts set (the first update clears it: no rocket) and the
    // competitor holds weapon kind 1.
    void Initialize() override;
    void Update() override;

    void OnPrimaryHeld() override { Charge(); }
    void OnPrimaryReleased() override;
    void OnSecondaryHeld() override { Charge(); }
    void OnSecondaryReleased() override;

    // Makes one rocket and hands out its handle in `out`; it becomes the
    // competitor's rocket unless the competitor rides one.
    void Fire(Handle<GameObject>& out);

    bool IsRiding() const { return riding_; }
    // The rider's state ended the ride (its boost ran out, or it died): the
    // next secondary release fires a new rocket instead of letting go.
    void StopRiding() { riding_ = false; }
    const Handle<GameObject>& GetRocket() const { return rocket_; }
    float GetCharge() const { return charge_; }
    const Vector3& GetFireDirection() const { return fireDirection_; }

    float rocketChargeLength_ = 0.0f;

private:
    void Charge();

    Handle<GameObject> rocket_;
    bool riding_ = false;
    bool chargedThisFrame_ = false;
    Vector3 fireDirection_;
    Transform* transform_ = nullptr;
    Competitor* competitor_ = nullptr;
    float charge_ = 0.0f;
};

}  // namespace Vantorin
