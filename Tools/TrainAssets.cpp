// Writes the models and the texture of the trains: train_assets <assets
// folder> writes Models/Locomotive.bin, HeroLocomotive.bin, passengercar0,
// passengercar1, passengercar2 (an empty passenger cart, one with a
// passenger, one with a passenger in a hard hat, bound for an industry),
// boostercart, turretcart, cartgun (the gun a turret cart carries),
// cartlamp (the lamp every cart carries) and Textures/trainpalette.dds.
//
// Every model runs along +x (its front), stands along +y and is seen from
// -z. Its wheels rest at y = -0.4, so a model of size s placed 0.4 s off a
// planet's rim or a rail stands on it. Each part takes one flat colour: all
// its texture coordinates point at one cell of the palette.

#include <cmath>
#include <string>
#include <vector>

#include "AssetFolder.h"
#include "MeshBuilder.h"
#include "Procedural.h"

namespace {

using namespace Procedural;

// The palette's cells, four by four.
enum Cell {
    Iron = 0,
    Black,
    Steel,
    Brass,
    Green,
    Navy,
    Gold,
    Wood,
    Glass,
    Lamp,
    Skin,
    Shirt,
    HardHat,
    Flame,
    Cream,
    Teal,
    CellCount
};

// No colour has more red than green and blue together, which the geometry
// pass would make pulse.
const Colour kPalette[CellCount] = {
    {0.2f, 0.21f, 0.24f, 1}, {0.06f, 0.06f, 0.07f, 1}, {0.62f, 0.66f, 0.7f, 1},
    {0.8f, 0.62f, 0.28f, 1}, {0.16f, 0.52f, 0.3f, 1},  {0.14f, 0.22f, 0.55f, 1},
    {0.95f, 0.8f, 0.3f, 1},  {0.5f, 0.34f, 0.22f, 1},  {0.25f, 0.42f, 0.55f, 1},
    {1.0f, 0.92f, 0.55f, 1}, {0.85f, 0.66f, 0.52f, 1}, {0.2f, 0.45f, 0.85f, 1},
    {0.9f, 0.62f, 0.3f, 1},  {0.95f, 0.78f, 0.35f, 1}, {0.92f, 0.88f, 0.76f, 1},
    {0.15f, 0.6f, 0.62f, 1}};

constexpr int kCells = 4;
constexpr uint32_t kTextureSize = 64;

void CellUv(Cell cell, float& u, float& v) {
    const float size = 1.0f / kCells;
    u = (float(int(cell) % kCells) + 0.5f) * size;
    v = (float(int(cell) / kCells) + 0.5f) * size;
}

// A box from `low` to `high` in one colour.
void Block(Mesh& mesh, const Vec& low, const Vec& high, Cell cell) {
    float u, v;
    CellUv(cell, u, v);
    const Vec centre = {(low.x + high.x) / 2, (low.y + high.y) / 2, (low.z + high.z) / 2};
    const Vec half = {(high.x - low.x) / 2, (high.y - low.y) / 2, (high.z - low.z) / 2};
    ForEachBoxFace([&](const float* n, const float* a, const float* b) {
        uint32_t corner[4];
        for (int k = 0; k < 4; ++k) {
            const float* c = kBoxCorners[k];
            const Vec p = {centre.x + half.x * (n[0] + a[0] * c[0] + b[0] * c[1]),
                           centre.y + half.y * (n[1] + a[1] * c[0] + b[1] * c[1]),
                           centre.z + half.z * (n[2] + a[2] * c[0] + b[2] * c[1])};
            corner[k] = mesh.Add(p, {n[0], n[1], n[2]}, u, v);
        }
        mesh.Quad(corner[0], corner[1], corner[2], corner[3]);
    });
}

// A closed cylinder of `radius` about the axis (0 x, 1 y, 2 z) through
// `centre`, from `from` to `to` along it, in one colour.
void Cylinder(Mesh& mesh, int axis, const Vec& centre, float radius, float from, float to,
              Cell cell, int segments = 16) {
    float u, v;
    CellUv(cell, u, v);
    auto point = [&](float along, float angle, float r) {
        const float c = r * std::cos(angle), s = r * std::sin(angle);
        if (axis == 0) return Vec{from + along, centre.y + c, centre.z + s};
        if (axis == 1) return Vec{centre.x + c, from + along, centre.z + s};
        return Vec{centre.x + c, centre.y + s, from + along};
    };
    auto direction = [&](float angle) {
        const float c = std::cos(angle), s = std::sin(angle);
        if (axis == 0) return Vec{0, c, s};
        if (axis == 1) return Vec{c, 0, s};
        return Vec{c, s, 0};
    };
    const Vec along = axis == 0 ? Vec{1, 0, 0} : axis == 1 ? Vec{0, 1, 0} : Vec{0, 0, 1};
    const float length = to - from;
    for (int k = 0; k < segments; ++k) {
        const float a0 = 2 * kPi * float(k) / segments, a1 = 2 * kPi * float(k + 1) / segments;
        const Vec n0 = direction(a0), n1 = direction(a1);
        mesh.Quad(mesh.Add(point(0, a0, radius), n0, u, v),
                  mesh.Add(point(length, a0, radius), n0, u, v),
                  mesh.Add(point(length, a1, radius), n1, u, v),
                  mesh.Add(point(0, a1, radius), n1, u, v));
        for (int end = 0; end < 2; ++end) {
            const Vec n = end == 0 ? Vec{-along.x, -along.y, -along.z} : along;
            const float at = end == 0 ? 0.0f : length;
            mesh.Triangle(mesh.Add(point(at, 0, 0), n, u, v),
                          mesh.Add(point(at, a0, radius), n, u, v),
                          mesh.Add(point(at, a1, radius), n, u, v));
        }
    }
}

// The frame and wheels every cart runs on, `half` long each way.
void Undercarriage(Mesh& mesh, float half, int wheels) {
    Block(mesh, {-half, -0.22f, -0.42f}, {half, -0.08f, 0.42f}, Iron);
    for (int k = 0; k < wheels; ++k) {
        const float x = wheels == 1 ? 0.0f : -half * 0.7f + 1.4f * half * float(k) / (wheels - 1);
        for (float side : {-1.0f, 1.0f}) {
            const float z0 = side < 0 ? -0.5f : 0.4f;
            Cylinder(mesh, 2, {x, -0.2f, 0}, 0.2f, z0, z0 + 0.1f, Black, 12);
            Cylinder(mesh, 2, {x, -0.2f, 0}, 0.07f, z0 - 0.01f, z0 + 0.11f, Steel, 8);
        }
    }
}

ModelWriter::Bytes Locomotive(bool hero) {
    Mesh mesh;
    const Cell body = hero ? Navy : Green;
    const Cell trim = hero ? Gold : Brass;
    Undercarriage(mesh, 1.0f, 3);
    // The boiler, the smoke box in front and the cab behind.
    Cylinder(mesh, 0, {0, 0.25f, 0}, 0.36f, -0.25f, 0.85f, body, 20);
    Cylinder(mesh, 0, {0, 0.25f, 0}, 0.38f, 0.8f, 0.95f, Iron, 20);
    for (float x : {0.05f, 0.45f}) Cylinder(mesh, 0, {0, 0.25f, 0}, 0.385f, x, x + 0.06f, trim);
    Block(mesh, {-0.98f, -0.08f, -0.44f}, {-0.25f, 0.85f, 0.44f}, body);
    Block(mesh, {-1.04f, 0.85f, -0.5f}, {-0.2f, 0.95f, 0.5f}, Iron);
    Block(mesh, {-0.82f, 0.4f, -0.46f}, {-0.42f, 0.72f, 0.46f}, Lamp);
    // Chimney and steam dome.
    Cylinder(mesh, 1, {0.65f, 0, 0}, 0.11f, 0.55f, 1.05f, Iron, 12);
    Cylinder(mesh, 1, {0.65f, 0, 0}, 0.16f, 1.0f, 1.1f, Iron, 12);
    Cylinder(mesh, 1, {0.2f, 0, 0}, hero ? 0.16f : 0.12f, 0.55f, hero ? 0.85f : 0.75f, trim, 12);
    // Head lamp and cow-catcher.
    Cylinder(mesh, 0, {0, 0.3f, 0}, 0.1f, 0.95f, 1.02f, Lamp, 10);
    Block(mesh, {0.95f, -0.35f, -0.4f}, {hero ? 1.15f : 1.08f, -0.1f, 0.4f}, hero ? Gold : Steel);
    return mesh.File();
}

// An open wagon, with a passenger standing in it unless `passenger` is 0;
// 2 gives the passenger a hard hat.
ModelWriter::Bytes PassengerCar(int passenger) {
    Mesh mesh;
    Undercarriage(mesh, 0.9f, 2);
    Block(mesh, {-0.9f, -0.08f, -0.44f}, {0.9f, 0.02f, 0.44f}, Wood);
    Block(mesh, {-0.9f, 0.02f, -0.44f}, {0.9f, 0.45f, -0.36f}, Teal);
    Block(mesh, {-0.9f, 0.02f, 0.36f}, {0.9f, 0.45f, 0.44f}, Teal);
    Block(mesh, {-0.9f, 0.02f, -0.36f}, {-0.82f, 0.45f, 0.36f}, Teal);
    Block(mesh, {0.82f, 0.02f, -0.36f}, {0.9f, 0.45f, 0.36f}, Teal);
    Block(mesh, {-0.92f, 0.45f, -0.46f}, {0.92f, 0.5f, 0.46f}, Cream);
    if (passenger == 0) return mesh.File();
    Block(mesh, {-0.25f, 0.02f, -0.2f}, {0.25f, 0.75f, 0.2f}, Shirt);
    Block(mesh, {-0.18f, 0.75f, -0.18f}, {0.18f, 1.08f, 0.18f}, Skin);
    if (passenger == 2) {
        Block(mesh, {-0.24f, 1.05f, -0.24f}, {0.24f, 1.14f, 0.24f}, HardHat);
        Block(mesh, {-0.16f, 1.14f, -0.16f}, {0.16f, 1.24f, 0.16f}, HardHat);
    }
    return mesh.File();
}

// A flat wagon carrying a rocket whose flame trails behind.
ModelWriter::Bytes BoosterCart() {
    Mesh mesh;
    Undercarriage(mesh, 0.85f, 2);
    Block(mesh, {-0.85f, -0.08f, -0.4f}, {0.85f, 0.02f, 0.4f}, Iron);
    Cylinder(mesh, 0, {0, 0.32f, 0}, 0.27f, -0.6f, 0.75f, Steel, 16);
    Cylinder(mesh, 0, {0, 0.32f, 0}, 0.29f, 0.3f, 0.4f, Brass, 16);
    Cylinder(mesh, 0, {0, 0.32f, 0}, 0.18f, 0.75f, 0.95f, Brass, 12);
    Cylinder(mesh, 0, {0, 0.32f, 0}, 0.2f, -0.8f, -0.6f, Iron, 12);
    Cylinder(mesh, 0, {0, 0.32f, 0}, 0.14f, -1.05f, -0.8f, Flame, 12);
    return mesh.File();
}

// A flat wagon with a ring the gun turns on.
ModelWriter::Bytes TurretCart() {
    Mesh mesh;
    Undercarriage(mesh, 0.9f, 2);
    Block(mesh, {-0.9f, -0.08f, -0.44f}, {0.9f, 0.08f, 0.44f}, Iron);
    Cylinder(mesh, 1, {0, 0, 0}, 0.42f, 0.08f, 0.2f, Steel, 20);
    return mesh.File();
}

// The gun a turret cart carries: a dome with a barrel along +x.
ModelWriter::Bytes CartGun() {
    Mesh mesh;
    Cylinder(mesh, 1, {0, 0, 0}, 0.55f, -0.3f, 0.2f, Steel, 16);
    Block(mesh, {-0.4f, 0.2f, -0.3f}, {0.35f, 0.5f, 0.3f}, Iron);
    Cylinder(mesh, 0, {0, 0.35f, 0}, 0.09f, 0.3f, 1.2f, Black, 10);
    return mesh.File();
}

ModelWriter::Bytes CartLamp() {
    Mesh mesh;
    Cylinder(mesh, 1, {0, 0, 0}, 0.5f, -1.0f, 0.6f, Lamp, 10);
    Cylinder(mesh, 1, {0, 0, 0}, 0.7f, 0.6f, 1.0f, Iron, 10);
    return mesh.File();
}

Pixels Palette() {
    Pixels pixels(size_t(kTextureSize) * kTextureSize * 4);
    const uint32_t cell = kTextureSize / kCells;
    for (uint32_t y = 0; y < kTextureSize; ++y)
        for (uint32_t x = 0; x < kTextureSize; ++x)
            Put(pixels, kTextureSize, x, y, kPalette[(y / cell) * kCells + x / cell]);
    return pixels;
}

}  // namespace

int main(int argc, char** argv) {
    const AssetFolder folder("train_assets", argc, argv, {"Models", "Textures"});
    if (!folder.IsOpen()) return 2;
    bool ok = folder.Write("Models/Locomotive.bin", Locomotive(false));
    ok = folder.Write("Models/HeroLocomotive.bin", Locomotive(true)) && ok;
    for (int k = 0; k < 3; ++k)
        ok =
            folder.Write("Models/passengercar" + std::to_string(k) + ".bin", PassengerCar(k)) && ok;
    ok = folder.Write("Models/boostercart.bin", BoosterCart()) && ok;
    ok = folder.Write("Models/turretcart.bin", TurretCart()) && ok;
    ok = folder.Write("Models/cartgun.bin", CartGun()) && ok;
    ok = folder.Write("Models/cartlamp.bin", CartLamp()) && ok;
    ok = folder.WriteTexture("Textures/trainpalette.dds", kTextureSize, kTextureSize, Palette()) &&
         ok;
    return ok ? 0 : 1;
}
