#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/GpuResource.h"
#include "platform/RenderTypes.h"

namespace Vantorin {

class BaseTexture;

// One mip level of a texture (of one face, for a cube): what a render target
// is bound to, filled with a colour or read back.
class RenderSurface {
public:
    uint32_t GetWidth() const { return width_; }
    uint32_t GetHeight() const { return height_; }
    TextureFormat GetFormat() const;
    BaseTexture* GetTexture() const { return texture_; }

private:
    friend class BaseTexture;
    friend class RenderDevice;
    RenderSurface(BaseTexture* texture, unsigned target, unsigned level, uint32_t width,
                  uint32_t height)
        : texture_(texture), target_(target), level_(level), width_(width), height_(height) {}

    BaseTexture* texture_;
    unsigned target_;  // the driver's target of this face
    unsigned level_;
    uint32_t width_;
    uint32_t height_;
};

enum class TextureKind { Flat, Cube };

// What flat and cube textures share. Pixel data goes in row by row from the
// top row, as image files store it; texture coordinate v = 0 is that top row.
class BaseTexture : public GpuResource {
public:
    ~BaseTexture() override;

    TextureKind GetKind() const { return kind_; }
    TextureFormat GetFormat() const { return format_; }
    TextureUsage GetUsage() const { return usage_; }
    uint32_t GetWidth() const { return width_; }
    uint32_t GetHeight() const { return height_; }
    unsigned GetLevelCount() const { return levels_; }
    unsigned GetName() const { return name_; }

    static uint32_t LevelSize(uint32_t size, unsigned level) {
        uint32_t value = size >> level;
        return value == 0 ? 1 : value;
    }
    // Levels of a full chain down to 1 x 1.
    static unsigned FullChainLength(uint32_t width, uint32_t height);

    // Computes the lower levels from level 0.
    void GenerateMipLevels();

protected:
    BaseTexture(RenderDevice* device, TextureKind kind, uint32_t width, uint32_t height,
                unsigned levels, TextureFormat format, TextureUsage usage);
    void ReleaseGpu() override;
    bool Upload(unsigned target, unsigned level, const void* pixels);
    RenderSurface* Surface(unsigned slot, unsigned target, unsigned level);

private:
    TextureKind kind_;
    TextureFormat format_;
    TextureUsage usage_;
    uint32_t width_;
    uint32_t height_;
    unsigned levels_;
    unsigned name_ = 0;
    std::vector<std::unique_ptr<RenderSurface>> surfaces_;
};

}  // namespace Vantorin
