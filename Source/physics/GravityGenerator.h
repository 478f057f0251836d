#pragma once

#include "physics/ForceGenerator.h"

namespace Vantorin {

// Plain downward gravity along -y.
class GravityGenerator : public ForceGenerator {
public:
    explicit GravityGenerator(float strength = 0.0f) : strength_(strength) {}

    void Serialize(Stream&) override {}
    void Deserialize(Stream&) override {}
    void Initialize() override {}
    // Pulls a body that has mass and is not rigid down by strength x mass.
    void Apply(Body* body) override;

    float strength_;
};

}  // namespace Vantorin
