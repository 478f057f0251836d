#pragma once

#include "platform/BaseTexture.h"

namespace Vantorin {

// A flat texture; render targets are textures made with TextureUsage::RenderTarget.
class Texture : public BaseTexture {
public:
    // `levels` 0 means a full chain of mip levels.
    Texture(RenderDevice* device, uint32_t width, uint32_t height, unsigned levels,
            TextureFormat format, TextureUsage usage);

    RenderSurface* GetSurfaceLevel(unsigned level);
    // Replaces one level: width x height pixels of the level, rows from the top.
    bool SetLevelData(unsigned level, const void* pixels);
};

}  // namespace Vantorin
