#pragma once

#include <cstdint>

#include "core/Memory.h"
#include "platform/RenderTypes.h"

namespace Vantorin {

// One corner of a letter as the text effect reads it: 24 bytes, position,
// texture coordinates, then the colour (bytes blue, green, red, alpha).
struct TextVertex {
    float x, y, z;
    float u, v;
    PackedColor color;
};
static_assert(sizeof(TextVertex) == 24, "the text layout reads 24-byte vertices");

// One laid-out character of a Text: a textured quad whose corners carry the
// colour the markup gave it. Corners: 0 bottom left, 1 bottom right, 2 top
// left, 3 top right. Letters come from the engine's pools.
class Letter : public MemoryObject {
public:
    ~Letter() override = default;

    TextVertex corners_[4];
};

}  // namespace Vantorin
