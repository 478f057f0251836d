// Writes the models and textures of the world's planets and pathways. Run by
// the build: world_assets <assets folder>, which gets
// Models/PlanetSphere.bin, Halo.bin, Mountain.bin, Rail.bin, Arch.bin and the
// textures regularplanet, sandplanet, iceplanet, starterplanet, abandoned,
// halo, dirtysky, cloud, lightning, rain, mountain, junkmountain, rail and
// arch (.dds).
//
// Models lie in the game plane as the camera sees it (looking along +z):
// the halo is a ring facing -z, mountains and arches stand up along +y (the
// planet turns them outwards), the rail runs along x.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "AssetFolder.h"
#include "DdsWriter.h"
#include "MeshBuilder.h"
#include "ModelWriter.h"
#include "Procedural.h"

namespace {

using namespace Procedural;
using ModelWriter::StaticVertex;
using Procedural::Mesh;

// The ozone halo: a flat ring facing the camera, from radius 0.2 (hidden
// behind the planet, which is a quarter of the halo's size) to 0.34; u goes
// around, v outwards.
ModelWriter::Bytes Halo() {
    Mesh mesh;
    const int segments = 64;
    const float inner = 0.2f, outer = 0.34f;
    const Vec facing = {0, 0, -1};
    for (int s = 0; s < segments; ++s) {
        const float a0 = 2 * kPi * float(s) / segments, a1 = 2 * kPi * float(s + 1) / segments;
        const float u0 = float(s) / segments, u1 = float(s + 1) / segments;
        const uint32_t i0 =
            mesh.Add({inner * std::cos(a0), inner * std::sin(a0), 0}, facing, u0, 0);
        const uint32_t o0 =
            mesh.Add({outer * std::cos(a0), outer * std::sin(a0), 0}, facing, u0, 1);
        const uint32_t o1 =
            mesh.Add({outer * std::cos(a1), outer * std::sin(a1), 0}, facing, u1, 1);
        const uint32_t i1 =
            mesh.Add({inner * std::cos(a1), inner * std::sin(a1), 0}, facing, u1, 0);
        mesh.Quad(i0, o0, o1, i1);
    }
    return mesh.File();
}

// A mountain: a ragged four-sided peak standing on y = -0.3 up to its tip
// at y = 0.7 (x and z from -0.5 to 0.5), so its foot sinks into the planet;
// v runs from the foot to the tip.
ModelWriter::Bytes Mountain() {
    Mesh mesh;
    const Vec tip = {0.08f, 0.7f, 0};
    const Vec foot[4] = {
        {-0.5f, -0.3f, -0.5f}, {0.5f, -0.3f, -0.5f}, {0.5f, -0.3f, 0.5f}, {-0.5f, -0.3f, 0.5f}};
    // A shoulder halfway up each face breaks the straight slope.
    for (int f = 0; f < 4; ++f) {
        const Vec& a = foot[f];
        const Vec& b = foot[(f + 1) % 4];
        const Vec mid = {(a.x + b.x) * 0.3f + tip.x * 0.4f, 0.15f + 0.05f * float(f % 2),
                         (a.z + b.z) * 0.3f + tip.z * 0.4f};
        const Vec parts[3][3] = {{a, b, mid}, {a, mid, tip}, {mid, b, tip}};
        for (const auto& tri : parts) {
            Vec n = Cross(Sub(tri[1], tri[0]), Sub(tri[2], tri[0]));
            // Outwards: away from the mountain's axis.
            const Vec centre = {(tri[0].x + tri[1].x + tri[2].x) / 3, 0,
                                (tri[0].z + tri[1].z + tri[2].z) / 3};
            if (Dot(n, centre) < 0) n = {-n.x, -n.y, -n.z};
            const float length = std::sqrt(Dot(n, n));
            n = {n.x / length, n.y / length, n.z / length};
            uint32_t i[3];
            for (int k = 0; k < 3; ++k)
                i[k] = mesh.Add(tri[k], n, (tri[k].x + 0.5f + tri[k].z + 0.5f) * 0.5f,
                                (tri[k].y + 0.3f));
            mesh.Triangle(i[0], i[1], i[2]);
        }
    }
    return mesh.File();
}

// A box from -0.5 to 0.5 on every axis, each face mapped whole: the rail is
// scaled to its length along x, so its texture runs in stripes along u.
ModelWriter::Bytes Box() {
    Mesh mesh;
    AddBox(mesh, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, false);
    return mesh.File();
}

// A bridge arch: a block from -0.5 to 0.5 in x and y with a round opening
// cut from the middle of its foot (y = -0.5), 0.5 deep in z. It stands on
// its foot; the planet's pathway turns the opening away from the rail.
ModelWriter::Bytes Arch() {
    Mesh mesh;
    const float radius = 0.32f;
    const Vec front = {0, 0, -1}, back = {0, 0, 1};
    // Directions from the opening's centre, including the block's two top
    // corners, so the outline keeps its corners.
    std::vector<float> angles;
    const int steps = 24;
    for (int k = 0; k <= steps; ++k) angles.push_back(kPi * float(k) / steps);
    angles.push_back(std::atan2(1.0f, 0.5f));
    angles.push_back(kPi - std::atan2(1.0f, 0.5f));
    std::sort(angles.begin(), angles.end());
    auto outline = [](float angle) {
        // Where the ray from (0, -0.5) leaves the block.
        const float c = std::cos(angle), s = std::sin(angle);
        float t = 1e9f;
        if (c > 1e-6f) t = std::min(t, 0.5f / c);
        if (c < -1e-6f) t = std::min(t, -0.5f / c);
        if (s > 1e-6f) t = std::min(t, 1.0f / s);
        return Vec{c * t, -0.5f + s * t, 0};
    };
    for (size_t k = 0; k + 1 < angles.size(); ++k) {
        const float a0 = angles[k], a1 = angles[k + 1];
        const Vec in0 = {radius * std::cos(a0), -0.5f + radius * std::sin(a0), 0};
        const Vec in1 = {radius * std::cos(a1), -0.5f + radius * std::sin(a1), 0};
        const Vec out0 = outline(a0), out1 = outline(a1);
        for (const Vec& n : {front, back}) {
            const float z = n.z * 0.25f;
            const Vec ring[4] = {
                {in0.x, in0.y, z}, {out0.x, out0.y, z}, {out1.x, out1.y, z}, {in1.x, in1.y, z}};
            float uv[4][2];
            for (int i = 0; i < 4; ++i) {
                uv[i][0] = ring[i].x + 0.5f;
                uv[i][1] = 1.0f - (ring[i].y + 0.5f);
            }
            mesh.FlatQuad(ring, n, uv);
        }
        // The inside of the opening, facing its centre.
        const Vec inward = {-std::cos((a0 + a1) / 2), -std::sin((a0 + a1) / 2), 0};
        const Vec inside[4] = {{in0.x, in0.y, -0.25f},
                               {in1.x, in1.y, -0.25f},
                               {in1.x, in1.y, 0.25f},
                               {in0.x, in0.y, 0.25f}};
        const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        mesh.FlatQuad(inside, inward, uv);
    }
    // The outer sides and the top.
    const Vec sides[3][2] = {{{-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}},
                             {{-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}},
                             {{0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}}};
    const Vec normals[3] = {{-1, 0, 0}, {0, 1, 0}, {1, 0, 0}};
    for (int k = 0; k < 3; ++k) {
        const Vec& a = sides[k][0];
        const Vec& b = sides[k][1];
        const Vec quad[4] = {
            {a.x, a.y, -0.25f}, {b.x, b.y, -0.25f}, {b.x, b.y, 0.25f}, {a.x, a.y, 0.25f}};
        const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        mesh.FlatQuad(quad, normals[k], uv);
    }
    return mesh.File();
}

// A planet's surface: land and sea (or dunes, ice, ash) from fractal noise
// mapped around the sphere; the colours are kept away from pure red, which
// the geometry pass would make glow.
struct Palette {
    Colour low, mid, high;
    float sea;  // below this height the low colour rules
    int seed;
};

Pixels Surface(uint32_t width, uint32_t height, const Palette& palette) {
    Pixels pixels(size_t(width) * height * 4);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const float u = float(x) / float(width), v = float(y) / float(height);
            const float h = Fractal(u, v * 0.5f, 5, palette.seed);
            Colour c = h < palette.sea ? Mix(palette.low, palette.mid, h / palette.sea * 0.3f)
                                       : Mix(palette.mid, palette.high,
                                             (h - palette.sea) / (1.0f - palette.sea) * 2.2f);
            // Polar caps.
            const float pole = std::fabs(v - 0.5f) * 2.0f;
            if (pole > 0.88f) c = Mix(c, {0.93f, 0.96f, 1.0f, 1}, (pole - 0.88f) * 8.0f);
            Put(pixels, width, x, y, c);
        }
    return pixels;
}

