/*
 * Supplies the flat texture kind and the GL_TEXTURE_2D target to the inherited BaseTexture code,
 * which handles the surfaces and uploads for the level asked for.
 */
#include "platform/Texture.h"

#include <epoxy/gl.h>

namespace Vantorin {

Texture::Texture(RenderDevice* device, uint32_t width, uint32_t height, unsigned levels,
                 TextureFormat format, TextureUsage usage)
    : BaseTexture(device, TextureKind::Flat, width, height, levels, format, usage) {}

RenderSurface* Texture::GetSurfaceLevel(unsigned level) {
    return Surface(level, GL_TEXTURE_2D, level);
}

bool Texture::SetLevelData(unsigned level, const void* pixels) {
    return Upload(GL_TEXTURE_2D, level, pixels);
}

}  // namespace Vantorin
