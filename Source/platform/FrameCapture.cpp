#include "platform/FrameCapture.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/BaseTexture.h"
#include "platform/RenderDevice.h"

namespace Vantorin {

bool FrameCapture::SavePng(RenderDevice& device, RenderSurface* surface, const std::string& path) {
    if (surface == nullptr) return false;
    int width = int(surface->GetWidth()), height = int(surface->GetHeight());
    std::vector<uint8_t> pixels;
    if (surface->GetFormat() == TextureFormat::R32Float) {
        // A float surface is shown as grey levels of its values in 0..1.
        std::vector<float> values;
        if (!device.ReadSurfaceFloats(surface, values)) return false;
        pixels.resize(values.size() * 4);
        for (size_t i = 0; i < values.size(); ++i) {
            uint8_t level = uint8_t(std::clamp(values[i], 0.0f, 1.0f) * 255.0f + 0.5f);
            pixels[i * 4] = pixels[i * 4 + 1] = pixels[i * 4 + 2] = level;
            pixels[i * 4 + 3] = 255;
        }
    } else if (!device.ReadSurface(surface, pixels)) {
        return false;
    }
    // Rows are read from the top, as PNG stores them.
    return stbi_write_png(path.c_str(), width, height, 4, pixels.data(), width * 4) != 0;
}

bool FrameCapture::SaveBackBuffer(RenderDevice& device, const std::string& path) {
    return SavePng(device, device.GetBackBuffer(), path);
}

}  // namespace Vantorin
