#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "ModelWriter.h"
#include "Procedural.h"

namespace Procedural {

// Vertices and triangles; every triangle is wound so that its corners run
// the way the sphere's and the crate's do seen from outside (the side its
// first vertex's normal points to), which the renderer keeps.
class Mesh {
public:
    uint32_t Add(const Vec& p, const Vec& n, float u, float v) {
        vertices_.push_back({{p.x, p.y, p.z}, {n.x, n.y, n.z}, {u, v}});
        return uint32_t(vertices_.size() - 1);
    }
    void Triangle(uint32_t a, uint32_t b, uint32_t c) {
        const Vec pa = At(a), pb = At(b), pc = At(c);
        const ModelWriter::StaticVertex& first = vertices_[a];
        const Vec normal = {first.normal[0], first.normal[1], first.normal[2]};
        if (Dot(Cross(Sub(pb, pa), Sub(pc, pa)), normal) < 0) std::swap(b, c);
        indices_.insert(indices_.end(), {a, b, c});
    }
    void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        Triangle(a, b, c);
        Triangle(a, c, d);
    }
    // A flat quad of four new corners sharing `n`.
    void FlatQuad(const Vec corners[4], const Vec& n, const float uv[4][2]) {
        uint32_t i[4];
        for (int k = 0; k < 4; ++k) i[k] = Add(corners[k], n, uv[k][0], uv[k][1]);
        Quad(i[0], i[1], i[2], i[3]);
    }
    ModelWriter::Bytes File() const {
        return ModelWriter::File(
            {ModelWriter::Chunk(ModelWriter::meshTag, ModelWriter::MeshData(indices_, vertices_))});
    }

private:
    Vec At(uint32_t i) const {
        const ModelWriter::StaticVertex& v = vertices_[i];
        return {v.position[0], v.position[1], v.position[2]};
    }
    std::vector<ModelWriter::StaticVertex> vertices_;
    std::vector<uint32_t> indices_;
};

}  // namespace Procedural
