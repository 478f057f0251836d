#pragma once

#include "core/Component.h"
#include "core/RegistryLink.h"

namespace Vantorin {

class WorldRegistry;

// Marks a place where competitors of a team come back to life: team 0 is a
// general point, 1 and 2 the two player teams. The point joins the world
// registry's spawn points when it initializes and leaves it when it is destroyed.
// A Sparkle of its object is put out when it initializes: competitors light
// it while they wait there to come back.
//
// Data file: "[Team] " and the team number (0, 1 or 2). Any other number is
// reported and the point serves team 0.
class SpawnPoint : public Component {
public:
    static constexpr const char* kTypeName = "SpawnPoint";

    SpawnPoint() = default;
    ~SpawnPoint() override;

    void Serialize(Stream& stream) override;
    void Deserialize(Stream& stream) override;
    void Initialize() override;

    int team_ = 0;

private:
    RegistryLink<WorldRegistry> world_;
};

}  // namespace Vantorin
