/*
 * Passes cube faces to BaseTexture's storage and upload.
 */
#include "platform/CubeTexture.h"

#include <epoxy/gl.h>

namespace Vantorin {

CubeTexture::CubeTexture(RenderDevice* device, uint32_t size, unsigned levels, TextureFormat format,
                         TextureUsage usage)
    : BaseTexture(device, TextureKind::Cube, size, size, levels, format, usage) {}

// The face number is added to OpenGL's first face target, so CubeFace must count +X, -X, +Y, -Y,
// +Z, -Z.
bool CubeTexture::SetFaceData(CubeFace face, unsigned level, const void* pixels) {
    return Upload(GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<unsigned>(face), level, pixels);
}

}  // namespace Vantorin
