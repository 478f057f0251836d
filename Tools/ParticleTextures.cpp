// Writes the particle and shockwave textures into <assets>/Textures/:
// smoke.dds (a soft grey puff), sparkle.dds (a bright four-pointed star with
// a glow), shockwave.dds (a thin bright ring fading outwards) and flame.dds
// (a jet pack's flame: a white-yellow core in orange), all with
// their alpha falling to 0 at the edges, so each reads well blended over
// the scene.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "AssetFolder.h"
#include "DdsWriter.h"
#include "Procedural.h"

namespace {

using DdsWriter::Pixels;
using Procedural::Colour;
using Procedural::Put;

// Distance from the centre in units of the half size (1 at the edge's middle).
float Radius(uint32_t size, uint32_t x, uint32_t y, float& dx, float& dy) {
    const float half = float(size) / 2.0f;
    dx = (float(x) + 0.5f - half) / half;
    dy = (float(y) + 0.5f - half) / half;
    return std::sqrt(dx * dx + dy * dy);
}

// A little value noise, so the puff is not a perfect disc.
float Noise(float u, float v) {
    const float s = std::sin(u * 12.9898f + v * 78.233f) * 43758.5453f;
    return s - std::floor(s);
}

// A square texture whose every texel is shade(dx, dy, r): the offsets from the
// centre and the distance, in units of the half size.
template <typename Shade>
Pixels Radial(uint32_t size, Shade shade) {
    Pixels pixels(size_t(size) * size * 4);
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            float dx, dy;
            const float r = Radius(size, x, y, dx, dy);
            const Colour c = shade(dx, dy, r);
            Put(pixels, size, x, y, c);
        }
    return pixels;
}

Pixels Smoke(uint32_t size) {
    return Radial(size, [](float dx, float dy, float r) {
        const float soft = std::clamp(1.0f - r, 0.0f, 1.0f);
        const float lumps = 0.85f + 0.15f * Noise(std::floor(dx * 6), std::floor(dy * 6));
        const float shade = 0.55f + 0.3f * soft;
        return Colour{shade, shade, shade, soft * soft * lumps};
    });
}

Pixels Sparkle(uint32_t size) {
    return Radial(size, [](float dx, float dy, float r) {
        const float glow = std::clamp(1.0f - r, 0.0f, 1.0f);
        // Thin rays along the axes, fading to the edge.
        const float rays =
            std::max(std::exp(-std::fabs(dx) * 24.0f), std::exp(-std::fabs(dy) * 24.0f)) * glow;
        const float alpha = std::clamp(glow * glow * glow + rays, 0.0f, 1.0f);
        return Colour{1.0f, 1.0f, 0.85f + 0.15f * glow, alpha};
    });
}

Pixels Ring(uint32_t size) {
    return Radial(size, [](float, float, float r) {
        // Brightest at 0.85 of the radius, a sharp inner edge and a soft outer one.
        const float offset = r - 0.85f;
        const float band = std::exp(-offset * offset / (offset < 0 ? 0.004f : 0.0015f));
        return Colour{1.0f, 1.0f, 1.0f, r < 1.0f ? band : 0.0f};
    });
}

Pixels Flame(uint32_t size) {
    return Radial(size, [](float, float, float r) {
        const float glow = std::clamp(1.0f - r, 0.0f, 1.0f);
        const float core = glow * glow;
        return Colour{1.0f, 0.45f + 0.5f * core, 0.1f + 0.6f * core * core, glow * glow};
    });
}

}  // namespace

int main(int argc, char** argv) {
    const AssetFolder folder("particle_textures", argc, argv, {"Textures"});
    if (!folder.IsOpen()) return 2;
    bool ok = folder.WriteTexture("Textures/smoke.dds", 64, 64, Smoke(64));
    ok = folder.WriteTexture("Textures/sparkle.dds", 32, 32, Sparkle(32)) && ok;
    ok = folder.WriteTexture("Textures/shockwave.dds", 128, 128, Ring(128)) && ok;
    ok = folder.WriteTexture("Textures/flame.dds", 32, 32, Flame(32)) && ok;
    return ok ? 0 : 1;
}
