#pragma once

namespace Vantorin {

class RenderDevice;

// Base of everything that holds objects of the graphics driver. The device
// keeps a register of its live resources: when the device goes first, it
// frees their driver objects and detaches them, so a resource destroyed
// afterwards touches no driver at all.
class GpuResource {
public:
    explicit GpuResource(RenderDevice* device);
    virtual ~GpuResource();

    GpuResource(const GpuResource&) = delete;
    GpuResource& operator=(const GpuResource&) = delete;

    // The device this resource belongs to; null once the device is gone.
    RenderDevice* GetDevice() const { return device_; }

protected:
    // Frees the driver objects. Must be safe to call twice: derived classes
    // call it from their destructors, the device calls it when it goes first.
    virtual void ReleaseGpu() = 0;

private:
    friend class RenderDevice;
    RenderDevice* device_;
};

}  // namespace Vantorin
