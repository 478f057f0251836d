// Writes the assets the program needs and the repository does not keep as
// binaries. Run by the build: asset_generator <assets folder>, which gets
// Textures/loading.dds, damage.dds, toonshader.dds, dust.dds, sheet.dds and the sky cube map
// grassenvmap1024.dds, and Models/Sphere.bin and Cone.bin (the light
// volumes) and Worm.bin (a skinned model with a skeleton and an animation).
// Everything is computed, so every run writes the same bytes.

#include <stb_easy_font.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "AssetFolder.h"
#include "DdsWriter.h"
#include "ModelWriter.h"
#include "Procedural.h"

namespace {

using DdsWriter::Pixels;
using Procedural::Colour;
using Procedural::ForEachBoxFace;
using Procedural::Fractal;
using Procedural::kBoxCorners;
using Procedural::Mix;
using Procedural::Noise;
using Procedural::Put;
using Procedural::Sphere;

// The loading picture: "LOADING..." in white on a dark, opaque panel. It is
// 4:3 like the default window, whose screen it is drawn on at 0.6 by 0.6 of
// the screen, so its texels show square there, and the letters are whole
// multiples of the font's pixels. Its centre sits 0.1 of the screen above
// the bottom edge, so only its upper two thirds show: the text is centred
// on those. The loading screen moves it a step right with each texture
// without clearing: the panel covers the last frame, and its left edge,
// every row of one colour, leaves a smooth band behind.
Pixels Loading(uint32_t width, uint32_t height) {
    Pixels pixels(size_t(width) * height * 4);
    const Colour upper{0.12f, 0.17f, 0.3f, 1}, lower{0.03f, 0.04f, 0.09f, 1};
    const Colour rule{0.35f, 0.55f, 0.85f, 1};
    const uint32_t ruleRows = std::max(2u, height / 48);
    for (uint32_t y = 0; y < height; ++y) {
        const Colour c = y < ruleRows ? rule : Mix(upper, lower, float(y) / float(height - 1));
        for (uint32_t x = 0; x < width; ++x) Put(pixels, width, x, y, c);
    }

    static char buffer[60000];
    const char* text = "LOADING...";
    const int quads =
        stb_easy_font_print(0, 0, const_cast<char*>(text), nullptr, buffer, sizeof(buffer));
    const int textWidth = stb_easy_font_width(const_cast<char*>(text));
    // The capitals are 7 font pixels high.
    const int scale = std::max(1, std::min(int(width) * 4 / 5 / textWidth, int(height) / 3 / 7));
    const int left = (int(width) - textWidth * scale) / 2, top = (2 * int(height) - 21 * scale) / 6;
    const float* vertices = reinterpret_cast<const float*>(buffer);
    // A shadow one font pixel down and right, then the letters.
    for (int pass = 0; pass < 2; ++pass) {
        const int shift = pass == 0 ? scale / 2 : 0;
        const Colour ink = pass == 0 ? Colour{0, 0, 0.02f, 1} : Colour{1, 1, 1, 1};
        for (int q = 0; q < quads; ++q) {
            // Each quad is four vertices of 16 bytes: x, y, z and a colour.
            const float* v = vertices + q * 16;
            const int x0 = left + shift + int(v[0]) * scale, y0 = top + shift + int(v[1]) * scale;
            const int x1 = left + shift + int(v[8]) * scale, y1 = top + shift + int(v[9]) * scale;
            for (int y = std::max(y0, 0); y < std::min(y1, int(height)); ++y)
                for (int x = std::max(x0, 0); x < std::min(x1, int(width)); ++x)
                    Put(pixels, width, uint32_t(x), uint32_t(y), ink);
        }
    }
    return pixels;
}

// A soft puff of background dust: white, its alpha a noisy blob fading to
// nothing at the edge (the dust's component tints it).
Pixels Dust(uint32_t size) {
    Pixels pixels(size_t(size) * size * 4);
    for (uint32_t y = 0; y < size; ++y) {
        for (uint32_t x = 0; x < size; ++x) {
            float u = (float(x) + 0.5f) / float(size) * 2 - 1,
                  v = (float(y) + 0.5f) / float(size) * 2 - 1;
            float radius = std::sqrt(u * u + v * v);
            float falloff = std::fmax(0.0f, 1.0f - radius);
            float cloud = 0.4f + 0.9f * Fractal(u * 0.5f + 0.5f, v * 0.5f + 0.5f, 4, 31);
            Put(pixels, size, x, y, {1, 1, 1, falloff * falloff * cloud});
        }
    }
    return pixels;
}

// A sprite sheet for tests and the sprite test screen: 4 x 4 cells, each row
// its own hue, each cell a square whose brightness and size grow with the
// column, on a transparent background.
Pixels Sheet(uint32_t size) {
    Pixels pixels(size_t(size) * size * 4, 0);
    const Colour rows[4] = {
        {1, 0.3f, 0.3f, 1}, {0.3f, 1, 0.3f, 1}, {0.3f, 0.5f, 1, 1}, {1, 1, 0.3f, 1}};
    const uint32_t cell = size / 4;
    for (uint32_t y = 0; y < size; ++y) {
        for (uint32_t x = 0; x < size; ++x) {
            uint32_t row = y / cell, column = x / cell;
            float cx = float(x % cell) / float(cell) - 0.5f,
                  cy = float(y % cell) / float(cell) - 0.5f;
            float half = 0.2f + 0.07f * float(column);
            if (std::fabs(cx) < half && std::fabs(cy) < half) {
                float light = 0.55f + 0.15f * float(column);
                const Colour& c = rows[row];
                Put(pixels, size, x, y, {c.r * light, c.g * light, c.b * light, 1});
            }
        }
    }
    return pixels;
}

// Scorches and cracks, grey on white, whose alpha says how much damage shows.
Pixels Damage(uint32_t size) {
    Pixels pixels(size_t(size) * size * 4);
    for (uint32_t y = 0; y < size; ++y) {
        for (uint32_t x = 0; x < size; ++x) {
            float u = float(x) / float(size), v = float(y) / float(size);
            float scorch = Fractal(u, v, 5, 11);
            float crack = std::fabs(Fractal(u, v, 4, 23) - 0.5f);
            float cracked = crack < 0.02f ? 1.0f - crack / 0.02f : 0.0f;
            float shade = 1.0f - 0.6f * scorch - 0.4f * cracked;
            float amount = std::fmin(1.0f, std::fmax(0.0f, (scorch - 0.35f) * 2.5f) + cracked);
            Put(pixels, size, x, y, {shade, shade * 0.95f, shade * 0.9f, amount});
        }
    }
    return pixels;
}

// Light intensity (u, from 0 to 1) to four flat bands, for cartoon lighting.
Pixels ToonRamp(uint32_t width, uint32_t height) {
    Pixels pixels(size_t(width) * height * 4);
    const float bands[4] = {0.25f, 0.55f, 0.8f, 1.0f};
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            float level = bands[std::min<uint32_t>(3, x * 4 / width)];
            Put(pixels, width, x, y, {level, level, level, 1});
        }
    return pixels;
}

