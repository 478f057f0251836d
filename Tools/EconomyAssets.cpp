// Writes the models and textures of the buildings of the worker economy.
// Run by the build: economy_assets <assets folder>, which gets
// Models/House.bin, Pyramid.bin, Igloo.bin, Industry.bin and the textures
// house0, house1, pyramid0, pyramid1, igloo0, igloo1 (a house's last digit:
// 0 while its worker sleeps, dark windows; 1 otherwise, lit), city0 (an idle
// industry) to city6 (working, lit in six patterns), sleeping (the "Z"s over
// a sleeping house), dustcloud (an industry's dust cloud) and greentex (the
// preview ghosts).
//
// Buildings stand on their foot at y = -1 and rise along +y to at most 1
// (the planet turns +y outwards); they span -1 to 1 in x and z.

#include <cmath>
#include <string>

#include "AssetFolder.h"
#include "DdsWriter.h"
#include "MeshBuilder.h"
#include "ModelWriter.h"
#include "Procedural.h"

namespace {

using namespace Procedural;

void AddTriangle(Mesh& mesh, const Vec& a, const Vec& b, const Vec& c, const Vec& outside) {
    Vec n = Unit(Cross(Sub(b, a), Sub(c, a)));
    if (Dot(n, outside) < 0) n = {-n.x, -n.y, -n.z};
    mesh.Triangle(mesh.Add(a, n, 0, 1), mesh.Add(b, n, 1, 1), mesh.Add(c, n, 0.5f, 0));
}

// A house: walls to y = 0.2 under a gabled roof whose ridge runs along z.
ModelWriter::Bytes House() {
    Mesh mesh;
    AddBox(mesh, {-0.8f, -1.0f, -0.8f}, {0.8f, 0.2f, 0.8f}, true);
    const float eave = 0.95f, low = 0.2f, top = 1.0f;
    for (int side : {-1, 1}) {
        const Vec n = Unit({side * 0.8f, eave, 0});
        const Vec quad[4] = {
            {side * eave, low, -0.9f}, {side * eave, low, 0.9f}, {0, top, 0.9f}, {0, top, -0.9f}};
        const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        mesh.FlatQuad(quad, n, uv);
        // The gable ends.
        AddTriangle(mesh, {-eave, low, side * 0.9f}, {eave, low, side * 0.9f},
                    {0, top, side * 0.9f}, {0, 0, float(side)});
    }
    return mesh.File();
}

ModelWriter::Bytes Pyramid() {
    Mesh mesh;
    const Vec apex = {0, 1, 0};
    const Vec base[4] = {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}};
    for (int k = 0; k < 4; ++k) {
        const Vec& a = base[k];
        const Vec& b = base[(k + 1) % 4];
        AddTriangle(mesh, a, b, apex, {(a.x + b.x) / 2, 0.3f, (a.z + b.z) / 2});
    }
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    mesh.FlatQuad(base, {0, -1, 0}, uv);
    return mesh.File();
}

// A dome of radius 1 across, 1.8 high, on its foot at y = -1.
ModelWriter::Bytes Igloo() {
    Mesh mesh;
    const int rings = 8, segments = 24;
    const float pi = 3.14159265f;
    std::vector<uint32_t> index((rings + 1) * (segments + 1));
    for (int r = 0; r <= rings; ++r)
        for (int s = 0; s <= segments; ++s) {
            const float up = pi / 2 * float(r) / rings, around = 2 * pi * float(s) / segments;
            const Vec n = Unit({std::cos(up) * std::cos(around), std::sin(up) / 1.8f,
                                std::cos(up) * std::sin(around)});
            const Vec p = {std::cos(up) * std::cos(around), -1 + 1.8f * std::sin(up),
                           std::cos(up) * std::sin(around)};
            index[r * (segments + 1) + s] =
                mesh.Add(p, n, float(s) / segments * 4, 1 - float(r) / rings);
        }
    mesh.QuadGrid(index, rings, segments);
    return mesh.File();
}

// A works hall with two chimneys.
ModelWriter::Bytes Industry() {
    Mesh mesh;
    AddBox(mesh, {-0.9f, -1.0f, -0.8f}, {0.9f, 0.3f, 0.8f}, true);
    AddBox(mesh, {-0.6f, 0.3f, -0.2f}, {-0.3f, 1.0f, 0.1f}, true);
    AddBox(mesh, {0.2f, 0.3f, -0.2f}, {0.5f, 0.8f, 0.1f}, true);
    return mesh.File();
}

