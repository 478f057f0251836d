// Writes the aliens' buildings, their load and the turret:
// alien_assets <assets folder> writes Models/AlienMine.bin, AlienFactory.bin,
// AlienResource.bin, Turret.bin and Textures/alienmine.dds, alienfactory.dds,
// alienresource.dds and turret.dds.
//
// Every model is a turned shape standing along +y (a placed resource is
// turned upright), from its foot at y -1:
// - the mine: a low domed base and a drill spire with a collar;
// - the factory: a wide hall under a dome, crowned with a bulb;
// - the load: a six-sided crystal, pointed at both ends;
// - the turret: a plinth and a low dome the gun sits on.
// The aliens are violet and green; the turret is grey steel with a blue band.
// No texel is red above green and blue together, which the geometry pass
// would make pulse.

#include <cmath>
#include <cstdint>
#include <vector>

#include "AssetFolder.h"
#include "MeshBuilder.h"
#include "Procedural.h"
#include "TurnedMesh.h"

namespace {

using namespace Procedural;

ModelWriter::Bytes TurnedModel(const std::vector<Ring>& profile, int segments) {
    Mesh mesh;
    Turn(mesh, profile, 1, segments);
    return mesh.File();
}

ModelWriter::Bytes MineModel() {
    return TurnedModel({{-1.0f, 0.9f},
                        {-0.75f, 0.95f},
                        {-0.55f, 0.75f},
                        {-0.4f, 0.35f},
                        {0.45f, 0.22f},
                        {0.5f, 0.45f},
                        {0.65f, 0.45f},
                        {0.7f, 0.2f},
                        {1.2f, 0.0f}},
                       16);
}

ModelWriter::Bytes FactoryModel() {
    return TurnedModel({{-1.0f, 1.0f},
                        {-0.55f, 1.0f},
                        {-0.3f, 0.92f},
                        {0.0f, 0.72f},
                        {0.2f, 0.42f},
                        {0.3f, 0.28f},
                        {0.42f, 0.42f},
                        {0.6f, 0.45f},
                        {0.78f, 0.25f},
                        {0.9f, 0.0f}},
                       20);
}

ModelWriter::Bytes ResourceModel() {
    return TurnedModel({{-1.0f, 0.0f}, {-0.3f, 0.6f}, {0.3f, 0.6f}, {1.0f, 0.0f}}, 6);
}

ModelWriter::Bytes TurretModel() {
    return TurnedModel({{-1.0f, 0.85f},
                        {-0.6f, 0.85f},
                        {-0.5f, 0.62f},
                        {0.1f, 0.55f},
                        {0.3f, 0.5f},
                        {0.55f, 0.32f},
                        {0.7f, 0.0f}},
                       16);
}

// u runs up the shape, v around it.
Colour MinePaint(float u, float v) {
    const Colour violet = {0.42f, 0.2f, 0.62f, 1}, glow = {0.45f, 1.0f, 0.55f, 1},
                 dark = {0.18f, 0.1f, 0.3f, 1};
    if (std::fabs(u - 0.27f) < 0.03f || std::fabs(u - 0.62f) < 0.03f) return glow;
    if (u > 0.8f) return Mix(glow, violet, 0.4f);
    return Mix(violet, dark, 0.6f * Fractal(u, v, 3, 31));
}

Colour FactoryPaint(float u, float v) {
    const Colour violet = {0.5f, 0.25f, 0.7f, 1}, window = {0.6f, 1.0f, 0.7f, 1},
                 dark = {0.2f, 0.12f, 0.34f, 1};
    // A ring of lit windows round the hall, the bulb lit.
    const bool windows = u > 0.2f && u < 0.3f && std::fmod(v * 12.0f, 1.0f) < 0.5f;
    if (windows || u > 0.75f) return window;
    return Mix(violet, dark, 0.5f * Fractal(u, v, 3, 37));
}

Colour ResourcePaint(float u, float v) {
    const Colour green = {0.3f, 0.95f, 0.5f, 1}, pale = {0.85f, 1.0f, 0.9f, 1};
    return Mix(green, pale, 0.7f * (1.0f - std::fabs(2.0f * u - 1.0f)) * Fractal(u, v, 2, 41));
}

Colour TurretPaint(float u, float v) {
    const Colour steel = {0.55f, 0.58f, 0.62f, 1}, band = {0.2f, 0.35f, 0.75f, 1},
                 dark = {0.3f, 0.32f, 0.36f, 1};
    if (std::fabs(u - 0.3f) < 0.05f) return band;
    return Mix(steel, dark, 0.5f * Fractal(u, v, 3, 43));
}

}  // namespace

int main(int argc, char** argv) {
    const AssetFolder folder("alien_assets", argc, argv, {"Models", "Textures"});
    if (!folder.IsOpen()) return 2;
    bool ok = folder.Write("Models/AlienMine.bin", MineModel());
    ok = folder.Write("Models/AlienFactory.bin", FactoryModel()) && ok;
    ok = folder.Write("Models/AlienResource.bin", ResourceModel()) && ok;
    ok = folder.Write("Models/Turret.bin", TurretModel()) && ok;
    ok = folder.WriteTexture("Textures/alienmine.dds", 64, 64, Turned(64, MinePaint)) && ok;
    ok = folder.WriteTexture("Textures/alienfactory.dds", 64, 64, Turned(64, FactoryPaint)) && ok;
    ok = folder.WriteTexture("Textures/alienresource.dds", 32, 32, Turned(32, ResourcePaint)) && ok;
    ok = folder.WriteTexture("Textures/turret.dds", 64, 64, Turned(64, TurretPaint)) && ok;
    return ok ? 0 : 1;
}