// One face of the sky: the direction of each texel, by the usual cube-map
// layout (faces +x, -x, +y, -y, +z, -z; rows from the top), gives its colour
// by its height above the horizon: grass below, sky above.
Pixels SkyFace(unsigned face, uint32_t size) {
    const Colour zenith = {0.16f, 0.35f, 0.75f, 1}, horizon = {0.72f, 0.84f, 0.95f, 1};
    const Colour grassNear = {0.30f, 0.52f, 0.18f, 1}, grassFar = {0.17f, 0.33f, 0.10f, 1};
    Pixels pixels(size_t(size) * size * 4);
    for (uint32_t y = 0; y < size; ++y) {
        for (uint32_t x = 0; x < size; ++x) {
            float s = 2.0f * (float(x) + 0.5f) / float(size) - 1.0f;
            float t = 2.0f * (float(y) + 0.5f) / float(size) - 1.0f;
            float d[3];
            switch (face) {
                case 0:
                    d[0] = 1;
                    d[1] = -t;
                    d[2] = -s;
                    break;
                case 1:
                    d[0] = -1;
                    d[1] = -t;
                    d[2] = s;
                    break;
                case 2:
                    d[0] = s;
                    d[1] = 1;
                    d[2] = t;
                    break;
                case 3:
                    d[0] = s;
                    d[1] = -1;
                    d[2] = -t;
                    break;
                case 4:
                    d[0] = s;
                    d[1] = -t;
                    d[2] = 1;
                    break;
                default:
                    d[0] = -s;
                    d[1] = -t;
                    d[2] = -1;
                    break;
            }
            float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            float height = d[1] / length;
            Colour c;
            if (height >= 0) {
                c = Mix(horizon, zenith, std::pow(height, 0.6f));
            } else {
                float blades =
                    Fractal(d[0] / length * 0.5f + 0.5f, d[2] / length * 0.5f + 0.5f, 4, 5);
                c = Mix(grassNear, grassFar, -height + 0.3f * (blades - 0.5f));
            }
            Put(pixels, size, x, y, c);
        }
    }
    return pixels;
}

// Models. Positions are in the engine's left-handed space (y up); triangles
// run clockwise seen from outside, the side drawn with the default culling.

using ModelWriter::SkinnedVertex;
using ModelWriter::StaticVertex;

using Procedural::kPi;

