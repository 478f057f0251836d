// Writes the alien ship's model and textures:
// alien_ship_assets <assets folder> writes Models/AlienShip.bin,
// Textures/alienship.dds and Textures/yellowbeam.dds.
//
// The ship is a saucer turned round +y (its spin axis): a wide rim at y 0,
// a flat belly below and a glass dome on top, within a radius of 1. Its
// texture runs u along the axis (belly to dome top) and v around it: a
// greenish hull, a ring of lamps at the rim and a pale violet dome. The
// yellow beam is drawn on a sprite stretched from the ship to the ground.

#include <cmath>

#include "AssetFolder.h"
#include "TurnedMesh.h"

namespace {

using namespace Procedural;

ModelWriter::Bytes SaucerModel() {
    Mesh mesh;
    Turn(mesh,
         {{-0.35f, 0.0f},
          {-0.34f, 0.35f},
          {-0.25f, 0.7f},
          {-0.08f, 0.98f},
          {0.0f, 1.0f},
          {0.08f, 0.9f},
          {0.18f, 0.55f},
          {0.22f, 0.42f},
          {0.4f, 0.36f},
          {0.55f, 0.24f},
          {0.62f, 0.0f}},
         1, 32);
    return mesh.File();
}

// u: 0 at the belly's centre, 1 at the dome's top. No texel is red above
// green and blue together, which the geometry pass would make pulse.
Colour SaucerPaint(float u, float v) {
    const Colour hull = {0.45f, 0.55f, 0.5f, 1}, dark = {0.2f, 0.26f, 0.25f, 1},
                 lamp = {1.0f, 0.95f, 0.45f, 1}, dome = {0.7f, 0.65f, 0.95f, 1};
    if (u > 0.6f) return Mix(dome, {1, 1, 1, 1}, 0.3f * Fractal(u, v, 2, 5));
    // The lamps sit at the rim, between the belly and the top of the hull.
    if (std::fabs(u - 0.36f) < 0.03f) return std::fmod(v * 16.0f, 1.0f) < 0.4f ? lamp : dark;
    if (std::fabs(u - 0.55f) < 0.02f) return dark;
    return Mix(hull, dark, 0.35f * Fractal(u, v, 3, 17));
}

}  // namespace

int main(int argc, char** argv) {
    const AssetFolder folder("alien_ship_assets", argc, argv, {"Models", "Textures"});
    if (!folder.IsOpen()) return 2;
    bool ok = folder.Write("Models/AlienShip.bin", SaucerModel());
    ok = folder.WriteTexture("Textures/alienship.dds", 64, 64, Turned(64, SaucerPaint)) && ok;
    ok = folder.WriteTexture("Textures/yellowbeam.dds", 64, 16,
                             Beam(64, 16, {1.0f, 0.9f, 0.2f, 1}, 6)) &&
         ok;
    return ok ? 0 : 1;
}
