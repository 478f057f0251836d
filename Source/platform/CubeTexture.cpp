#include "platform/CubeTexture.h"

#include <epoxy/gl.h>

namespace Vantorin {

CubeTexture::CubeTexture(RenderDevice* device, uint32_t size, unsigned levels, TextureFormat format,
                         TextureUsage usage)
    : BaseTexture(device, TextureKind::Cube, size, size, levels, format, usage) {}

RenderSurface* CubeTexture::GetFaceSurface(CubeFace face, unsigned level) {
    unsigned faceIndex = static_cast<unsigned>(face);
    return Surface(level * 6 + faceIndex, GL_TEXTURE_CUBE_MAP_POSITIVE_X + faceIndex, level);
}

bool CubeTexture::SetFaceData(CubeFace face, unsigned level, const void* pixels) {
    return Upload(GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<unsigned>(face), level, pixels);
}

}  // namespace Vantorin
