// Writes the models and textures of what lies about between the planets:
// the comet, the bridge the player carries and the stop light. Run by the
// build: wayside_assets <assets folder>, which gets Models/Comet.bin,
// Bridge.bin, StopLight.bin and the textures comet, bridge, stopLightGreen
// and stopLightRed (the stop light's two states: the lit lamp green below
// or red above).
//
// The bridge and the stop light stand on their foot at y = -1 and rise along
// +y to at most 1; the comet is a rough ball of radius about 1.

#include <cmath>

#include "AssetFolder.h"
#include "DdsWriter.h"
#include "MeshBuilder.h"
#include "ModelWriter.h"
#include "Procedural.h"

namespace {

using namespace Procedural;

// A ball whose radius wanders with the noise: an icy rock.
ModelWriter::Bytes Comet() {
    Mesh mesh;
    const int rings = 12, segments = 18;
    std::vector<uint32_t> index((rings + 1) * (segments + 1));
    for (int r = 0; r <= rings; ++r)
        for (int s = 0; s <= segments; ++s) {
            const float polar = kPi * float(r) / rings, around = 2 * kPi * float(s) / segments;
            const Vec n = {std::sin(polar) * std::cos(around), std::cos(polar),
                           std::sin(polar) * std::sin(around)};
            // The seam and the poles share one radius, so the ball is closed.
            const int column = s % segments;
            const float bump = (r == 0 || r == rings)
                                   ? 0.9f
                                   : 0.8f + 0.25f * Noise(column * 0.7f, r * 0.7f, 13, 7);
            index[r * (segments + 1) + s] = mesh.Add({n.x * bump, n.y * bump, n.z * bump}, n,
                                                     float(s) / segments, float(r) / rings);
        }
    mesh.QuadGrid(index, rings, segments);
    return mesh.File();
}

// A box every corner of which takes one texture point: a part of one colour.
void AddPlainBox(Mesh& mesh, const Vec& low, const Vec& high, float u, float v) {
    const Vec centre = {(low.x + high.x) / 2, (low.y + high.y) / 2, (low.z + high.z) / 2};
    const Vec half = {(high.x - low.x) / 2, (high.y - low.y) / 2, (high.z - low.z) / 2};
    const float uv[4][2] = {{u, v}, {u, v}, {u, v}, {u, v}};
    ForEachBoxFace([&](const float n[3], const float a[3], const float b[3]) {
        Vec corners[4];
        for (int k = 0; k < 4; ++k) {
            const float p = kBoxCorners[k][0], q = kBoxCorners[k][1];
            corners[k] = {centre.x + half.x * (n[0] + a[0] * p + b[0] * q),
                          centre.y + half.y * (n[1] + a[1] * p + b[1] * q),
                          centre.z + half.z * (n[2] + a[2] * p + b[2] * q)};
        }
        mesh.FlatQuad(corners, {n[0], n[1], n[2]}, uv);
    });
}

// A deck on two piers, the deck's planks along x.
ModelWriter::Bytes Bridge() {
    Mesh mesh;
    AddBox(mesh, {-1.0f, 0.1f, -0.45f}, {1.0f, 0.4f, 0.45f}, true);
    AddPlainBox(mesh, {-0.8f, -1.0f, -0.3f}, {-0.5f, 0.1f, 0.3f}, 0.02f, 0.02f);
    AddPlainBox(mesh, {0.5f, -1.0f, -0.3f}, {0.8f, 0.1f, 0.3f}, 0.02f, 0.02f);
    // Rails along both edges of the deck.
    AddPlainBox(mesh, {-1.0f, 0.4f, -0.45f}, {1.0f, 0.7f, -0.35f}, 0.02f, 0.02f);
    AddPlainBox(mesh, {-1.0f, 0.4f, 0.35f}, {1.0f, 0.7f, 0.45f}, 0.02f, 0.02f);
    return mesh.File();
}

// A pole with the lamp head on top; the pole takes the head's dark corner.
ModelWriter::Bytes StopLight() {
    Mesh mesh;
    AddPlainBox(mesh, {-0.08f, -1.0f, -0.08f}, {0.08f, 0.1f, 0.08f}, 0.02f, 0.02f);
    AddBox(mesh, {-0.3f, 0.1f, -0.25f}, {0.3f, 1.0f, 0.25f}, true);
    return mesh.File();
}

Pixels Comet(uint32_t size) {
    Pixels pixels(size_t(size) * size * 4);
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            const float f = Fractal(float(x) / size, float(y) / size, 4, 21);
            Put(pixels, size, x, y,
                Mix({0.45f, 0.55f, 0.70f, 1}, {0.92f, 0.97f, 1.0f, 1}, (f - 0.25f) * 2.0f));
        }
    return pixels;
}

