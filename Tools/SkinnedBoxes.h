#pragma once

// Skinned models made of boxes (the fighters, the player): each box lies
// wholly on one bone and takes its colours from one quarter of a texture
// that is divided into four.

#include <cmath>
#include <cstdint>
#include <vector>

#include "ModelWriter.h"
#include "Procedural.h"

namespace Procedural {

struct SkinnedBox {
    float centre[3];
    float half[3];
    uint8_t bone;
    // The texture quarter: its lower corner in u and v.
    float u0, v0;
};

// One box's six faces, each corner fully on the box's bone.
inline void AddSkinnedBox(const SkinnedBox& box, std::vector<ModelWriter::SkinnedVertex>& vertices,
                          std::vector<uint32_t>& indices) {
    ForEachBoxFace([&](const float* n, const float* u, const float* v) {
        const uint32_t first = uint32_t(vertices.size());
        for (const auto& corner : kBoxCorners) {
            ModelWriter::SkinnedVertex vertex = {};
            for (int k = 0; k < 3; ++k) {
                const float unit = n[k] + u[k] * corner[0] + v[k] * corner[1];
                vertex.position[k] = box.centre[k] + unit * box.half[k];
                vertex.normal[k] = n[k];
            }
            // A small margin keeps the quarter's neighbours out of its filtering.
            vertex.uv[0] = box.u0 + 0.03f + 0.44f * (corner[0] + 1) / 2;
            vertex.uv[1] = box.v0 + 0.03f + 0.44f * (corner[1] + 1) / 2;
            vertex.weights[0] = 1.0f;
            vertex.bones[0] = box.bone;
            vertices.push_back(vertex);
        }
        indices.insert(indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
    });
}

// A pixel's place within its quarter of a square texture, 0 to 1 each way.
inline void QuarterPosition(uint32_t x, uint32_t y, uint32_t size, float& qx, float& qy) {
    qx = std::fmod(2.0f * (float(x) + 0.5f) / float(size), 1.0f);
    qy = std::fmod(2.0f * (float(y) + 0.5f) / float(size), 1.0f);
}

}  // namespace Procedural
