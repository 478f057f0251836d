#pragma once

#include <cstdint>
#include <vector>

#include "platform/GpuResource.h"
#include "platform/RenderTypes.h"

namespace Vantorin {

// Memory of the graphics driver for vertices or indices. A copy of the
// contents stays in main memory, so a buffer can be locked to read what was
// written (a mesh copied into a model's own buffer does that); unlocking
// uploads the locked range.
class GpuBuffer : public GpuResource {
public:
    ~GpuBuffer() override;

    uint32_t GetSize() const { return static_cast<uint32_t>(contents_.size()); }

    // The bytes from `offset` for `size` bytes (0: to the end). LockDiscard
    // tells the driver the old contents are no longer needed, which spares a
    // wait on draws still reading them. Returns null for a range outside the
    // buffer or a buffer already locked.
    void* Lock(uint32_t offset, uint32_t size, uint32_t flags);
    void Unlock();

    const uint8_t* GetContents() const { return contents_.data(); }
    unsigned GetName() const { return name_; }

protected:
    GpuBuffer(RenderDevice* device, uint32_t size, bool dynamic);
    void ReleaseGpu() override;

private:
    std::vector<uint8_t> contents_;
    unsigned name_ = 0;
    bool dynamic_ = false;
    bool locked_ = false;
    bool discard_ = false;
    uint32_t lockOffset_ = 0;
    uint32_t lockSize_ = 0;
};

class VertexBuffer : public GpuBuffer {
public:
    VertexBuffer(RenderDevice* device, uint32_t size, bool dynamic)
        : GpuBuffer(device, size, dynamic) {}
};

class IndexBuffer : public GpuBuffer {
public:
    IndexBuffer(RenderDevice* device, uint32_t size, IndexFormat format, bool dynamic)
        : GpuBuffer(device, size, dynamic), format_(format) {}
    IndexFormat GetFormat() const { return format_; }
    uint32_t GetIndexSize() const { return format_ == IndexFormat::Index16 ? 2 : 4; }

private:
    IndexFormat format_;
};

}  // namespace Vantorin
