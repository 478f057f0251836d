#pragma once

#include "platform/BaseTexture.h"

namespace Vantorin {

// A cube map: six square faces, sampled by direction. Faces are images as
// seen from the centre, in the usual cube-map orientation (rows from the top).
class CubeTexture : public BaseTexture {
public:
    CubeTexture(RenderDevice* device, uint32_t size, unsigned levels, TextureFormat format,
                TextureUsage usage);

    bool SetFaceData(CubeFace face, unsigned level, const void* pixels);
};

}  // namespace Vantorin