// The halo's ring: bright next to the planet (v 0), deepening towards its
// rim (v 1), with a faint shimmer around.
Pixels Ring(uint32_t width, uint32_t height, const Colour& inner, const Colour& outer) {
    Pixels pixels(size_t(width) * height * 4);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const float v = float(y) / float(height - 1), u = float(x) / float(width);
            const float shimmer = 0.85f + 0.15f * Noise(u * 16.0f, v * 2.0f, 16, 71);
            Colour c = Mix(inner, outer, std::pow(v, 0.6f));
            c = {c.r * shimmer, c.g * shimmer, c.b * shimmer, 1};
            Put(pixels, width, x, y, c);
        }
    return pixels;
}

// A soft white cloud: a few overlapping blobs, alpha falling off at the edge.
Pixels Cloud(uint32_t width, uint32_t height) {
    Pixels pixels(size_t(width) * height * 4);
    const float blobs[5][3] = {{0.30f, 0.55f, 0.26f},
                               {0.52f, 0.42f, 0.30f},
                               {0.72f, 0.56f, 0.24f},
                               {0.45f, 0.62f, 0.25f},
                               {0.62f, 0.66f, 0.22f}};
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const float u = (float(x) + 0.5f) / float(width), v = (float(y) + 0.5f) / float(height);
            float density = 0;
            for (const auto& b : blobs) {
                const float du = (u - b[0]) / b[2], dv = (v - b[1]) / (b[2] * 1.4f);
                density = std::fmax(density, 1.0f - (du * du + dv * dv));
            }
            density *= 0.75f + 0.5f * Fractal(u, v, 4, 81);
            const float alpha = std::fmin(1.0f, std::fmax(0.0f, density * 1.6f));
            const float shade = 0.82f + 0.18f * (1.0f - v);
            Put(pixels, width, x, y, {shade, shade, std::fmin(1.0f, shade + 0.04f), alpha});
        }
    return pixels;
}

