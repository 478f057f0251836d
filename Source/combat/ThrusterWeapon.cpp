/*
 * Sends the two controls separate ways: a primary release must pass PassGate before it fires the
 * pistol, while the secondary control drives the embedded Thrust directly, with no gate. The
 * Thrust is not registered for events of its own here, so this class forwards the hold, the
 * release and the owner's death to it.
 */
#include "combat/ThrusterWeapon.h"

#include "combat/Competitor.h"
#include "combat/VectorBullet.h"
#include "core/GameObject.h"
#include "core/Stream.h"
#include "core/Transform.h"
#include "sound/Audio.h"

namespace Vantorin {

void ThrusterWeapon::Serialize(Stream& stream) {
    WriteWeaponValues(stream, "[InitialWeaponSpeed] ");
}

void ThrusterWeapon::Deserialize(Stream& stream) {
    ReadWeaponValues(stream, "[InitialWeaponSpeed]");
}

void ThrusterWeapon::Initialize() {
    transform_ = ComponentOf<Transform>(owner_);
    competitor_ = OwnerCompetitor();
    if (competitor_ != nullptr) competitor_->SetWeaponKind(kWeaponKind);
    // An owner already set means the pack has its fire object; initializing it again would replace
    // the handle and leave the first fire behind.
    if (thrust_.owner_ == nullptr) {
        thrust_.owner_ = owner_;
        thrust_.Initialize();
    }
    Weapon::Initialize();
}

void ThrusterWeapon::OnPrimaryReleased() {
    if (PassGate()) FirePistol();
}

void ThrusterWeapon::FirePistol() {
    if (owner_ == nullptr) return;
    if (Audio* audio = owner_->GetComponent<Audio>()) audio->Play2D(kShotSound, false, false);
    const Vector3 direction = Aim(competitor_ != nullptr ? competitor_->facing_ : Vector3());
    VectorBullet::Fire(kShotFile, ShotStart(), weaponSpeed_, direction, owner_->GetId());
}

void ThrusterWeapon::OnSecondaryHeld() {
    thrust_.OnHeld();
}

void ThrusterWeapon::OnSecondaryReleased() {
    thrust_.OnReleased();
}

void ThrusterWeapon::OnOwnerDied() {
    thrust_.OnReleased();
}

}  // namespace Vantorin
