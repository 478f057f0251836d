#pragma once

#include <cstdint>

// The vocabulary of the render device: states, formats and small records
// shared by the device, its resources and the rendering code above it.

namespace Vantorin {

// A colour packed as 32-bit ARGB (alpha in the top byte); in memory, little
// endian, its bytes are blue, green, red, alpha. Vertex colours and fills
// use it.
using PackedColor = uint32_t;

constexpr PackedColor PackColor(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return ((a & 0xFFu) << 24) | ((r & 0xFFu) << 16) | ((g & 0xFFu) << 8) | (b & 0xFFu);
}

enum class PrimitiveKind {
    PointList,
    LineList,
    LineStrip,
    TriangleList,
    TriangleStrip,
    TriangleFan
};

// Render states. Every state takes a 32-bit value; booleans are 0 or 1.
enum class RenderState {
    CullMode,                  // CullMode values; default CullCounterClockwise
    DepthEnable,               // default 1
    DepthWriteEnable,          // default 1
    DepthFunc,                 // CompareFunc; default CompareLessEqual
    AlphaBlendEnable,          // default 0
    SrcBlend,                  // BlendFactor; default BlendOne
    DestBlend,                 // default BlendZero
    BlendOp,                   // BlendOperation; default BlendOpAdd
    SeparateAlphaBlendEnable,  // default 0: alpha blends like colour
    SrcBlendAlpha,             // default BlendOne
    DestBlendAlpha,            // default BlendZero
    BlendOpAlpha,              // default BlendOpAdd
    ColorWriteMask,            // ColorWrite bits; default all four
    Count
};

// Which triangles are dropped: those whose corners run clockwise or
// counter-clockwise as seen on the screen.
enum CullMode : uint32_t { CullNone = 1, CullClockwise = 2, CullCounterClockwise = 3 };

enum CompareFunc : uint32_t {
    CompareNever = 1,
    CompareLess,
    CompareEqual,
    CompareLessEqual,
    CompareGreater,
    CompareNotEqual,
    CompareGreaterEqual,
    CompareAlways
};

enum BlendFactor : uint32_t {
    BlendZero = 1,
    BlendOne,
    BlendSrcColor,
    BlendInvSrcColor,
    BlendSrcAlpha,
    BlendInvSrcAlpha,
    BlendDestAlpha,
    BlendInvDestAlpha,
    BlendDestColor,
    BlendInvDestColor
};

enum BlendOperation : uint32_t {
    BlendOpAdd = 1,
    BlendOpSubtract,
    BlendOpRevSubtract,
    BlendOpMin,
    BlendOpMax
};

enum ColorWrite : uint32_t {
    ColorWriteRed = 1,
    ColorWriteGreen = 2,
    ColorWriteBlue = 4,
    ColorWriteAlpha = 8
};

// How the elements of a vertex are stored.
enum class VertexElementType {
    Float1,
    Float2,
    Float3,
    Float4,
    Color,  // a PackedColor; the shader sees (r, g, b, a) in 0..1
    UByte4  // four bytes; the shader sees 0..255
};

// What an element means; a shader input declares the same meaning and index
// (see the attribute names of the effect files).
enum class VertexUsage { Position, Normal, TexCoord, Color, BlendWeight, BlendIndices };

struct VertexElement {
    uint16_t stream;
    uint16_t offset;
    VertexElementType type;
    VertexUsage usage;
    uint8_t usageIndex;
};

// Layouts named by flags, for vertices of the simple kinds (position, then
// normal, then colour, then one pair of texture coordinates, in that order).
enum FixedVertexFlags : uint32_t {
    FixedPosition = 1,
    FixedNormal = 2,
    FixedColor = 4,
    FixedTexCoord = 8
};

// Stream frequencies for instanced drawing: stream 0 marked IndexedData with
// the instance count, the per-instance stream marked InstanceData | 1.
constexpr uint32_t kStreamIndexedData = 1u << 30;
constexpr uint32_t kStreamInstanceData = 2u << 30;

enum LockFlags : uint32_t { LockNone = 0, LockDiscard = 1 };

enum ClearFlags : uint32_t { ClearTarget = 1, ClearDepth = 2, ClearStencil = 4 };

enum class IndexFormat { Index16, Index32 };

enum class TextureFormat {
    Rgba8,    // four 8-bit channels
    R32Float  // one 32-bit float channel
};

enum class TextureUsage { Static, RenderTarget };

enum class CubeFace { PositiveX, NegativeX, PositiveY, NegativeY, PositiveZ, NegativeZ };

// A rectangle of the render target in pixels from its top-left corner, and
// the depth range it maps to.
struct Viewport {
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    float minZ = 0.0f;
    float maxZ = 1.0f;
};

enum class PresentInterval {
    Default,   // wait for one vertical blank
    Immediate  // no waiting (benchmarks and tests)
};

struct PresentParameters {
    uint32_t backBufferWidth = 0;
    uint32_t backBufferHeight = 0;
    bool windowed = true;
    PresentInterval interval = PresentInterval::Default;
};

enum class DeviceStatus { Ok, Lost, NotReset, DriverError };

}  // namespace Vantorin