// A jagged bolt from the top edge to the bottom, with a glow around it.
Pixels Lightning(uint32_t width, uint32_t height) {
    Pixels pixels(size_t(width) * height * 4, 0);
    float x = float(width) * 0.5f;
    std::vector<float> path(height);
    for (uint32_t y = 0; y < height; ++y) {
        if (y % 8 == 0) x += (Hash(int(y), 3, 91) - 0.5f) * float(width) * 0.25f;
        x = std::fmin(std::fmax(x, float(width) * 0.2f), float(width) * 0.8f);
        path[y] = x;
    }
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t px = 0; px < width; ++px) {
            const float d = std::fabs(float(px) - path[y]);
            const float core = std::fmax(0.0f, 1.0f - d / 1.5f);
            const float glow = std::fmax(0.0f, 1.0f - d / 7.0f) * 0.6f;
            const float a = std::fmin(1.0f, core + glow);
            Put(pixels, width, px, y, {1.0f, 1.0f, 0.75f + 0.25f * core, a});
        }
    return pixels;
}

// Falling streaks that tile from top to bottom (the rain scrolls it).
Pixels Rain(uint32_t width, uint32_t height) {
    Pixels pixels(size_t(width) * height * 4, 0);
    for (uint32_t column = 0; column < width; column += 4) {
        const float offset = Hash(int(column), 5, 101) * float(height);
        const float length = float(height) * (0.15f + 0.2f * Hash(int(column), 6, 101));
        for (uint32_t y = 0; y < height; ++y) {
            float along = std::fmod(float(y) - offset + float(height) * 2, float(height));
            if (along < length)
                Put(pixels, width, column, y, {0.55f, 0.7f, 1.0f, 0.7f * (1.0f - along / length)});
        }
    }
    return pixels;
}

// Rock from foot (v 0) to snowy tip (v 1); `junk` gives rusty scrap instead.
Pixels Peak(uint32_t size, bool junk) {
    Pixels pixels(size_t(size) * size * 4);
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            const float u = float(x) / float(size), v = float(y) / float(size);
            const float grain = Fractal(u, v, 5, junk ? 121 : 111);
            Colour c;
            if (junk) {
                const float plate = Noise(u * 8, v * 8, 8, 122) > 0.5f ? 1.0f : 0.7f;
                c = Mix({0.35f, 0.30f, 0.27f, 1}, {0.55f, 0.42f, 0.30f, 1}, grain * 1.4f);
                c = {c.r * plate, c.g * plate, c.b * plate, 1};
            } else {
                c = Mix({0.32f, 0.30f, 0.29f, 1}, {0.55f, 0.52f, 0.50f, 1}, grain * 1.6f);
                if (v + grain * 0.25f > 0.78f) c = {0.95f, 0.96f, 1.0f, 1};
            }
            Put(pixels, size, x, y, c);
        }
    return pixels;
}

