#pragma once

#include "combat/Thrust.h"
#include "combat/Weapon.h"

namespace Vantorin {

class Competitor;
class Transform;

// The pilot's kit as a weapon (kind 3): releasing the primary control fires
// a pistol bullet ("Objects/PistolBullet.kvd") from the muzzle (the first
// object the owner's Connector owns; the owner itself without one) along the
// competitor's facing, or the owner's local y axis when the facing is zero;
// holding the secondary control is the jet pack (Thrust: 2500 in the air,
// 750 against the planet), releasing it puts the pack out. The pack's fire
// object goes with the weapon, so swaps and respawns leave none behind.
//
// Data file: the shared weapon values, the speed labelled
// "[InitialWeaponSpeed] ".
class ThrusterWeapon : public Weapon {
public:
    static constexpr const char* kTypeName = "ThrusterWeapon";
    static constexpr const char* kShotFile = "Objects/PistolBullet.kvd";
    static constexpr const char* kShotSound = "pistol";
    static constexpr int kWeaponKind = 3;

    ThrusterWeapon() = default;

    void Serialize(Stream& stream) override;
    void Deserialize(Stream& stream) override;
    // Finds the Transform and Competitor (weapon kind 3), makes the pack's
    // fire object, put out, then the control events.
    void Initialize() override;

    void OnPrimaryReleased() override;
    void OnSecondaryHeld() override;
    void OnSecondaryReleased() override;
    // The jet pack goes out: no thrust, flame or sound after a death.
    void OnOwnerDied() override;

    // The pistol shot, past the gate: its sound, the bullet, its flight.
    void FirePistol();

    Thrust& GetThrust() { return thrust_; }

    Transform* transform_ = nullptr;
    Competitor* competitor_ = nullptr;

private:
    // The jet pack: its forces, its fire object (flame) and the last
    // direction it thrust along in the air.
    Thrust thrust_;
};

}  // namespace Vantorin
