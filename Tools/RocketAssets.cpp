// Writes the rockets', cannons' and medic's models and textures:
// rocket_assets <assets folder> writes Models/Rocket.bin, Cannon.bin,
// GrabArm.bin, and Textures/rocket.dds, cannon.dds, grabarm.dds,
// suctionrange.dds, medicbeam.dds and grablink.dds.
//
// Models are turned shapes (a profile swept round an axis), mapped with u
// along the axis and v around it:
// - the rocket points along +x (its flight turns it about z), from its
//   nozzle at x -1 to its nose at 1, with three fins at its tail;
// - the cannon stands along +y (a placed resource is turned upright): a
//   wide round base from y -1 and a barrel up to 1.2;
// - the grab arm points along +x: a slim forearm and a three-fingered claw.
// The range, beam and link textures are drawn on sprites: soft-edged, with
// alpha.

#include <cmath>
#include <cstdint>
#include <vector>

#include "AssetFolder.h"
#include "MeshBuilder.h"
#include "Procedural.h"
#include "TurnedMesh.h"

namespace {

using namespace Procedural;

ModelWriter::Bytes RocketModel() {
    Mesh mesh;
    Turn(mesh,
         {{-1.0f, 0.16f},
          {-0.85f, 0.24f},
          {-0.8f, 0.3f},
          {0.35f, 0.3f},
          {0.6f, 0.24f},
          {0.85f, 0.12f},
          {1.0f, 0.0f}},
         0, 16);
    // Three fins at the tail, thin boxes standing out from the body.
    for (int f = 0; f < 3; ++f) {
        const float angle = 2 * kPi * float(f) / 3.0f + kPi / 2;
        const float c = std::cos(angle), s = std::sin(angle);
        // A thin box standing out along z, turned round x to its place.
        const Vec low = {-0.95f, -0.03f, 0.25f}, high = {-0.5f, 0.03f, 0.6f};
        const Vec corners[8] = {{low.x, low.y, low.z},    {high.x, low.y, low.z},
                                {high.x, high.y, low.z},  {low.x, high.y, low.z},
                                {low.x, low.y, high.z},   {high.x, low.y, high.z},
                                {high.x, high.y, high.z}, {low.x, high.y, high.z}};
        Vec turned[8];
        for (int k = 0; k < 8; ++k)
            turned[k] = {corners[k].x, corners[k].y * c - corners[k].z * s,
                         corners[k].y * s + corners[k].z * c};
        const int faces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                 {3, 2, 6, 7}, {0, 3, 7, 4}, {1, 2, 6, 5}};
        const float uv[4][2] = {{0.05f, 0.05f}, {0.1f, 0.05f}, {0.1f, 0.1f}, {0.05f, 0.1f}};
        for (const auto& face : faces) {
            const Vec quad[4] = {turned[face[0]], turned[face[1]], turned[face[2]],
                                 turned[face[3]]};
            Vec centre = {0, 0, 0};
            for (const Vec& p : quad)
                centre = {centre.x + p.x / 4, centre.y + p.y / 4, centre.z + p.z / 4};
            // Normals point away from the fin's own centre.
            const Vec middle = {-0.725f, -0.425f * s, 0.425f * c};
            const Vec n = Unit(Sub(centre, middle));
            mesh.FlatQuad(quad, n, uv);
        }
    }
    return mesh.File();
}

ModelWriter::Bytes CannonModel() {
    Mesh mesh;
    // The base: a low, wide drum.
    Turn(mesh, {{-1.0f, 0.95f}, {-0.7f, 0.95f}, {-0.55f, 0.7f}, {-0.4f, 0.45f}}, 1, 20);
    // The barrel, thick at the breech and flared at the muzzle.
    Turn(mesh,
         {{-0.5f, 0.42f},
          {-0.1f, 0.42f},
          {0.0f, 0.34f},
          {1.0f, 0.3f},
          {1.05f, 0.38f},
          {1.2f, 0.38f}},
         1, 20);
    return mesh.File();
}

