#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "rendering/Asset.h"
#include "rendering/Bounds.h"

namespace Vantorin {

class IndexBuffer;
class ModelStream;
class RenderDevice;
class VertexBuffer;
class VertexLayout;

// One indexed triangle list of a model file. The vertex and index data stay
// in memory after the upload (deformable models copy the vertices).
class Mesh : public Asset {
public:
    // Vertex formats: 0 static (position, normal, texture coordinates; 32
    // bytes), 1 skinned (the same, then four weights and four bone index
    // bytes; 52 bytes).
    static constexpr uint32_t kStaticFormat = 0;
    static constexpr uint32_t kSkinnedFormat = 1;
    static constexpr uint32_t kFormatCount = 2;
    static uint32_t Stride(uint32_t format);
    static const VertexLayout& Layout(uint32_t format);
    // Where the four bone index bytes of a skinned vertex are.
    static constexpr uint32_t kBoneIndexOffset = 48;

    Mesh();
    ~Mesh() override;

    // Reads the data of a mesh chunk (after its header) and computes the
    // bounding box. False, with the reason in the stream, for an unknown
    // format, counts the file cannot hold, an index past the vertices or a
    // number that is not finite.
    bool Load(ModelStream& stream);
    // Uploads the vertices and indices into buffers of the device.
    void CreateBuffers(RenderDevice& device);
    // Draws the triangle list with the index buffer, counting one draw call;
    // the caller has set the layout, stream 0 and the effect pass.
    void Draw(RenderDevice& device, uint32_t& drawCalls) const;

    std::vector<uint8_t> vertexData_;
    std::vector<uint32_t> indexData_;
    uint32_t stride_ = 0;
    uint32_t vertexCount_ = 0;
    uint32_t triangleCount_ = 0;
    uint32_t indexCount_ = 0;
    uint32_t format_ = 0;
    std::unique_ptr<VertexBuffer> vertexBuffer_;
    std::unique_ptr<IndexBuffer> indexBuffer_;
    const VertexLayout* declaration_ = nullptr;
    // In model space.
    Bounds bounds_ = Bounds::Empty();
};

}  // namespace Vantorin
