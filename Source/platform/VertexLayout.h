#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/RenderTypes.h"

namespace Vantorin {

// A vertex declaration: which elements a vertex holds, in which streams and
// at which offsets. Shaders receive each element in the input slot of its
// meaning (see VertexLayout::AttributeSlot), so one layout serves every
// effect.
class VertexLayout {
public:
    explicit VertexLayout(std::vector<VertexElement> elements);

    // The layout of simple vertices named by FixedVertexFlags.
    static VertexLayout FromFixedFlags(uint32_t flags);

    const std::vector<VertexElement>& GetElements() const { return elements_; }
    // Bytes of the elements of one stream (its vertex size when packed).
    uint32_t GetStreamSize(unsigned stream) const;

    // The shader input slot of a meaning and index, or -1 when there is none.
    static int AttributeSlot(VertexUsage usage, unsigned usageIndex);
    // The slot names of the effect files ("POSITION0", "TEXCOORD3", ...) as
    // preprocessor definitions of their slot numbers.
    static std::string SlotDefinitions();
    static unsigned ElementSize(VertexElementType type);

    static constexpr unsigned kMaxSlots = 16;
    static constexpr unsigned kMaxStreams = 4;

private:
    std::vector<VertexElement> elements_;
    bool valid_ = true;
};

}  // namespace Vantorin
