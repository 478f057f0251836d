// Writes the fog-of-war textures into <assets>/Textures/: fogBlock, fogEdge,
// fogCorner, fogCornerSmall, fogColumn, fogHat and blackSpriteFade (.dds),
// 128 x 128 like the cells they cover.
//
// Every texture is dark cloud whose alpha rises with the distance from the
// sides the tile opens towards, measured in tile widths. Unturned, a tile
// opens towards the sides of its turn-0 code (pixel row 0 is the +y side,
// column 0 the -x side):
//   fogBlock        nowhere (full fog)
//   fogEdge         -x
//   fogCorner       the -x/-y corner point (only the diagonal cell is seen)
//   fogCornerSmall  -x and -y (the fog left is a rounded corner towards +x/+y)
//   fogColumn       -x and +x
//   fogHat          -x, +x and +y
//   blackSpriteFade every side: a puff, what a cell revealed alone fades out
//                   with (the cells round it open towards it at once).
// Two tiles meeting at a side have the same distance along it, and the cloud
// pattern tiles and looks the same under every quarter turn, so the tiles
// join without seams however the level turns them.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "AssetFolder.h"
#include "DdsWriter.h"
#include "Procedural.h"

namespace {

using namespace Procedural;

constexpr uint32_t kSize = 128;
// Far enough from every open side for full fog.
constexpr float kDeep = 4.0f;

// Cloud pattern in 0..1 that tiles at 1 and is the same under quarter turns
// about the tile's centre.
float Cloud(float u, float v) {
    const float turned = Fractal(u, v, 4, 71) + Fractal(1 - v, u, 4, 71) +
                         Fractal(1 - u, 1 - v, 4, 71) + Fractal(v, 1 - u, 4, 71);
    // The average of four gathers round 0.5; stretch it back out.
    return std::clamp(0.5f + (turned * 0.25f - 0.5f) * 2.0f, 0.0f, 1.0f);
}

float SmoothStep(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// The smaller of a and b with the corner between them rounded off.
float SoftMin(float a, float b) {
    const float k = 0.08f;
    return -k * std::log(std::exp(-a / k) + std::exp(-b / k));
}

// Distance (tile widths) from the open sides at the point (u, v), u from -x
// to +x and v from -y to +y.
using Opening = std::function<float(float u, float v)>;

Pixels Fog(const Opening& opening) {
    Pixels pixels(size_t(kSize) * kSize * 4);
    const Colour deep{0.045f, 0.05f, 0.075f, 1.0f};
    const Colour light{0.1f, 0.11f, 0.15f, 1.0f};
    const Colour rim{0.3f, 0.32f, 0.4f, 1.0f};
    for (uint32_t row = 0; row < kSize; ++row)
        for (uint32_t column = 0; column < kSize; ++column) {
            const float u = (float(column) + 0.5f) / kSize;
            const float v = 1.0f - (float(row) + 0.5f) / kSize;
            const float cloud = Cloud(u, v);
            // The cloud makes the border billow: some of it reaches further
            // out, some stays back; none reaches the open side itself.
            const float depth = opening(u, v) * (0.75f + 0.5f * cloud);
            const float alpha = SmoothStep(0.02f, 0.42f, depth);
            Colour c = Mix(deep, light, cloud * cloud);
            // The thin fringe of the cloud catches a little light.
            c = Mix(c, rim, 0.5f * alpha * (1.0f - alpha) * 4.0f * 0.35f);
            c.a = alpha;
            Put(pixels, kSize, column, row, c);
        }
    return pixels;
}

}  // namespace

int main(int argc, char** argv) {
    const AssetFolder folder("fog_textures", argc, argv, {"Textures"});
    if (!folder.IsOpen()) return 2;
    struct Tile {
        const char* name;
        Opening opening;
    };
    const Tile tiles[] = {
        {"fogBlock", [](float, float) { return kDeep; }},
        {"fogEdge", [](float u, float) { return u; }},
        {"fogCorner", [](float u, float v) { return std::hypot(u, v); }},
        {"fogCornerSmall", [](float u, float v) { return std::max(SoftMin(u, v), 0.0f); }},
        {"fogColumn", [](float u, float) { return std::min(u, 1 - u); }},
        {"fogHat",
         [](float u, float v) {
             return std::min({u, 1 - u, 1 - v});
         }},
        {"blackSpriteFade",
         [](float u, float v) {
             return std::min({u, 1 - u, v, 1 - v});
         }},
    };
    bool ok = true;
    for (const Tile& tile : tiles)
        ok = folder.WriteTexture(std::string("Textures/") + tile.name + ".dds", kSize, kSize,
                                 Fog(tile.opening)) &&
             ok;
    return ok ? 0 : 1;
}
