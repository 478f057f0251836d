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
    // The quads of a grid of (rows + 1) x (columns + 1) vertices, `index`
    // holding them row by row.
    void QuadGrid(const std::vector<uint32_t>& index, int rows, int columns) {
        const int row = columns + 1;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                Quad(index[r * row + c], index[r * row + c + 1], index[(r + 1) * row + c + 1],
                     index[(r + 1) * row + c]);
    }
    // A flat quad of four new corners sharing `n`.
    void FlatQuad(const Vec corners[4], const Vec& n, const float uv[4][2]) {
        uint32_t i[4];
        for (int k = 0; k < 4; ++k) i[k] = Add(corners[k], n, uv[k][0], uv[k][1]);
        Quad(i[0], i[1], i[2], i[3]);
    }
    ModelWriter::Bytes File() const {
        return ModelWriter::File({ModelWriter::Chunk(ModelWriter::kMeshTag,
                                                     ModelWriter::MeshData(indices_, vertices_))});
    }

private:
    Vec At(uint32_t i) const {
        const ModelWriter::StaticVertex& v = vertices_[i];
        return {v.position[0], v.position[1], v.position[2]};
    }
    std::vector<ModelWriter::StaticVertex> vertices_;
    std::vector<uint32_t> indices_;
};

// An axis-aligned box from `low` to `high`, each face mapped whole, u along
// x wherever the face allows. `flipV` runs each face's v the other way (the
// buildings' textures are drawn top row first).
inline void AddBox(Mesh& mesh, const Vec& low, const Vec& high, bool flipV) {
    const Vec centre = {(low.x + high.x) / 2, (low.y + high.y) / 2, (low.z + high.z) / 2};
    const Vec half = {(high.x - low.x) / 2, (high.y - low.y) / 2, (high.z - low.z) / 2};
    const Vec axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vec& n : axes) {
        const Vec u = n.x != 0 ? Vec{0, 0, 1} : Vec{1, 0, 0};
        const Vec v = Cross(n, u);
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        Vec points[4];
        float uv[4][2];
        for (int k = 0; k < 4; ++k) {
            const float a = corners[k][0], b = corners[k][1];
            points[k] = {centre.x + half.x * (n.x + u.x * a + v.x * b),
                         centre.y + half.y * (n.y + u.y * a + v.y * b),
                         centre.z + half.z * (n.z + u.z * a + v.z * b)};
            uv[k][0] = (a + 1) / 2;
            uv[k][1] = flipV ? 1 - (b + 1) / 2 : (b + 1) / 2;
        }
        mesh.FlatQuad(points, n, uv);
    }
}

}  // namespace Procedural
