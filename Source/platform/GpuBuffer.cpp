/*
 * Holds each buffer twice, as bytes in contents_ and as a GL buffer object, and carries writes
 * from the first to the second. Lock hands out a pointer into contents_ and notes the range;
 * Unlock uploads that range. Without a device name_ stays 0 and the buffer works in main memory
 * alone.
 */
#include "platform/GpuBuffer.h"

#include <epoxy/gl.h>

#include "core/Assert.h"
#include "platform/DeviceRecording.h"
#include "platform/RenderDevice.h"

namespace Vantorin {

GpuBuffer::GpuBuffer(RenderDevice* device, uint32_t size, bool dynamic)
    : GpuResource(device), contents_(size, 0), dynamic_(dynamic) {
    if (device == nullptr) return;
    glGenBuffers(1, &name_);
    // The copy-write binding point is used so that uploads never disturb the
    // vertex or index buffers bound for drawing.
    glBindBuffer(GL_COPY_WRITE_BUFFER, name_);
    glBufferData(GL_COPY_WRITE_BUFFER, size, contents_.data(),
                 dynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW);
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
}

GpuBuffer::~GpuBuffer() {
    ReleaseGpu();
}

void GpuBuffer::ReleaseGpu() {
    // A zero name means there is no GL object, which makes the second call, from the destructor
    // after the device has released the buffer, do nothing.
    if (name_ == 0) return;
    if (GetDevice() != nullptr) GetDevice()->ForgetBuffer(this);
    glDeleteBuffers(1, &name_);
    name_ = 0;
}

void* GpuBuffer::Lock(uint32_t offset, uint32_t size, uint32_t flags) {
    VANTORIN_FAIL_RETURN_VALUE(locked_, nullptr, "Buffer is already locked.");
    uint64_t total = contents_.size();
    // In a buffer of 100 bytes, offset 40 with size 0 locks 60 bytes. Offset 120 gets size 0 here
    // and is refused by the range check below.
    if (size == 0) size = offset <= total ? static_cast<uint32_t>(total - offset) : 0;
    // The sum is made in 64 bits; in 32 bits, offset 0xFFFFFFF0 plus size 0x20 would wrap to 0x10
    // and pass.
    VANTORIN_FAIL_RETURN_VALUE(uint64_t(offset) + size > total, nullptr,
                               "Lock of %u bytes at %u is outside a buffer of %u bytes.", size,
                               offset, static_cast<uint32_t>(total));
    locked_ = true;
    discard_ = (flags & LockDiscard) != 0;
    lockOffset_ = offset;
    lockSize_ = size;
    if (RenderDevice* device = GetDevice();
        device != nullptr && device->GetRecording() != nullptr) {
        DeviceEvent event;
        event.kind = DeviceEvent::Kind::Lock;
        event.object = this;
        event.value = size;
        device->Record(event);
    }
    return contents_.data() + offset;
}

void GpuBuffer::Unlock() {
    if (!locked_) return;
    locked_ = false;
    // The lock is already cleared above, so a buffer without a GL object can be locked again.
    if (name_ == 0 || lockSize_ == 0) return;
    glBindBuffer(GL_COPY_WRITE_BUFFER, name_);
    if (discard_) {
        // A fresh store for the whole buffer: draws still queued keep the old one.
        glBufferData(GL_COPY_WRITE_BUFFER, contents_.size(), nullptr,
                     dynamic_ ? GL_STREAM_DRAW : GL_STATIC_DRAW);
        glBufferSubData(GL_COPY_WRITE_BUFFER, lockOffset_, lockSize_,
                        contents_.data() + lockOffset_);
    } else {
        glBufferSubData(GL_COPY_WRITE_BUFFER, lockOffset_, lockSize_,
                        contents_.data() + lockOffset_);
    }
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
}

}  // namespace Vantorin