// A cone with its tip at the origin opening along +z, length 1: the volume
// of spot lights, scaled to their reach. Spotlights scale it by (250, 250,
// 1000) and light up to 30 degrees off its axis, so its base is wide enough
// that the faceted side still holds that angle at that scale: the flats of
// the base polygon lie 4 tan 30 degrees from the axis.
constexpr float kConeRadiusInside = 2.30940108f;  // 4 tan 30 degrees

ModelWriter::Bytes Cone(int segments) {
    std::vector<StaticVertex> vertices;
    std::vector<uint32_t> indices;
    const float radius = kConeRadiusInside / std::cos(kPi / float(segments));
    const float side = 1.0f / std::sqrt(1.0f + radius * radius);
    for (int s = 0; s <= segments; ++s) {
        float azimuth = 2.0f * kPi * float(s) / float(segments);
        float c = std::cos(azimuth), n = std::sin(azimuth);
        float u = float(s) / float(segments);
        const float normal[3] = {c * side, n * side, -radius * side};
        vertices.push_back({{0, 0, 0}, {normal[0], normal[1], normal[2]}, {u, 0}});
        vertices.push_back(
            {{c * radius, n * radius, 1}, {normal[0], normal[1], normal[2]}, {u, 1}});
        vertices.push_back({{c * radius, n * radius, 1}, {0, 0, 1}, {u, 1}});
    }
    const uint32_t centre = uint32_t(vertices.size());
    vertices.push_back({{0, 0, 1}, {0, 0, 1}, {0.5f, 0.5f}});
    for (uint32_t s = 0; s < uint32_t(segments); ++s) {
        uint32_t tip = s * 3, rim = tip + 1, nextRim = tip + 4, cap = tip + 2, nextCap = tip + 5;
        indices.insert(indices.end(), {tip, nextRim, rim});
        indices.insert(indices.end(), {centre, cap, nextCap});
    }
    return ModelWriter::File(
        {ModelWriter::Chunk(ModelWriter::kMeshTag, ModelWriter::MeshData(indices, vertices))});
}

// A worm: a tube along +y of three bones, one a unit of length each, that
// sways from side to side in a two-second loop.
ModelWriter::Bytes Worm() {
    const int bones = 3, rings = 12, segments = 8;
    const float length = float(bones), radius = 0.3f;
    std::vector<SkinnedVertex> vertices;
    std::vector<uint32_t> indices;
    for (int r = 0; r <= rings; ++r) {
        float y = length * float(r) / float(rings);
        // Weighted between the two bones nearest the ring's height.
        float along = std::fmin(std::fmax(y - 0.5f, 0.0f), float(bones - 1));
        int first = std::min(int(along), bones - 2);
        float blend = along - float(first);
        for (int s = 0; s <= segments; ++s) {
            float azimuth = 2.0f * kPi * float(s) / float(segments);
            float x = std::cos(azimuth), z = std::sin(azimuth);
            SkinnedVertex v = {{x * radius, y, z * radius},
                               {x, 0, z},
                               {float(s) / segments, float(r) / rings},
                               {1.0f - blend, blend, 0, 0},
                               {uint8_t(first), uint8_t(first + 1), 0, 0}};
            vertices.push_back(v);
        }
    }
    const uint32_t row = uint32_t(segments + 1);
    for (uint32_t r = 0; r < uint32_t(rings); ++r)
        for (uint32_t s = 0; s < uint32_t(segments); ++s) {
            uint32_t a = r * row + s, b = a + 1, c = a + row, d = c + 1;
            indices.insert(indices.end(), {a, c, b, b, c, d});
        }

    // Bind poses relative to the parent; offsets take model space into
    // each bone's space.
    std::vector<ModelWriter::Bone> skeleton;
    for (int b = 0; b < bones; ++b)
        skeleton.push_back({"Segment" + std::to_string(b),
                            b - 1,
                            {0, b == 0 ? 0.0f : 1.0f, 0},
                            {0, 0, 0, 1},
                            {0, -float(b), 0},
                            {0, 0, 0, 1}});

    ModelWriter::Animation sway{2.0f, {}};
    for (int b = 0; b < bones; ++b) {
        std::vector<ModelWriter::Key> track;
        for (int k = 0; k <= 4; ++k) {
            // Roots stay; the others turn about z by up to 30 degrees.
            float angle = b == 0 ? 0.0f : std::sin(float(k) * kPi / 2.0f) * kPi / 6.0f;
            track.push_back({0.5f * float(k),
                             {0, b == 0 ? 0.0f : 1.0f, 0},
                             {0, 0, std::sin(angle / 2), std::cos(angle / 2)}});
        }
        sway.tracks.push_back(track);
    }
    return ModelWriter::File(
        {ModelWriter::Chunk(ModelWriter::kMeshTag, ModelWriter::MeshData(indices, vertices)),
         ModelWriter::Chunk(ModelWriter::kSkeletonTag, ModelWriter::SkeletonData(skeleton)),
         ModelWriter::Chunk(ModelWriter::kAnimationTag, ModelWriter::AnimationData(sway))});
}

