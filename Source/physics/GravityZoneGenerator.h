#pragma once

#include "core/Vector3.h"
#include "physics/ForceGenerator.h"

namespace Vantorin {

// A planet's gravity zone. The world pairs it with every body that attenuates
// and keeps the pairs current as bodies touch the planet or leave it; the
// zone's values are kept for whoever applies them.
//
// Data file: "[Direction]" x , y , z "[Strength]" float "[Center]" 0 or 1.
class GravityZoneGenerator : public ForceGenerator {
public:
    static constexpr const char* kTypeName = "GravityZoneGenerator";
    GravityZoneGenerator() = default;
    ~GravityZoneGenerator() override;

    void Serialize(Stream& stream) override;
    void Deserialize(Stream& stream) override;
    // Registers the zone with the world when its object is a planet.
    void Initialize() override;
    // The zone's pull is not applied by the physics step.
    void Apply(Body*) override {}

    Vector3 direction_;
    Vector3 applyOffset_;
    float strength_ = 0.0f;
    float applyDistance_ = 0.0f;
    bool center_ = false;
};

}  // namespace Vantorin
