#include "platform/FrameCapture.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/BaseTexture.h"
#include "platform/RenderDevice.h"

namespace Vantorin {

namespace {

struct PngFile {
    std::FILE* file;
    bool written;
};

void WritePngBytes(void* context, void* data, int size) {
    PngFile* png = static_cast<PngFile*>(context);
    if (png->written && std::fwrite(data, 1, size_t(size), png->file) != size_t(size))
        png->written = false;
}

}  // namespace

bool FrameCapture::SavePng(RenderDevice& device, RenderSurface* surface, const std::string& path,
                           bool opaque) {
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
    if (opaque)
        for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    // Written through our own file, since the library's writer does not
    // check its writes: a full disk would give a broken picture and success.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    PngFile png{file, true};
    // Rows are read from the top, as PNG stores them.
    const bool encoded = stbi_write_png_to_func(&WritePngBytes, &png, width, height, 4,
                                                pixels.data(), width * 4) != 0;
    const bool closed = std::fclose(file) == 0;
    return encoded && png.written && closed;
}

bool FrameCapture::SaveBackBuffer(RenderDevice& device, const std::string& path) {
    return SavePng(device, device.GetBackBuffer(), path, true);
}

}  // namespace Vantorin
