#pragma once

// Helpers the asset generators share: colours written into RGBA8 pixel
// buffers, a repeatable value noise that tiles, the unit sphere and the
// faces of a box.
// Everything is computed from fixed seeds, so every run writes the same bytes.

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "DdsWriter.h"
#include "ModelWriter.h"

namespace Procedural {

using DdsWriter::Pixels;

constexpr float kPi = 3.14159265358979f;

struct Colour {
    float r, g, b, a;
};

inline Colour Mix(const Colour& a, const Colour& b, float t) {
    t = std::fmin(std::fmax(t, 0.0f), 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

inline void Put(Pixels& pixels, uint32_t width, uint32_t x, uint32_t y, const Colour& c) {
    uint8_t* p = &pixels[(size_t(y) * width + x) * 4];
    const float channels[4] = {c.r, c.g, c.b, c.a};
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(std::lround(std::fmin(std::fmax(channels[i], 0.0f), 1.0f) * 255.0f));
}

// A repeatable hash of a lattice point, in 0..1.
inline float Hash(int x, int y, int seed) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return float((h ^ (h >> 16)) & 0xFFFFFF) / float(0xFFFFFF);
}

// Smooth value noise that wraps every `period` cells, so textures tile.
inline float Noise(float x, float y, int period, int seed) {
    int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    float fx = x - float(x0), fy = y - float(y0);
    auto at = [&](int i, int j) {
        return Hash(((i % period) + period) % period, ((j % period) + period) % period, seed);
    };
    float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return top + (bottom - top) * sy;
}

// Octaves of Noise over u, v in 0..1, tiling at 1.
inline float Fractal(float u, float v, int octaves, int seed) {
    float sum = 0, amplitude = 0.5f;
    int period = 4;
    for (int o = 0; o < octaves; ++o) {
        sum += amplitude * Noise(u * float(period), v * float(period), period, seed + o);
        amplitude *= 0.5f;
        period *= 2;
    }
    return sum;
}

// A sphere of radius 1 around the origin, its poles on y, u around and v
// from pole to pole.
inline ModelWriter::Bytes Sphere(int rings, int segments) {
    std::vector<ModelWriter::StaticVertex> vertices;
    std::vector<uint32_t> indices;
    for (int r = 0; r <= rings; ++r) {
        float polar = kPi * float(r) / float(rings);
        for (int s = 0; s <= segments; ++s) {
            float azimuth = 2.0f * kPi * float(s) / float(segments);
            float x = std::sin(polar) * std::cos(azimuth), y = std::cos(polar),
                  z = std::sin(polar) * std::sin(azimuth);
            vertices.push_back({{x, y, z}, {x, y, z}, {float(s) / segments, float(r) / rings}});
        }
    }
    const uint32_t row = uint32_t(segments + 1);
    for (uint32_t r = 0; r < uint32_t(rings); ++r)
        for (uint32_t s = 0; s < uint32_t(segments); ++s) {
            uint32_t a = r * row + s, b = a + 1, c = a + row, d = c + 1;
            indices.insert(indices.end(), {a, b, c, b, d, c});
        }
    return ModelWriter::File(
        {ModelWriter::Chunk(ModelWriter::kMeshTag, ModelWriter::MeshData(indices, vertices))});
}

// A point or direction of the generated models, with the few operations
// their builders need.
struct Vec {
    float x, y, z;
};

inline Vec Sub(const Vec& a, const Vec& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec Cross(const Vec& a, const Vec& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Dot(const Vec& a, const Vec& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec Unit(const Vec& a) {
    const float length = std::sqrt(Dot(a, a));
    return {a.x / length, a.y / length, a.z / length};
}

// The corners of a box face, as (a, b) in n + u·a + v·b (see ForEachBoxFace).
constexpr float kBoxCorners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};

// The six faces of the box from -1 to 1, one call of face(n, u, v) each: the
// outward normal n and two directions u and v along the face, swapped until
// v x u is the normal (left-handed cross product), so the face's corners in
// the order of kBoxCorners run clockwise seen from outside and make the
// triangles (0, 1, 2) and (0, 2, 3).
template <class Face>
void ForEachBoxFace(Face face) {
    const float axes[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const auto& n : axes) {
        float u[3] = {n[1] != 0 ? 1.0f : 0.0f, n[1] != 0 ? 0.0f : 1.0f, 0.0f};
        float v[3] = {n[1] * u[2] - n[2] * u[1], n[2] * u[0] - n[0] * u[2],
                      n[0] * u[1] - n[1] * u[0]};
        const float c[3] = {v[1] * u[2] - v[2] * u[1], v[2] * u[0] - v[0] * u[2],
                            v[0] * u[1] - v[1] * u[0]};
        if (c[0] * n[0] + c[1] * n[1] + c[2] * n[2] < 0)
            for (int k = 0; k < 3; ++k) std::swap(u[k], v[k]);
        face(n, u, v);
    }
}

// Across its height: bright in the middle, fading to nothing at the edges;
// along its width a ripple. `colour` tints it.
inline Pixels Beam(uint32_t width, uint32_t height, const Colour& colour, float ripples) {
    Pixels pixels(size_t(width) * height * 4);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const float across = 2 * (float(y) + 0.5f) / float(height) - 1;
            const float along = (float(x) + 0.5f) / float(width);
            const float core = std::exp(-across * across * 6.0f);
            const float ripple = 0.75f + 0.25f * std::sin(along * 2 * kPi * ripples);
            Colour c = Mix(colour, {1, 1, 1, 1}, core * 0.6f);
            c.a = core * ripple;
            Put(pixels, width, x, y, c);
        }
    return pixels;
}

}  // namespace Procedural