// A box from -1 to 1 on every axis with a flat normal per face: crates and
// buildings of the showcase level.
ModelWriter::Bytes Crate() {
    std::vector<StaticVertex> vertices;
    std::vector<uint32_t> indices;
    ForEachBoxFace([&](const float* n, const float* u, const float* v) {
        const uint32_t first = uint32_t(vertices.size());
        for (const auto& corner : kBoxCorners) {
            StaticVertex vertex = {{n[0] + u[0] * corner[0] + v[0] * corner[1],
                                    n[1] + u[1] * corner[0] + v[1] * corner[1],
                                    n[2] + u[2] * corner[0] + v[2] * corner[1]},
                                   {n[0], n[1], n[2]},
                                   {(corner[0] + 1) / 2, (corner[1] + 1) / 2}};
            vertices.push_back(vertex);
        }
        indices.insert(indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
    });
    return ModelWriter::File(
        {ModelWriter::Chunk(ModelWriter::kMeshTag, ModelWriter::MeshData(indices, vertices))});
}

// Stone with glowing veins: the veins are hot (red above green and blue
// together), which the geometry pass makes pulse.
Pixels Rock(uint32_t size) {
    Pixels pixels(size_t(size) * size * 4);
    const Colour stone = {0.45f, 0.42f, 0.40f, 1}, dark = {0.25f, 0.23f, 0.22f, 1},
                 lava = {1.0f, 0.35f, 0.05f, 1};
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            float fx = float(x) / float(size) * 8.0f, fy = float(y) / float(size) * 8.0f;
            float grain = Noise(fx, fy, 8, 11) * 0.6f + Noise(fx * 2, fy * 2, 16, 12) * 0.4f;
            float vein = std::fabs(Noise(fx * 0.5f, fy * 0.5f, 4, 13) - 0.5f);
            Colour c = Mix(dark, stone, grain);
            Put(pixels, size, x, y, vein < 0.03f ? lava : c);
        }
    return pixels;
}

// A soft green skin with darker rings.
Pixels Skin(uint32_t size) {
    Pixels pixels(size_t(size) * size * 4);
    const Colour light = {0.55f, 0.80f, 0.40f, 1}, ring = {0.30f, 0.55f, 0.25f, 1};
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            float t = 0.5f + 0.5f * std::sin(float(y) / float(size) * 2.0f * kPi * 6.0f);
            float speckle = Noise(float(x) / 8.0f, float(y) / 8.0f, int(size / 8), 21) * 0.2f;
            Put(pixels, size, x, y, Mix(light, ring, t * 0.6f + speckle));
        }
    return pixels;
}

}  // namespace

int main(int argc, char** argv) {
    const AssetFolder folder("asset_generator", argc, argv, {"Textures", "Models"});
    if (!folder.IsOpen()) return 2;

    bool ok = folder.WriteTexture("Textures/loading.dds", 256, 192, Loading(256, 192));
    ok = folder.Write("Textures/damage.dds",
                      DdsWriter::Build(DdsWriter::Format::Dxt5, 256, 256, {Damage(256)}, true)) &&
         ok;
    ok = folder.Write("Textures/toonshader.dds", DdsWriter::Build(DdsWriter::Format::Argb32, 64, 4,
                                                                  {ToonRamp(64, 4)}, false)) &&
         ok;
    ok = folder.WriteTexture("Textures/dust.dds", 64, 64, Dust(64)) && ok;
    ok = folder.Write("Textures/sheet.dds",
                      DdsWriter::Build(DdsWriter::Format::Argb32, 128, 128, {Sheet(128)}, false)) &&
         ok;
    std::vector<Pixels> faces;
    for (unsigned face = 0; face < 6; ++face) faces.push_back(SkyFace(face, 256));
    ok = folder.Write("Textures/grassenvmap1024.dds",
                      DdsWriter::Build(DdsWriter::Format::Dxt1, 256, 256, faces, true)) &&
         ok;
    ok = folder.Write("Models/Sphere.bin", Sphere(12, 24)) && ok;
    ok = folder.Write("Models/Cone.bin", Cone(24)) && ok;
    ok = folder.Write("Models/Worm.bin", Worm()) && ok;
    ok = folder.Write("Models/Crate.bin", Crate()) && ok;
    ok = folder.WriteTexture("Textures/rock.dds", 128, 128, Rock(128)) && ok;
    ok = folder.WriteTexture("Textures/skin.dds", 64, 64, Skin(64)) && ok;
    return ok ? 0 : 1;
}
