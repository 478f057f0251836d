#pragma once

#include "combat/Weapon.h"
#include "core/GameObject.h"
#include "core/Handle.h"

namespace Vantorin {

class Body;
class Competitor;
class Transform;

// The digging weapon (kind 4). The secondary control held on a planet for
// more than kDigTime burrows: the body turns passable and rigid and the
// weapon moves it towards the planet's centre at kTunnelSpeed on x and y;
// releasing it surfaces the body along the competitor's facing at the same
// speed until it is airborne, which frees the body. Held in the air it arms a
// dash: each frame in the air the body is driven towards its feet with
// kDashForce, and every frame of contact with another competitor of another
// team (or of team 0) hurts it, credited to the digger. Landing disarms it.
// Releasing the primary control fires a burst of kPellets shotgun pellets
// ("Objects/ShotgunBullet.kvd") from the muzzle (the first object the
// owner's Connector owns; the owner itself without one), spread by up to
// kSpread on x and y around the facing (x drawn before y, pellet by pellet).
//
// The planet dug into is kept by handle; should it go while the body is
// under it, the body surfaces at once: flags cleared, body free.
//
// Data file: the shared weapon values, the speed labelled "[WeaponSpeed] ".
class Burrower : public Weapon {
public:
    static constexpr const char* kTypeName = "Burrower";
    static constexpr const char* kPelletFile = "Objects/ShotgunBullet.kvd";
    static constexpr const char* kBurstSound = "shotgunfire";
    static constexpr const char* kDigSound = "digging";
    static constexpr int kWeaponKind = 4;
    static constexpr float kDigTime = 0.5f;
    static constexpr float kDashForce = 3000.0f;
    static constexpr float kTunnelSpeed = 100.0f;
    static constexpr int kPellets = 10;
    static constexpr float kSpread = 20.0f;

    Burrower() = default;

    void Serialize(Stream& stream) override;
    void Deserialize(Stream& stream) override;
    // Finds the Transform, Body and Competitor (weapon kind 4), reporting
    // those missing, then the control events.
    void Initialize() override;
    // The dash hit.
    void HandleMessage(Message* message) override;
    // The cooldown, then the digging steps; while the owner is dead only the
    // cooldown, the body left to death.
    void Update() override;

    void OnPrimaryReleased() override;
    // Digs on a planet, arms the dash in the air.
    void OnSecondaryHeld() override;
    // Disarms the dash; a burrowed body starts surfacing.
    void OnSecondaryReleased() override;
    // No dig, dash or surfacing outlives the owner: it comes back on foot.
    void OnOwnerDied() override;

    // The burst, past the gate: its sound and kPellets pellets.
    void FireBurst();

    bool IsBurrowed() const { return burrowed_; }
    bool IsDashArmed() const { return dashArmed_; }
    bool IsSurfacing() const { return surfacing_; }
    float GetDigTimer() const { return digTimer_; }
    const Handle<GameObject>& GetPlanet() const { return planet_; }

    Transform* transform_ = nullptr;
    Competitor* competitor_ = nullptr;
    Body* body_ = nullptr;

private:
    void Dig();
    // The body free again: not passable, not rigid, the dig timer at 0.
    void FreeBody();
    void SlideTowards(float x, float y);

    Handle<GameObject> planet_;
    // Its Transform, which every update reads.
    CachedComponent<Transform> planetTransform_;
    bool burrowed_ = false;
    bool dashArmed_ = false;
    bool surfacing_ = false;
    float digTimer_ = 0.0f;
};

}  // namespace Vantorin
