/*
 * Runs the medic's two controls: the primary one sets a flag that the range object's MedicBullet
 * reads on each contact, the secondary one throws grab arms. Initialize creates the range and
 * hands it this weapon, Update keeps it on the muzzle, and ThrowArm creates each arm, records it
 * in arms_ and starts it. The range and the arms hold raw pointers back to the weapon, so the
 * destructor clears those before the weapon is gone, and an arm that ends first removes itself
 * through ArmGone.
 */
#include "combat/LifeOSuction.h"

#include <algorithm>
#include <cmath>

#include "combat/Competitor.h"
#include "combat/GrabArm.h"
#include "combat/MedicBullet.h"
#include "core/Assert.h"
#include "core/Connector.h"
#include "core/Factory.h"
#include "core/GameObject.h"
#include "core/Stream.h"
#include "core/Transform.h"
#include "physics/Body.h"

namespace Vantorin {

LifeOSuction::~LifeOSuction() {
    // An arm still out would otherwise call ArmGone on a deleted weapon when it lets go.
    for (GrabArm* arm : arms_) arm->ForgetWeapon();
    arms_.clear();
    GameObject* range = range_.Get();
    if (range == nullptr) return;
    // With no weapon and an empty medic handle, the range ignores any contact that still reaches
    // it before it is deleted.
    if (MedicBullet* bullet = range->GetComponent<MedicBullet>())
        bullet->Start(nullptr, Handle<GameObject>());
    if (Connector* connector = ComponentOf<Connector>(owner_)) connector->DetachObject(range_);
    if (Factory::Exists() && !Factory::Instance()->IsDestroyingAll()) range->Destroy();
}

void LifeOSuction::Serialize(Stream& stream) {
    stream.Write("[WeaponCooldown] ").Write(weaponCooldown_).Write("\n");
    stream.Write("[CompetitorCooldown] ").Write(playerCooldown_).Write("\n");
    stream.Write("[Knockback] ").Write(knockback_).Write("\n");
    stream.Write("[Ammo] ").Write(ammo_).Write("\n");
}

void LifeOSuction::Deserialize(Stream& stream) {
    stream.ReadChecked(weaponCooldown_, "[WeaponCooldown]", kNotNegative)
        .ReadChecked(playerCooldown_, "[CompetitorCooldown]", kNotNegative)
        .ReadChecked(knockback_, "[Knockback]")
        .ReadChecked(ammo_, "[Ammo]", kNotNegative);
}

void LifeOSuction::Initialize() {
    transform_ = ComponentOf<Transform>(owner_);
    competitor_ = OwnerCompetitor();
    connector_ = ComponentOf<Connector>(owner_);
    if (competitor_ != nullptr) competitor_->SetWeaponKind(kWeaponKind);
    if (competitor_ == nullptr || connector_ == nullptr || GetMuzzle() == nullptr)
        LogError("The medic \"%s\" needs a Competitor and a Connector owning its muzzle.",
                 Competitor::NameOf(owner_).c_str());
    // The range is made once; a repeated Initialize finds range_ valid and keeps it.
    if (Factory::Exists() && owner_ != nullptr && !range_.IsValid()) {
        range_ = Factory::Instance()->CreateObject(kRangeFile);
        GameObject* range = range_.Get();
        if (MedicBullet* bullet = ComponentOf<MedicBullet>(range))
            bullet->Start(this, owner_->GetHandle());
        if (connector_ != nullptr && range != nullptr) {
            // Leaves a gap between the two shapes: radii of 20 and 15 with kRangeGap 5 put the
            // range 40 along the owner's y axis.
            const float lift = ShapeRadius(ComponentOf<Body>(owner_)) +
                               ShapeRadius(ComponentOf<Body>(range)) + kRangeGap;
            connector_->AttachObject(range_, Vector3(0.0f, lift, 0.0f), Quaternion(0, 0, 0, 1));
        }
    }
    Weapon::Initialize();
}

void LifeOSuction::Update() {
    Weapon::Update();
    const Transform* muzzle = GetMuzzle();
    Transform* range = rangeTransform_.Of(range_);
    // Overwrites the position that the attachment offset gave; without a muzzle the range stays
    // where the Connector holds it.
    if (muzzle != nullptr && range != nullptr) range->position_ = muzzle->position_;
}

void LifeOSuction::OnSecondaryReleased() {
    // The count is tested first, so a release with kMostArms already out does not reach the firing
    // gate.
    if (GetArmCount() >= kMostArms || !PassGate()) return;
    ThrowArm();
    if (Body* body = ComponentOf<Body>(range_.Get())) body->isPassable_ = true;
}

void LifeOSuction::OnOwnerDied() {
    // Cleared before the links are dropped, so contacts arriving later make no new beams.
    sucking_ = false;
    if (MedicBullet* bullet = ComponentOf<MedicBullet>(range_.Get())) bullet->DropLinks();
}

void LifeOSuction::ThrowArm() {
    if (!Factory::Exists() || owner_ == nullptr) return;
    lastArm_ = Factory::Instance()->CreateObject(kArmFile);
    GameObject* object = lastArm_.Get();
    GrabArm* arm = ComponentOf<GrabArm>(object);
    if (arm == nullptr) {
        LogError("The grab arm \"%s\" has no GrabArm: nothing is thrown.", kArmFile);
        // An object created from the file without a GrabArm would have nothing to retract it, so
        // it is removed here.
        if (object != nullptr) object->Destroy();
        return;
    }
    // The raw pointer stays usable because the arm reports to ArmGone from LetGo, at the latest in
    // its own destructor.
    arms_.push_back(arm);
    if (Transform* transform = object->GetComponent<Transform>())
        transform->position_ = ShotStart();
    throwDirection_ = Aim(competitor_ != nullptr ? competitor_->facing_ : Vector3());
    if (Body* body = object->GetComponent<Body>())
        body->SetAxisRotation(Vector3(0, 0, 1), std::atan2(throwDirection_.y, throwDirection_.x));
    // Comes after placing and turning the arm, and gives it the same direction that its body was
    // turned to.
    arm->Start(this, throwDirection_, owner_->GetHandle());
}

void LifeOSuction::ArmGone(GrabArm* arm) {
    arms_.erase(std::remove(arms_.begin(), arms_.end(), arm), arms_.end());
}

}  // namespace Vantorin
