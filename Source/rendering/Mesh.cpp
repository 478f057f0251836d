/*
 * Reads an indexed triangle mesh from a model stream, checks it, uploads it to the device and
 * draws it. The format number read first decides the stride, the layout and how many floats are
 * checked, so those helpers have to agree. Load fills the arrays and counts, CreateBuffers copies
 * the arrays into device buffers, and Draw uses the index buffer with the counts, so they are
 * called in that order.
 */
#include "rendering/Mesh.h"

#include <cmath>
#include <cstring>

#include "platform/GpuBuffer.h"
#include "platform/RenderDevice.h"
#include "platform/VertexLayout.h"
#include "rendering/Graphics.h"
#include "rendering/ModelStream.h"

namespace Vantorin {

namespace {

// Built on the first call and kept for the rest of the program, so declaration_ can point at it
// without owning it. The elements take 12 + 12 + 8 bytes, the 32 that Stride gives.
const VertexLayout& StaticLayout() {
    static const VertexLayout layout(
        {{0, 0, VertexElementType::Float3, VertexUsage::Position, 0},
         {0, 12, VertexElementType::Float3, VertexUsage::Normal, 0},
         {0, 24, VertexElementType::Float2, VertexUsage::TexCoord, 0}});
    return layout;
}

// The static layout's elements come first at the same offsets. Weights add 16 bytes at 32 and the
// indices 4 at 48, which makes the stride of 52.
const VertexLayout& SkinnedLayout() {
    static const VertexLayout layout(
        {{0, 0, VertexElementType::Float3, VertexUsage::Position, 0},
         {0, 12, VertexElementType::Float3, VertexUsage::Normal, 0},
         {0, 24, VertexElementType::Float2, VertexUsage::TexCoord, 0},
         {0, 32, VertexElementType::Float4, VertexUsage::BlendWeight, 0},
         {0, 48, VertexElementType::UByte4, VertexUsage::BlendIndices, 0}});
    return layout;
}

// The floats of a vertex: all of it but the bone index bytes.
uint32_t FloatsPerVertex(uint32_t format) {
    // Skinned: 3 + 3 + 2 + 4 = 12 floats, 48 bytes, ending where the bone index bytes start.
    return format == Mesh::kSkinnedFormat ? 12 : 8;
}

}  // namespace

uint32_t Mesh::Stride(uint32_t format) {
    return format == kSkinnedFormat ? 52 : 32;
}

const VertexLayout& Mesh::Layout(uint32_t format) {
    return format == kSkinnedFormat ? SkinnedLayout() : StaticLayout();
}

Mesh::Mesh() = default;
// Defined here because destroying the buffer pointers needs the full buffer types, which the
// header only declares.
Mesh::~Mesh() = default;

// Members are filled as reading goes on, so after a false return the mesh may be half loaded and
// must not be uploaded or drawn.
bool Mesh::Load(ModelStream& stream) {
    stream.SetContext("mesh");
    int32_t format = 0, indexCount = 0, vertexCount = 0;
    if (!stream.ReadI32(format)) return false;
    if (format < 0 || uint32_t(format) >= kFormatCount)
        return stream.Fail("unknown vertex format " + std::to_string(format));
    format_ = uint32_t(format);
    stride_ = Stride(format_);

    if (!stream.ReadI32(indexCount)) return false;
    // Counts are checked against what the file holds before anything is
    // allocated, so a lying count cannot ask for gigabytes.
    if (indexCount < 0 || uint64_t(indexCount) * 4 > stream.GetRemaining())
        return stream.Fail(std::to_string(indexCount) + " indices do not fit in the file");
    indexCount_ = uint32_t(indexCount);
    indexData_.resize(indexCount_);
    for (uint32_t& index : indexData_)
        if (!stream.ReadU32(index)) return false;
    // Indices left over after the last whole triangle are not drawn: 7 indices give 2 triangles.
    triangleCount_ = indexCount_ / 3;

    if (!stream.ReadI32(vertexCount)) return false;
    if (vertexCount < 0 || uint64_t(vertexCount) * stride_ > stream.GetRemaining())
        return stream.Fail(std::to_string(vertexCount) + " vertices of " + std::to_string(stride_) +
                           " bytes do not fit in the file");
    vertexCount_ = uint32_t(vertexCount);
    vertexData_.resize(size_t(vertexCount_) * stride_);
    // Taken before the read so that an error can name the byte: with start 1000 and stride 52,
    // float 3 of vertex 2 is at 1000 + 104 + 12 = 1116.
    const size_t start = stream.GetPosition();
    if (!stream.Read(vertexData_.data(), vertexData_.size())) return false;

    for (uint32_t v = 0; v < vertexCount_; ++v) {
        const uint8_t* vertex = &vertexData_[size_t(v) * stride_];
        // The bone index bytes are left out: read as a float, a valid set of them could look like
        // a NaN or an infinity.
        for (uint32_t f = 0; f < FloatsPerVertex(format_); ++f) {
            float value;
            std::memcpy(&value, vertex + f * 4, sizeof(value));
            if (!std::isfinite(value))
                return stream.Fail("the number at byte " +
                                   std::to_string(start + size_t(v) * stride_ + f * 4) +
                                   " (vertex " + std::to_string(v) + ") is not finite");
        }
    }
    // An index past the vertices would make the driver read outside the
    // vertex buffer.
    for (uint32_t i = 0; i < indexCount_; ++i)
        if (indexData_[i] >= vertexCount_)
            return stream.Fail("index " + std::to_string(i) + " names vertex " +
                               std::to_string(indexData_[i]) + " of only " +
                               std::to_string(vertexCount_));

    // Runs after the finite check, so no NaN or infinity reaches the box.
    bounds_ = Bounds::Empty();
    Graphics::ComputeBounds(bounds_, int(stride_),
                            reinterpret_cast<const float*>(vertexData_.data()), int(vertexCount_));
    return true;
}

void Mesh::CreateBuffers(RenderDevice& device) {
    vertexBuffer_ = device.CreateVertexBuffer(uint32_t(vertexData_.size()));
    if (vertexBuffer_ != nullptr && !vertexData_.empty()) {
        if (void* target = vertexBuffer_->Lock(0, 0, LockNone))
            std::memcpy(target, vertexData_.data(), vertexData_.size());
        vertexBuffer_->Unlock();
    }
    // Points at a shared static layout, which this mesh must not delete.
    declaration_ = &Layout(format_);
    indexBuffer_ = device.CreateIndexBuffer(uint32_t(indexData_.size() * 4), IndexFormat::Index32);
    if (indexBuffer_ != nullptr && !indexData_.empty()) {
        if (void* target = indexBuffer_->Lock(0, 0, LockNone))
            std::memcpy(target, indexData_.data(), indexData_.size() * 4);
        indexBuffer_->Unlock();
    }
}

void Mesh::Draw(RenderDevice& device, uint32_t& drawCalls) const {
    device.SetIndices(indexBuffer_.get());
    ++drawCalls;
    device.DrawIndexedPrimitive(PrimitiveKind::TriangleList, 0, 0, vertexCount_, 0, triangleCount_);
}

}  // namespace Vantorin
