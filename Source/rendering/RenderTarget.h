#pragma once

#include <memory>

#include "platform/RenderTypes.h"

namespace Vantorin {

class RenderSurface;
class Texture;

// The screen-sized render targets of the deferred renderer, by id. The names
// are the ones a camera's [Map] key uses.
enum RenderTargetId {
    TargetColor = 0,
    TargetCombine = 1,
    TargetNormal = 2,
    TargetDepth = 3,
    TargetLight = 4
};

// One screen-sized render target: its texture, the surface drawn into and
// the value it is filled with before use.
struct RenderTarget {
    RenderTarget();
    ~RenderTarget();

    RenderSurface* surface = nullptr;
    std::unique_ptr<Texture> texture;
    PackedColor clearValue = 0;
    int id = 0;
    TextureFormat format = TextureFormat::Rgba8;
};

}  // namespace Vantorin
