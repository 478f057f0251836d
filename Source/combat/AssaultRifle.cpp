/*
 * Reads and writes the shared weapon values and, while the primary control is held, has the
 * factory make a cube and copies the owner's place and turn onto it.
 */
#include "combat/AssaultRifle.h"

#include "core/Factory.h"
#include "core/GameObject.h"
#include "core/Transform.h"

namespace Vantorin {

void AssaultRifle::Serialize(Stream& stream) {
    WriteWeaponValues(stream, "[WeaponSpeed] ");
}

void AssaultRifle::Deserialize(Stream& stream) {
    ReadWeaponValues(stream, "[WeaponSpeed]");
}

void AssaultRifle::OnPrimaryHeld() {
    // The factory is tested first, so PassGate is not called when nothing could be made.
    if (!Factory::Exists() || !PassGate()) return;
    GameObject* cube = Factory::Instance()->CreateObject(kShotFile).Get();
    Transform* at = ComponentOf<Transform>(cube);
    const Transform* from = ComponentOf<Transform>(owner_);
    if (at == nullptr || from == nullptr) return;
    at->position_ = from->position_;
    at->rotation_ = from->rotation_;
}

}  // namespace Vantorin