// Planks across, each a little lighter or darker, with dark gaps; the top
// left corner is the steel of the piers and rails.
Pixels Bridge(uint32_t size) {
    Pixels pixels(size_t(size) * size * 4);
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            const int plank = int(x) / 8;
            const float grain = 0.8f + 0.2f * Noise(x / 16.0f, y / 2.0f, 4, 3 + plank);
            const float shade = 0.85f + 0.3f * Hash(plank, 0, 9);
            Colour c = {0.55f * grain * shade, 0.36f * grain * shade, 0.20f * grain * shade, 1};
            if (x % 8 == 0) c = {0.18f, 0.12f, 0.08f, 1};
            if (x < 4 && y < 4) c = {0.35f, 0.37f, 0.40f, 1};
            Put(pixels, size, x, y, c);
        }
    return pixels;
}

// The lamp head: dark housing, a red lamp above and a green one below, the
// lamp of the state lit and the other dim.
Pixels Lamps(bool red) {
    const uint32_t size = 64;
    Pixels pixels(size_t(size) * size * 4);
    const Colour housing = {0.12f, 0.12f, 0.13f, 1};
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            Colour c = housing;
            const float dx = float(x) - 31.5f;
            for (int lamp = 0; lamp < 2; ++lamp) {
                // Rows run bottom up on the head's faces: the red lamp's row is the
                // lower one of the picture.
                const float dy = float(y) - (lamp == 0 ? 46.0f : 18.0f);
                const float d = std::sqrt(dx * dx + dy * dy);
                if (d > 11.0f) continue;
                const bool isRed = lamp == 0;
                const bool lit = isRed == red;
                const Colour on =
                    isRed ? Colour{1.0f, 0.15f, 0.1f, 1} : Colour{0.2f, 1.0f, 0.3f, 1};
                const Colour off =
                    isRed ? Colour{0.25f, 0.06f, 0.05f, 1} : Colour{0.05f, 0.22f, 0.08f, 1};
                c = lit ? Mix(on, {1, 1, 0.9f, 1}, 0.4f * (1 - d / 11.0f)) : off;
            }
            Put(pixels, size, x, y, c);
        }
    return pixels;
}

}  // namespace

int main(int argc, char** argv) {
    const AssetFolder folder("wayside_assets", argc, argv, {"Textures", "Models"});
    if (!folder.IsOpen()) return 2;
    bool ok = folder.Write("Models/Comet.bin", Comet());
    ok = folder.Write("Models/Bridge.bin", Bridge()) && ok;
    ok = folder.Write("Models/StopLight.bin", StopLight()) && ok;
    ok = folder.WriteTexture("Textures/comet.dds", 64, 64, Comet(64)) && ok;
    ok = folder.WriteTexture("Textures/bridge.dds", 64, 64, Bridge(64)) && ok;
    ok = folder.WriteTexture("Textures/stopLightGreen.dds", 64, 64, Lamps(false)) && ok;
    ok = folder.WriteTexture("Textures/stopLightRed.dds", 64, 64, Lamps(true)) && ok;
    return ok ? 0 : 1;
}
