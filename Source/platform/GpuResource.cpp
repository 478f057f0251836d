/*
 * Registers each resource with its device on construction and unregisters it on destruction,
 * unless the device is null.
 */
#include "platform/GpuResource.h"

#include "platform/RenderDevice.h"

namespace Vantorin {

GpuResource::GpuResource(RenderDevice* device) : device_(device) {
    if (device_ != nullptr) device_->RegisterResource(this);
}

GpuResource::~GpuResource() {
    if (device_ != nullptr) device_->UnregisterResource(this);
}

}  // namespace Vantorin
