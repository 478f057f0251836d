#pragma once

#include <vector>

#include "combat/Weapon.h"
#include "core/GameObject.h"
#include "core/Handle.h"
#include "core/Vector3.h"

namespace Vantorin {

class Competitor;
class Connector;
class GrabArm;
class Transform;

// The medic's weapon (weapon kind 2). A suction range object
// ("Objects/LifeOSuctionRange.kvd", its MedicBullet) rides on the owner's
// Connector in front of it; while the primary control is held (sucking_),
// every other competitor inside the range is joined to the medic by a beam
// for the frame. Releasing the secondary control throws a grab arm
// ("Objects/MedicGrabArm.kvd") from the muzzle along the competitor's
// facing, which catches the first competitor it touches and pulls it back;
// at most kMostArms are out at once, and a throw passes the firing gate, so
// "[WeaponCooldown] " spaces throws.
//
// The weapon and its range and arms know of each other both ways: when the
// weapon goes first, they forget it (an arm still brings back its catch), and
// an arm that goes tells the weapon once. The range object goes with the
// weapon.
//
// Data file, by order: "[WeaponCooldown] ", "[CompetitorCooldown] " (the
// shared player cooldown), "[Knockback] " floats and "[Ammo] " int; no speed.
class LifeOSuction : public Weapon {
public:
    static constexpr const char* kTypeName = "LifeOSuction";
    static constexpr const char* kGenericFile = "Components/LifeOSuctions/GenericLifeOSuction.kvd";
    static constexpr const char* kRangeFile = "Objects/LifeOSuctionRange.kvd";
    static constexpr const char* kArmFile = "Objects/MedicGrabArm.kvd";
    static constexpr int kWeaponKind = 2;
    static constexpr int kMostArms = 3;
    // The range rests this far in front of the owner, past both radii.
    static constexpr float kRangeGap = 5.0f;

    LifeOSuction() = default;
    // Destroys the range object and lets it go from the owner's Connector;
    // the range and the arms out forget the weapon.
    ~LifeOSuction() override;

    void Serialize(Stream& stream) override;
    void Deserialize(Stream& stream) override;
    // Gives the competitor weapon kind 2 and makes the range.
    void Initialize() override;
    // Keeps the range at the muzzle.
    void Update() override;

    void OnPrimaryHeld() override { sucking_ = true; }
    void OnPrimaryReleased() override { sucking_ = false; }
    void OnSecondaryReleased() override;
    // The medic stops sucking, and the range drops the beams of the frame
    // and stops "lifesuck": a dead medic drains nothing. Back, a held primary
    // control sucks again through its held event, as a new press would.
    void OnOwnerDied() override;

    // Called once by each arm this weapon threw, when it retracts or goes.
    void ArmGone(GrabArm* arm);

    bool IsSucking() const { return sucking_; }
    int GetArmCount() const { return static_cast<int>(arms_.size()); }
    const Handle<GameObject>& GetRange() const { return range_; }
    const Handle<GameObject>& GetLastArm() const { return lastArm_; }
    const Vector3& GetThrowDirection() const { return throwDirection_; }

private:
    void ThrowArm();

    Handle<GameObject> range_;
    // The range's Transform, which every frame puts on the muzzle.
    CachedComponent<Transform> rangeTransform_;
    Handle<GameObject> lastArm_;
    Transform* transform_ = nullptr;
    Competitor* competitor_ = nullptr;
    Connector* connector_ = nullptr;
    bool sucking_ = false;
    Vector3 throwDirection_;
    // The arms out (each tells ArmGone when it goes).
    std::vector<GrabArm*> arms_;
};

}  // namespace Vantorin