// A wall of `wall` colour with a grid of windows, lit or dark, and a door.
Pixels Facade(const Colour& wall, const Colour& window, bool lit, int seed, int pattern) {
    const uint32_t size = 64;
    Pixels pixels(size_t(size) * size * 4);
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            const float grain = 0.85f + 0.15f * Noise(x / 8.0f, y / 8.0f, 8, seed);
            Colour c = {wall.r * grain, wall.g * grain, wall.b * grain, 1};
            const int column = int(x) / 16, row = int(y) / 16;
            const bool inWindow =
                x % 16 >= 4 && x % 16 < 12 && y % 16 >= 4 && y % 16 < 11 && row < 3;
            const bool inDoor = row == 3 && x >= 26 && x < 38 && y >= 50;
            if (inWindow) {
                const bool on = lit && (pattern == 0 || (Hash(column, row, pattern) > 0.35f));
                c = on ? window : Colour{0.10f, 0.12f, 0.18f, 1};
            } else if (inDoor) {
                c = lit ? Colour{0.95f, 0.80f, 0.35f, 1} : Colour{0.20f, 0.14f, 0.10f, 1};
            }
            Put(pixels, size, x, y, c);
        }
    return pixels;
}

// Three "Z"s rising to the right, white on clear.
Pixels Sleeping() {
    const uint32_t size = 64;
    Pixels pixels(size_t(size) * size * 4, 0);
    auto z = [&](int left, int top, int span) {
        for (int i = 0; i < span; ++i)
            for (int t = 0; t < 3; ++t) {
                const int x = left + i;
                Put(pixels, size, x, top + t, {1, 1, 1, 1});
                Put(pixels, size, x, top + span - 1 - t, {1, 1, 1, 1});
                const int diagonal = top + span - 1 - i;
                if (diagonal >= top && x + t < left + span)
                    Put(pixels, size, x + t, diagonal, {1, 1, 1, 1});
            }
    };
    z(4, 40, 18);
    z(26, 22, 14);
    z(44, 8, 11);
    return pixels;
}

// A soft brown-grey puff whose alpha falls off to the edge.
Pixels Dust() {
    const uint32_t size = 64;
    Pixels pixels(size_t(size) * size * 4);
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            const float dx = (x - 31.5f) / 32, dy = (y - 31.5f) / 32;
            const float d = std::sqrt(dx * dx + dy * dy) + 0.25f * Noise(x / 6.0f, y / 6.0f, 11, 5);
            const float alpha = std::max(0.0f, std::min(1.0f, (1.0f - d) * 2.0f));
            Put(pixels, size, x, y, {0.62f, 0.55f, 0.45f, alpha});
        }
    return pixels;
}

Pixels Plain(const Colour& colour) {
    const uint32_t size = 16;
    Pixels pixels(size_t(size) * size * 4);
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) Put(pixels, size, x, y, colour);
    return pixels;
}

}  // namespace

int main(int argc, char** argv) {
    const AssetFolder folder("economy_assets", argc, argv, {"Textures", "Models"});
    if (!folder.IsOpen()) return 2;

    bool ok = folder.Write("Models/House.bin", House());
    ok = folder.Write("Models/Pyramid.bin", Pyramid()) && ok;
    ok = folder.Write("Models/Igloo.bin", Igloo()) && ok;
    ok = folder.Write("Models/Industry.bin", Industry()) && ok;

    const Colour lamp = {0.98f, 0.86f, 0.40f, 1};
    struct Facade {
        const char* name;
        Colour wall;
        int seed;
    };
    const Facade houses[] = {{"house", {0.78f, 0.66f, 0.50f, 1}, 3},
                             {"pyramid", {0.86f, 0.74f, 0.48f, 1}, 5},
                             {"igloo", {0.86f, 0.92f, 0.98f, 1}, 7}};
    for (const Facade& house : houses)
        for (int lit = 0; lit < 2; ++lit)
            ok = folder.WriteTexture(
                     std::string("Textures/") + house.name + char('0' + lit) + ".dds", 64, 64,
                     ::Facade(house.wall, lamp, lit == 1, house.seed, 0)) &&
                 ok;
    for (int variant = 0; variant <= 6; ++variant)
        ok = folder.WriteTexture(
                 "Textures/city" + std::to_string(variant) + ".dds", 64, 64,
                 ::Facade({0.55f, 0.57f, 0.62f, 1}, lamp, variant > 0, 13, variant)) &&
             ok;
    ok = folder.WriteTexture("Textures/sleeping.dds", 64, 64, Sleeping()) && ok;
    ok = folder.WriteTexture("Textures/dustcloud.dds", 64, 64, Dust()) && ok;
    ok =
        folder.WriteTexture("Textures/greentex.dds", 16, 16, Plain({0.35f, 0.95f, 0.45f, 1})) && ok;
    return ok ? 0 : 1;
}
