#pragma once

#include <cstdint>

namespace Vantorin {

class Light;

// The instanced point-light pass's record of one light: 40 bytes, ten
// floats: position x, y, z; radius; intensity; the half-texel vector (two
// floats); colour r, g, b.
struct PointLightRecord {
    float position[3];
    float radius;
    float intensity;
    float halfTexel[2];
    float colour[3];
};
static_assert(sizeof(PointLightRecord) == 40, "the instance stream reads 40-byte records");

PointLightRecord MakePointLightRecord(const Light& light);

// Records the instance buffer holds; the point lights drawn in a frame are
// at most this many, and at most maxPointLights_ unless that is 0.
constexpr uint32_t kPointLightCapacity = 1000;

}  // namespace Vantorin