ModelWriter::Bytes GrabArmModel() {
    Mesh mesh;
    // The forearm and the palm.
    Turn(mesh, {{-1.0f, 0.12f}, {0.2f, 0.12f}, {0.3f, 0.3f}, {0.5f, 0.3f}, {0.55f, 0.2f}}, 0, 12);
    // Three fingers spreading forwards, each a thin tapering rod.
    for (int f = 0; f < 3; ++f) {
        const float angle = 2 * kPi * float(f) / 3.0f;
        const float c = std::cos(angle), s = std::sin(angle);
        const Vec base = {0.5f, 0.22f * c, 0.22f * s};
        const Vec tip = {1.0f, 0.38f * c, 0.38f * s};
        const Vec side = {0, -s * 0.07f, c * 0.07f};
        const Vec out = Unit({0, c, s});
        const Vec quad[4] = {{base.x, base.y - side.y, base.z - side.z},
                             {base.x, base.y + side.y, base.z + side.z},
                             {tip.x, tip.y + side.y * 0.4f, tip.z + side.z * 0.4f},
                             {tip.x, tip.y - side.y * 0.4f, tip.z - side.z * 0.4f}};
        const float uv[4][2] = {{0.6f, 0.2f}, {0.6f, 0.8f}, {1.0f, 0.8f}, {1.0f, 0.2f}};
        mesh.FlatQuad(quad, out, uv);
        const Vec back[4] = {quad[3], quad[2], quad[1], quad[0]};
        mesh.FlatQuad(back, {-out.x, -out.y, -out.z}, uv);
    }
    return mesh.File();
}

// White body with a dark band, an orange nose and a sooty nozzle. No texel
// is red above green and blue together, which the geometry pass would make
// pulse.
Colour RocketPaint(float u, float v) {
    const Colour white = {0.92f, 0.92f, 0.95f, 1}, band = {0.2f, 0.25f, 0.45f, 1},
                 nose = {0.95f, 0.6f, 0.4f, 1}, soot = {0.2f, 0.2f, 0.22f, 1};
    if (u < 0.08f) return soot;
    if (u > 0.8f) return nose;
    if (std::fabs(u - 0.55f) < 0.04f) return band;
    return Mix(white, band, 0.15f * Fractal(u, v, 2, 11));
}

Colour CannonPaint(float u, float v) {
    const Colour iron = {0.3f, 0.32f, 0.36f, 1}, brass = {0.75f, 0.62f, 0.3f, 1};
    const bool ringed = std::fabs(u - 0.2f) < 0.03f || u > 0.93f;
    return ringed ? brass : Mix(iron, {0.45f, 0.47f, 0.5f, 1}, Fractal(u, v, 3, 21));
}

Colour ArmPaint(float u, float v) {
    const Colour green = {0.3f, 0.8f, 0.45f, 1}, dark = {0.15f, 0.4f, 0.25f, 1};
    (void)v;
    return std::fmod(u * 10.0f, 1.0f) < 0.15f ? dark : green;
}

// A pale green disc, brighter at its rim, mostly see-through.
Pixels SuctionRange(uint32_t size) {
    Pixels pixels(size_t(size) * size * 4);
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            const float dx = 2 * (float(x) + 0.5f) / float(size) - 1;
            const float dy = 2 * (float(y) + 0.5f) / float(size) - 1;
            const float r = std::sqrt(dx * dx + dy * dy);
            const float rim = std::exp(-std::pow((r - 0.9f) / 0.06f, 2.0f));
            const float alpha = r > 1 ? 0 : 0.15f + 0.7f * rim;
            Put(pixels, size, x, y, {0.5f, 1.0f, 0.6f, alpha});
        }
    return pixels;
}

}  // namespace

int main(int argc, char** argv) {
    const AssetFolder folder("rocket_assets", argc, argv, {"Models", "Textures"});
    if (!folder.IsOpen()) return 2;
    bool ok = folder.Write("Models/Rocket.bin", RocketModel());
    ok = folder.Write("Models/Cannon.bin", CannonModel()) && ok;
    ok = folder.Write("Models/GrabArm.bin", GrabArmModel()) && ok;
    ok = folder.WriteTexture("Textures/rocket.dds", 64, 64, Turned(64, RocketPaint)) && ok;
    ok = folder.WriteTexture("Textures/cannon.dds", 64, 64, Turned(64, CannonPaint)) && ok;
    ok = folder.WriteTexture("Textures/grabarm.dds", 32, 32, Turned(32, ArmPaint)) && ok;
    ok = folder.WriteTexture("Textures/suctionrange.dds", 128, 128, SuctionRange(128)) && ok;
    ok = folder.WriteTexture("Textures/medicbeam.dds", 64, 16,
                             Beam(64, 16, {0.4f, 1.0f, 0.5f, 1}, 4)) &&
         ok;
    ok = folder.WriteTexture("Textures/grablink.dds", 64, 16,
                             Beam(64, 16, {0.2f, 0.7f, 0.35f, 1}, 8)) &&
         ok;
    return ok ? 0 : 1;
}
