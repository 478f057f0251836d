#pragma once

#include <cstdint>
#include <string>

#include "core/Vector3.h"

namespace Vantorin {

// What a particle system hands its effect to draw a range of the particle
// buffer: the effect and technique (one name), the texture of Graphics'
// table, the translation its particles are drawn around, its clock and
// acceleration, and for explosions the mean lifetime the particles fade over.
struct ParticleDrawing {
    std::string effect;
    std::string texture;
    Vector3 origin;
    float clock = 0.0f;
    Vector3 acceleration;
    float lifeTime = 1.0f;
    bool hasLifeTime = false;
};

// Sets the effect's parameters from Graphics (the frame's view-projection,
// the camera's position brought into the origin's space, the back buffer's
// size) and draws the range, each pass counted in Graphics' draw calls.
// Nothing without Graphics, the manager, the effect or the technique.
void DrawParticles(const ParticleDrawing& drawing, uint32_t firstVertex, uint32_t count);

}  // namespace Vantorin
