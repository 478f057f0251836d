// Writes the textures of the weapons' shots into <assets>/Textures/:
// pistolbullet.dds (a hot streak along x, white at its head, for a sprite
// turned along its flight), shotgunbullet.dds (a shorter, redder pellet),
// vectorexplode.dds (a burst of rays around a bright core, which the bullet
// turns at random) and testcube.dds (the test cube's yellow and black
// checks), with alpha falling to 0 at the edges of the shots.

#include <algorithm>
#include <cmath>

#include "AssetFolder.h"
#include "DdsWriter.h"
#include "Procedural.h"

namespace {

using DdsWriter::Pixels;
using Procedural::Colour;
using Procedural::Put;

// A square texture whose texel is shade(u, v), u and v from -1 to 1.
template <typename Shade>
Pixels Square(uint32_t size, Shade shade) {
    Pixels pixels(size_t(size) * size * 4);
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            const float u = (float(x) + 0.5f) / float(size) * 2.0f - 1.0f;
            const float v = (float(y) + 0.5f) / float(size) * 2.0f - 1.0f;
            Put(pixels, size, x, y, shade(u, v));
        }
    return pixels;
}

// A streak along x: its head (u = 1) white-hot, its tail fading into
// `tail`; `width` is its half thickness in v.
Pixels Streak(uint32_t size, const Colour& tail, float width) {
    return Square(size, [&](float u, float v) {
        const float along = std::clamp((u + 1.0f) / 2.0f, 0.0f, 1.0f);
        const float across = std::exp(-v * v / (width * width));
        const float head = std::clamp(1.0f - std::fabs(u - 0.7f) * 3.0f, 0.0f, 1.0f);
        const float edge = std::clamp((1.0f - std::fabs(u)) * 6.0f, 0.0f, 1.0f);
        const Colour hot{1.0f, 1.0f, 0.95f, 1.0f};
        Colour c = Procedural::Mix(tail, hot, head);
        c.a = across * edge * (0.35f + 0.65f * along);
        return c;
    });
}

Pixels Burst(uint32_t size) {
    return Square(size, [](float u, float v) {
        const float r = std::sqrt(u * u + v * v);
        const float angle = std::atan2(v, u);
        const float rays = std::pow(std::fabs(std::cos(angle * 4.0f)), 6.0f);
        const float reach = 0.45f + 0.5f * rays;
        const float body = std::clamp(1.0f - r / reach, 0.0f, 1.0f);
        const float core = std::clamp(1.0f - r * 3.0f, 0.0f, 1.0f);
        return Colour{1.0f, 0.55f + 0.45f * body + core, 0.15f + 0.85f * core, body};
    });
}

Pixels Checks(uint32_t size) {
    return Square(size, [](float u, float v) {
        const bool odd =
            (int(std::floor((u + 1.0f) * 2.0f)) + int(std::floor((v + 1.0f) * 2.0f))) & 1;
        return odd ? Colour{0.12f, 0.12f, 0.12f, 1.0f} : Colour{1.0f, 0.85f, 0.1f, 1.0f};
    });
}

}  // namespace

int main(int argc, char** argv) {
    const AssetFolder folder("weapon_assets", argc, argv, {"Textures"});
    if (!folder.IsOpen()) return 2;
    bool ok = folder.WriteTexture("Textures/pistolbullet.dds", 64, 64,
                                  Streak(64, Colour{1.0f, 0.75f, 0.2f, 1.0f}, 0.3f));
    ok = folder.WriteTexture("Textures/shotgunbullet.dds", 32, 32,
                             Streak(32, Colour{1.0f, 0.35f, 0.1f, 1.0f}, 0.45f)) &&
         ok;
    ok = folder.WriteTexture("Textures/vectorexplode.dds", 64, 64, Burst(64)) && ok;
    ok = folder.WriteTexture("Textures/testcube.dds", 64, 64, Checks(64)) && ok;
    return ok ? 0 : 1;
}