// The rail: two bright steel lines along u over dark sleepers.
Pixels Rail(uint32_t width, uint32_t height) {
    Pixels pixels(size_t(width) * height * 4);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const float v = float(y) / float(height);
            const bool steel = std::fabs(v - 0.25f) < 0.08f || std::fabs(v - 0.75f) < 0.08f;
            const bool sleeper = (x / 4) % 2 == 0;
            Colour c =
                steel ? Colour{0.78f, 0.80f, 0.85f, 1}
                      : (sleeper ? Colour{0.40f, 0.32f, 0.25f, 1} : Colour{0.22f, 0.20f, 0.19f, 1});
            Put(pixels, width, x, y, c);
        }
    return pixels;
}

// Weathered stone blocks for the arches.
Pixels Stone(uint32_t size) {
    Pixels pixels(size_t(size) * size * 4);
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            const uint32_t row = y / 8;
            const uint32_t shifted = x + (row % 2) * 8;
            const bool mortar = y % 8 == 0 || shifted % 16 == 0;
            const float grain = Noise(float(x) / 4, float(y) / 4, int(size / 4), 131);
            Colour c = mortar ? Colour{0.45f, 0.43f, 0.40f, 1}
                              : Mix({0.62f, 0.58f, 0.52f, 1}, {0.78f, 0.74f, 0.66f, 1}, grain);
            Put(pixels, size, x, y, c);
        }
    return pixels;
}

}  // namespace

int main(int argc, char** argv) {
    const AssetFolder folder("world_assets", argc, argv, {"Textures", "Models"});
    if (!folder.IsOpen()) return 2;

    bool ok = folder.Write("Models/PlanetSphere.bin", Sphere(32, 64));
    ok = folder.Write("Models/Halo.bin", Halo()) && ok;
    ok = folder.Write("Models/Mountain.bin", Mountain()) && ok;
    ok = folder.Write("Models/Rail.bin", Box()) && ok;
    ok = folder.Write("Models/Arch.bin", Arch()) && ok;

    struct Planet {
        const char* name;
        Palette palette;
    };
    const Planet planets[] = {
        {"regularplanet",
         {{0.10f, 0.25f, 0.55f, 1}, {0.25f, 0.55f, 0.28f, 1}, {0.55f, 0.50f, 0.38f, 1}, 0.48f, 11}},
        {"starterplanet",
         {{0.12f, 0.32f, 0.62f, 1}, {0.30f, 0.62f, 0.30f, 1}, {0.45f, 0.55f, 0.35f, 1}, 0.45f, 17}},
        {"sandplanet",
         {{0.62f, 0.50f, 0.32f, 1}, {0.82f, 0.70f, 0.45f, 1}, {0.92f, 0.84f, 0.62f, 1}, 0.42f, 23}},
        {"iceplanet",
         {{0.55f, 0.70f, 0.85f, 1}, {0.80f, 0.88f, 0.95f, 1}, {0.97f, 0.98f, 1.0f, 1}, 0.45f, 29}},
        {"abandoned",
         {{0.25f, 0.23f, 0.22f, 1}, {0.42f, 0.36f, 0.32f, 1}, {0.55f, 0.50f, 0.46f, 1}, 0.5f, 37}},
    };
    for (const Planet& planet : planets)
        ok = folder.WriteTexture(std::string("Textures/") + planet.name + ".dds", 256, 128,
                                 Surface(256, 128, planet.palette)) &&
             ok;
    ok = folder.WriteTexture("Textures/halo.dds", 64, 32,
                             Ring(64, 32, {0.75f, 0.95f, 1.0f, 1}, {0.30f, 0.55f, 0.90f, 1})) &&
         ok;
    ok = folder.WriteTexture("Textures/dirtysky.dds", 64, 32,
                             Ring(64, 32, {0.62f, 0.55f, 0.40f, 1}, {0.10f, 0.08f, 0.06f, 1})) &&
         ok;
    ok = folder.WriteTexture("Textures/cloud.dds", 128, 64, Cloud(128, 64)) && ok;
    ok = folder.WriteTexture("Textures/lightning.dds", 32, 128, Lightning(32, 128)) && ok;
    ok = folder.WriteTexture("Textures/rain.dds", 64, 64, Rain(64, 64)) && ok;
    ok = folder.WriteTexture("Textures/mountain.dds", 64, 64, Peak(64, false)) && ok;
    ok = folder.WriteTexture("Textures/junkmountain.dds", 64, 64, Peak(64, true)) && ok;
    ok = folder.WriteTexture("Textures/rail.dds", 64, 16, Rail(64, 16)) && ok;
    ok = folder.WriteTexture("Textures/arch.dds", 64, 64, Stone(64)) && ok;
    return ok ? 0 : 1;
}
