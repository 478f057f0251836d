#pragma once

// Turned shapes for the generated models: a profile of rings swept round an
// axis, mapped with u along the axis and v around it, and the texture painted
// in those same coordinates.

#include <cmath>
#include <cstdint>
#include <vector>

#include "MeshBuilder.h"
#include "Procedural.h"

namespace Procedural {

// A point of a turned profile: how far along the axis, and the radius there.
struct Ring {
    float along, radius;
};

// The axis is x (axis 0) or y (axis 1); the other two coordinates go round.
inline Vec OnAxis(int axis, float along, float a, float b) {
    return axis == 0 ? Vec{along, a, b} : Vec{b, along, a};
}

// Sweeps the profile round the axis in `segments` steps, with caps at both
// ends when their radius is above 0.
inline void Turn(Mesh& mesh, const std::vector<Ring>& profile, int axis, int segments) {
    const float length = profile.back().along - profile.front().along;
    std::vector<uint32_t> previous;
    for (size_t r = 0; r < profile.size(); ++r) {
        // The profile's slope tilts the normals of a cone.
        const size_t lo = r == 0 ? 0 : r - 1, hi = r + 1 < profile.size() ? r + 1 : r;
        const float slope = (profile[lo].radius - profile[hi].radius) /
                            std::fmax(profile[hi].along - profile[lo].along, 1e-4f);
        std::vector<uint32_t> ring;
        for (int s = 0; s <= segments; ++s) {
            const float angle = 2 * kPi * float(s) / float(segments);
            const float c = std::cos(angle), d = std::sin(angle);
            const Vec p =
                OnAxis(axis, profile[r].along, c * profile[r].radius, d * profile[r].radius);
            const Vec n = Unit(OnAxis(axis, slope, c, d));
            ring.push_back(mesh.Add(p, n, (profile[r].along - profile.front().along) / length,
                                    float(s) / float(segments)));
        }
        if (!previous.empty())
            for (int s = 0; s < segments; ++s)
                mesh.Quad(previous[s], previous[s + 1], ring[s + 1], ring[s]);
        previous = ring;
    }
    for (const Ring* end : {&profile.front(), &profile.back()}) {
        if (end->radius <= 0) continue;
        const float outward = end == &profile.front() ? -1.0f : 1.0f;
        const Vec n = OnAxis(axis, outward, 0, 0);
        const float u = end == &profile.front() ? 0.0f : 1.0f;
        const uint32_t centre = mesh.Add(OnAxis(axis, end->along, 0, 0), n, u, 0.5f);
        for (int s = 0; s < segments; ++s) {
            const float a0 = 2 * kPi * float(s) / float(segments);
            const float a1 = 2 * kPi * float(s + 1) / float(segments);
            const uint32_t p = mesh.Add(
                OnAxis(axis, end->along, std::cos(a0) * end->radius, std::sin(a0) * end->radius), n,
                u, float(s) / float(segments));
            const uint32_t q = mesh.Add(
                OnAxis(axis, end->along, std::cos(a1) * end->radius, std::sin(a1) * end->radius), n,
                u, float(s + 1) / float(segments));
            mesh.Triangle(centre, p, q);
        }
    }
}

// u runs along the axis, v around it.
inline Pixels Turned(uint32_t size, Colour (*paint)(float u, float v)) {
    Pixels pixels(size_t(size) * size * 4);
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x)
            Put(pixels, size, x, y,
                paint((float(x) + 0.5f) / float(size), (float(y) + 0.5f) / float(size)));
    return pixels;
}

}  // namespace Procedural
