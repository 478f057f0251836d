/*
 * Describes a vertex as a list of elements and ties each pair of usage and index to a fixed shader
 * input slot. AttributeSlot searches kSlotNames for a slot, and SlotDefinitions writes the same
 * table out as shader text; both count its rows from 0, which keeps the two numberings equal.
 * FromFixedFlags builds a packed layout from flag bits, and GetStreamSize measures a stream with
 * ElementSize.
 */
#include "platform/VertexLayout.h"

#include <algorithm>

namespace Vantorin {

namespace {

// The slot number is not stored: it is the row's position in kSlotNames, so POSITION1 in the last
// row is slot 14. Inserting or moving a row renumbers others.
struct SlotName {
    VertexUsage usage;
    unsigned index;
    const char* name;
};

// Fixed slots keep shaders independent of the layout they are fed from.
const SlotName kSlotNames[] = {
    {VertexUsage::Position, 0, "POSITION0"},
    {VertexUsage::Normal, 0, "NORMAL0"},
    {VertexUsage::TexCoord, 0, "TEXCOORD0"},
    {VertexUsage::TexCoord, 1, "TEXCOORD1"},
    {VertexUsage::TexCoord, 2, "TEXCOORD2"},
    {VertexUsage::TexCoord, 3, "TEXCOORD3"},
    {VertexUsage::TexCoord, 4, "TEXCOORD4"},
    {VertexUsage::TexCoord, 5, "TEXCOORD5"},
    {VertexUsage::TexCoord, 6, "TEXCOORD6"},
    {VertexUsage::TexCoord, 7, "TEXCOORD7"},
    {VertexUsage::Color, 0, "COLOR0"},
    {VertexUsage::Color, 1, "COLOR1"},
    {VertexUsage::BlendWeight, 0, "BLENDWEIGHT0"},
    {VertexUsage::BlendIndices, 0, "BLENDINDICES0"},
    {VertexUsage::Position, 1, "POSITION1"},
};

}  // namespace

VertexLayout::VertexLayout(std::vector<VertexElement> elements) : elements_(std::move(elements)) {
    for (const VertexElement& element : elements_) {
        if (AttributeSlot(element.usage, element.usageIndex) < 0 || element.stream >= kMaxStreams)
            valid_ = false;
    }
}

// Packs the chosen elements into stream 0, always in the order position, normal, color, texture
// coordinates. Position with texture coordinates gives offsets 0 and 12, and 20 bytes a vertex.
VertexLayout VertexLayout::FromFixedFlags(uint32_t flags) {
    std::vector<VertexElement> elements;
    uint16_t offset = 0;
    if (flags & FixedPosition) {
        elements.push_back({0, offset, VertexElementType::Float3, VertexUsage::Position, 0});
        offset += 12;
    }
    if (flags & FixedNormal) {
        elements.push_back({0, offset, VertexElementType::Float3, VertexUsage::Normal, 0});
        offset += 12;
    }
    if (flags & FixedColor) {
        elements.push_back({0, offset, VertexElementType::Color, VertexUsage::Color, 0});
        offset += 4;
    }
    if (flags & FixedTexCoord) {
        elements.push_back({0, offset, VertexElementType::Float2, VertexUsage::TexCoord, 0});
        offset += 8;
    }
    return VertexLayout(std::move(elements));
}

// Takes the furthest end of an element, not the sum of sizes, so gaps before an element count and
// the elements may come in any order. A stream without elements gives 0.
uint32_t VertexLayout::GetStreamSize(unsigned stream) const {
    uint32_t size = 0;
    for (const VertexElement& element : elements_) {
        if (element.stream == stream)
            size = std::max<uint32_t>(size, element.offset + ElementSize(element.type));
    }
    return size;
}

int VertexLayout::AttributeSlot(VertexUsage usage, unsigned usageIndex) {
    int slot = 0;
    for (const SlotName& entry : kSlotNames) {
        if (entry.usage == usage && entry.index == usageIndex) return slot;
        ++slot;
    }
    return -1;
}

std::string VertexLayout::SlotDefinitions() {
    std::string text;
    int slot = 0;
    for (const SlotName& entry : kSlotNames)
        text += "#define " + std::string(entry.name) + " " + std::to_string(slot++) + "\n";
    return text;
}

unsigned VertexLayout::ElementSize(VertexElementType type) {
    switch (type) {
        case VertexElementType::Float1:
            return 4;
        case VertexElementType::Float2:
            return 8;
        case VertexElementType::Float3:
            return 12;
        case VertexElementType::Float4:
            return 16;
        case VertexElementType::Color:
            return 4;
        case VertexElementType::UByte4:
            return 4;
    }
    // A type not listed above counts as 0 bytes.
    return 0;
}

}  // namespace Vantorin
