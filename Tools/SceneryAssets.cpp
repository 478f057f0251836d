// Writes the model and texture of the background scenery that drifts past
// the camera. Run by the build: scenery_assets <assets folder>, which gets
// Models/Asteroid.bin and Textures/asteroid.dds.
//
// The asteroid is a lumpy rock around the origin, at most 1 from it, cut in
// flat facets so the light picks out its shape; u runs around y, v from
// pole to pole.

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "AssetFolder.h"
#include "DdsWriter.h"
#include "ModelWriter.h"
#include "Procedural.h"

namespace {

using namespace Procedural;
using ModelWriter::StaticVertex;

// The rock's radius in a direction: a unit sphere pushed out and dented by
// broad lumps at fixed directions, pitted by a few narrow craters, and
// squashed a little along y.
float Radius(const Vec& direction) {
    float radius = 1.0f;
    for (int k = 0; k < 16; ++k) {
        const Vec centre =
            Unit({Hash(k, 1, 141) - 0.5f, Hash(k, 2, 141) - 0.5f, Hash(k, 3, 141) - 0.5f});
        const float amplitude = (Hash(k, 4, 141) - 0.45f) * 0.7f;
        const float reach = std::fmax(0.0f, Dot(direction, centre));
        radius += amplitude * reach * reach;
    }
    for (int k = 0; k < 7; ++k) {
        const Vec centre =
            Unit({Hash(k, 1, 143) - 0.5f, Hash(k, 2, 143) - 0.5f, Hash(k, 3, 143) - 0.5f});
        const float reach = std::fmax(0.0f, Dot(direction, centre));
        radius -= 0.14f * std::pow(reach, 40.0f);
    }
    return radius * (1.0f - 0.2f * direction.y * direction.y);
}

ModelWriter::Bytes Asteroid(int rings, int segments) {
    // The corners of a coarse sphere, each moved out to the rock's surface.
    std::vector<Vec> points;
    std::vector<std::pair<float, float>> uvs;
    for (int r = 0; r <= rings; ++r) {
        const float polar = kPi * float(r) / float(rings);
        for (int s = 0; s <= segments; ++s) {
            const float azimuth = 2.0f * kPi * float(s) / float(segments);
            const Vec direction = {std::sin(polar) * std::cos(azimuth), std::cos(polar),
                                   std::sin(polar) * std::sin(azimuth)};
            const float radius = Radius(direction);
            points.push_back({direction.x * radius, direction.y * radius, direction.z * radius});
            uvs.emplace_back(float(s) / float(segments), float(r) / float(rings));
        }
    }
    // Scaled so that the farthest point lies at 1: the model's size is the
    // rock's greatest radius.
    float farthest = 0.0f;
    for (const Vec& p : points) farthest = std::fmax(farthest, std::sqrt(Dot(p, p)));
    for (Vec& p : points) p = {p.x / farthest, p.y / farthest, p.z / farthest};
    // Every facet has corners of its own, sharing its normal.
    std::vector<StaticVertex> vertices;
    std::vector<uint32_t> indices;
    auto facet = [&](uint32_t a, uint32_t b, uint32_t c) {
        Vec n = Cross(Sub(points[b], points[a]), Sub(points[c], points[a]));
        if (Dot(n, n) < 1e-12f) return;  // the poles' degenerate slivers
        n = Unit(n);
        // Outwards, with the corners wound as the renderer's other models are
        // seen from outside.
        const Vec middle = {(points[a].x + points[b].x + points[c].x) / 3,
                            (points[a].y + points[b].y + points[c].y) / 3,
                            (points[a].z + points[b].z + points[c].z) / 3};
        if (Dot(n, middle) < 0) {
            std::swap(b, c);
            n = {-n.x, -n.y, -n.z};
        }
        for (uint32_t i : {a, b, c}) {
            const Vec& p = points[i];
            indices.push_back(uint32_t(vertices.size()));
            vertices.push_back({{p.x, p.y, p.z}, {n.x, n.y, n.z}, {uvs[i].first, uvs[i].second}});
        }
    };
    const uint32_t row = uint32_t(segments + 1);
    for (uint32_t r = 0; r < uint32_t(rings); ++r)
        for (uint32_t s = 0; s < uint32_t(segments); ++s) {
            const uint32_t a = r * row + s, b = a + 1, c = a + row, d = c + 1;
            facet(a, b, c);
            facet(b, d, c);
        }
    return ModelWriter::File(
        {ModelWriter::Chunk(ModelWriter::kMeshTag, ModelWriter::MeshData(indices, vertices))});
}

// Grey-brown stone with darker craters and a few pale flecks. Kept away from
// pure red, which the geometry pass would make glow.
Pixels Rock(uint32_t width, uint32_t height) {
    Pixels pixels(size_t(width) * height * 4);
    struct Crater {
        float u, v, radius;
    };
    std::vector<Crater> craters;
    for (int k = 0; k < 14; ++k)
        craters.push_back(
            {Hash(k, 1, 151), 0.15f + 0.7f * Hash(k, 2, 151), 0.03f + 0.06f * Hash(k, 3, 151)});
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const float u = (float(x) + 0.5f) / float(width), v = (float(y) + 0.5f) / float(height);
            const float grain = Fractal(u, v, 5, 153);
            Colour c = Mix({0.26f, 0.24f, 0.23f, 1}, {0.58f, 0.53f, 0.48f, 1}, grain * 1.5f - 0.1f);
            for (const Crater& crater : craters) {
                // Around u the texture wraps.
                float du = std::fabs(u - crater.u);
                du = std::fmin(du, 1.0f - du) * 2.0f;
                const float dv = v - crater.v;
                const float d = std::sqrt(du * du + dv * dv) / crater.radius;
                if (d < 1.0f)
                    c = Mix(c, {0.17f, 0.16f, 0.16f, 1}, 0.7f * (1.0f - d * d));
                else if (d < 1.25f)
                    c = Mix(c, {0.66f, 0.62f, 0.57f, 1}, (1.25f - d) * 2.0f);
            }
            if (Hash(int(x), int(y), 157) > 0.985f) c = Mix(c, {0.85f, 0.84f, 0.80f, 1}, 0.6f);
            Put(pixels, width, x, y, c);
        }
    return pixels;
}

}  // namespace

int main(int argc, char** argv) {
    const AssetFolder folder("scenery_assets", argc, argv, {"Textures", "Models"});
    if (!folder.IsOpen()) return 2;
    bool ok = folder.Write("Models/Asteroid.bin", Asteroid(12, 18));
    const uint32_t width = 128, height = 64;
    ok = folder.WriteTexture("Textures/asteroid.dds", width, height, Rock(width, height)) && ok;
    return ok ? 0 : 1;
}
