#pragma once

// Writer of the engine's binary model files (.bin), for the asset generator
// and the tests that need model files. Everything is written little-endian,
// whatever the machine, as the loader reads it.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace ModelWriter {

using Bytes = std::vector<uint8_t>;

// The tags read as ASCII in file order: "2mpd", "hsem", "leks", "mina".
constexpr uint32_t kFileTag = 0x64706D32;
constexpr uint32_t kMeshTag = 0x6D657368;
constexpr uint32_t kSkeletonTag = 0x736B656C;
constexpr uint32_t kAnimationTag = 0x616E696D;

// Vertex format 0: 32 bytes.
struct StaticVertex {
    float position[3];
    float normal[3];
    float uv[2];
};

// Vertex format 1: 52 bytes, with four bone weights and four bone indices.
struct SkinnedVertex {
    float position[3];
    float normal[3];
    float uv[2];
    float weights[4];
    uint8_t bones[4];
};

struct Bone {
    std::string name;
    int32_t parent;
    float bindPosition[3];
    float bindRotation[4];  // x, y, z, w
    float offsetPosition[3];
    float offsetRotation[4];
};

struct Key {
    float time;
    float position[3];
    float rotation[4];  // x, y, z, w
};

struct Animation {
    float length;
    std::vector<std::vector<Key>> tracks;  // track i moves bone i
};

inline void PutU32(Bytes& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

inline void PutFloat(Bytes& out, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    PutU32(out, bits);
}

inline void PutFloats(Bytes& out, const float* values, int count) {
    for (int i = 0; i < count; ++i) PutFloat(out, values[i]);
}

inline void PutVertex(Bytes& out, const StaticVertex& v) {
    PutFloats(out, v.position, 3);
    PutFloats(out, v.normal, 3);
    PutFloats(out, v.uv, 2);
}

inline void PutVertex(Bytes& out, const SkinnedVertex& v) {
    PutFloats(out, v.position, 3);
    PutFloats(out, v.normal, 3);
    PutFloats(out, v.uv, 2);
    PutFloats(out, v.weights, 4);
    out.insert(out.end(), v.bones, v.bones + 4);
}

// A chunk: tag, size of the data, the data.
inline Bytes Chunk(uint32_t tag, const Bytes& data) {
    Bytes out;
    PutU32(out, tag);
    PutU32(out, uint32_t(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// The data of a mesh chunk; the vertex format follows from the vertex type.
template <class Vertex>
Bytes MeshData(const std::vector<uint32_t>& indices, const std::vector<Vertex>& vertices) {
    Bytes out;
    PutU32(out, sizeof(Vertex) == sizeof(StaticVertex) ? 0 : 1);
    PutU32(out, uint32_t(indices.size()));
    for (uint32_t index : indices) PutU32(out, index);
    PutU32(out, uint32_t(vertices.size()));
    for (const Vertex& vertex : vertices) PutVertex(out, vertex);
    return out;
}

inline Bytes SkeletonData(const std::vector<Bone>& bones) {
    Bytes out;
    PutU32(out, uint32_t(bones.size()));
    for (const Bone& bone : bones) {
        out.push_back(uint8_t(bone.name.size()));
        out.insert(out.end(), bone.name.begin(), bone.name.end());
        PutU32(out, uint32_t(bone.parent));
        PutFloats(out, bone.bindPosition, 3);
        PutFloats(out, bone.bindRotation, 4);
        PutFloats(out, bone.offsetPosition, 3);
        PutFloats(out, bone.offsetRotation, 4);
    }
    return out;
}

inline Bytes AnimationData(const Animation& animation) {
    Bytes out;
    PutFloat(out, animation.length);
    PutU32(out, uint32_t(animation.tracks.size()));
    for (const std::vector<Key>& track : animation.tracks) {
        PutU32(out, uint32_t(track.size()));
        for (const Key& key : track) {
            PutFloat(out, key.time);
            PutFloats(out, key.position, 3);
            PutFloats(out, key.rotation, 4);
        }
    }
    return out;
}

// The file header, the chunks and the end chunk (eight zero bytes).
inline Bytes File(const std::vector<Bytes>& chunks) {
    Bytes out;
    PutU32(out, kFileTag);
    PutU32(out, 0);
    for (const Bytes& chunk : chunks) out.insert(out.end(), chunk.begin(), chunk.end());
    Bytes end(8, 0);
    out.insert(out.end(), end.begin(), end.end());
    uint32_t size = uint32_t(out.size());
    for (int i = 0; i < 4; ++i) out[4 + i] = uint8_t(size >> (8 * i));
    return out;
}

inline bool Save(const std::string& path, const Bytes& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

}  // namespace ModelWriter
