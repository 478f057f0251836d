#pragma once

#include "combat/Weapon.h"

namespace Vantorin {

// The test weapon: holding the primary control drops a test cube
// ("Objects/TestCube.kvd") at the owner, with the owner's position and
// rotation and no velocity, once per cooldown. It gives no weapon kind.
//
// Data file: the shared weapon values, the speed labelled "[WeaponSpeed] ".
class AssaultRifle : public Weapon {
public:
    static constexpr const char* kTypeName = "AssaultRifle";
    static constexpr const char* kShotFile = "Objects/TestCube.kvd";

    void Serialize(Stream& stream) override;
    void Deserialize(Stream& stream) override;
    void OnPrimaryHeld() override;
};

}  // namespace Vantorin
