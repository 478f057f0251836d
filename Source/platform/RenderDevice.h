#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/RenderTypes.h"

struct SDL_Window;

namespace Vantorin {

class BaseTexture;
class CubeTexture;
class DeviceRecording;
struct DeviceEvent;
struct DecodedImage;
class Effect;
class GpuBuffer;
class GpuResource;
class IndexBuffer;
class RenderSurface;
class Texture;
class VertexBuffer;
class VertexLayout;
class Window;

// The render device: the one drawing context of the program, made on an
// OpenGL 3.3 core context of a window. Its shape is the one the renderer
// speaks: a back buffer presented once a frame, render states with
// defaults, viewports, up to four render targets sharing one depth-stencil
// buffer, streams of vertices with frequencies for instancing, and draws
// through the pass of an effect.
//
// Conventions kept for the code above it:
// - Clip space has depth 0..1; positions come out of the vertex shaders as
//   the engine's row-vector matrices put them there (the effects do the
//   mapping to the driver's conventions).
// - Row 0 of every surface is its top row, for render targets and textures
//   from files alike; the picture is turned the right way up once, when it
//   is presented.
// - The depth test defaults to less-or-equal, culling to counter-clockwise
//   on screen, blending off.
// - Setting render target 0 resets the viewport to that whole target.
// - Vertex colours are PackedColor (bytes blue, green, red, alpha).
// - Pixel centres lie at half-pixel positions, so quads need no half-texel
//   shift to line texels up with pixels.
class RenderDevice {
public:
    RenderDevice();
    ~RenderDevice();

    RenderDevice(const RenderDevice&) = delete;
    RenderDevice& operator=(const RenderDevice&) = delete;

    // Makes the context on `window` (created for OpenGL) and a back buffer of
    // the given size. On failure returns false with the reason in `error`.
    bool Create(SDL_Window* window, const PresentParameters& parameters,
                std::string* error = nullptr);
    // The same on the engine's window.
    bool Create(const Window& window, const PresentParameters& parameters,
                std::string* error = nullptr);
    bool IsCreated() const { return context_ != nullptr; }
    // Whether the driver holds the back buffer, its depth-stencil buffer and
    // every render target made so far. A size inside the driver's limits may
    // still be more than its memory: false, with the reason in `error`, when
    // it has reported running out of memory or a target cannot be drawn into.
    bool CheckRenderTargets(std::string* error = nullptr);

    // The driver cannot lose the device: always Ok.
    DeviceStatus TestCooperativeLevel() const { return DeviceStatus::Ok; }

    // Makes the back buffer and depth-stencil buffer again with new
    // parameters and puts every state back to its default. On failure the
    // device keeps its old buffers and returns false with the reason.
    bool Reset(const PresentParameters& parameters, std::string* error = nullptr);
    const PresentParameters& GetPresentParameters() const { return parameters_; }

    void BeginScene();
    void EndScene();
    // Shows the back buffer in the window.
    bool Present();

    // Fills the viewport's part of the bound targets and of the depth-stencil
    // buffer, whatever the write masks.
    void Clear(uint32_t flags, PackedColor color, float depth, uint32_t stencil);
    // Fills a whole surface with a colour (each channel byte / 255; a float
    // surface takes the red channel).
    void ColorFill(RenderSurface* surface, PackedColor color);

    void SetRenderState(RenderState state, uint32_t value);
    uint32_t GetRenderState(RenderState state) const;

    void SetViewport(const Viewport& viewport);
    const Viewport& GetViewport() const { return viewport_; }

    // Targets 1 to 3 take null to unbind; target 0 must be a surface.
    bool SetRenderTarget(unsigned index, RenderSurface* surface);
    RenderSurface* GetRenderTarget(unsigned index) const;
    RenderSurface* GetBackBuffer() const;

    void SetVertexLayout(const VertexLayout* layout);
    // Uses the layout of simple vertices named by FixedVertexFlags.
    void SetFixedLayout(uint32_t flags);
    void SetStreamSource(unsigned stream, const VertexBuffer* buffer, uint32_t offset,
                         uint32_t stride);
    // 1 for ordinary drawing; kStreamIndexedData | count on stream 0 and
    // kStreamInstanceData | 1 on the instance stream draw `count` instances.
    void SetStreamFrequency(unsigned stream, uint32_t frequency);
    void SetIndices(const IndexBuffer* indices);

    void DrawPrimitive(PrimitiveKind kind, uint32_t startVertex, uint32_t primitiveCount);
    void DrawIndexedPrimitive(PrimitiveKind kind, int32_t baseVertex, uint32_t minIndex,
                              uint32_t vertexCount, uint32_t startIndex, uint32_t primitiveCount);
    // Draws vertices straight from memory through stream 0, which is unset
    // afterwards.
    void DrawPrimitiveFromMemory(PrimitiveKind kind, uint32_t primitiveCount, const void* vertices,
                                 uint32_t stride);

    std::unique_ptr<VertexBuffer> CreateVertexBuffer(uint32_t size, bool dynamic = false);
    std::unique_ptr<IndexBuffer> CreateIndexBuffer(uint32_t size, IndexFormat format,
                                                   bool dynamic = false);
    // `levels` 0 means a full chain of mip levels.
    std::unique_ptr<Texture> CreateTexture(uint32_t width, uint32_t height, unsigned levels,
                                           TextureUsage usage, TextureFormat format);
    std::unique_ptr<CubeTexture> CreateCubeTexture(uint32_t size, unsigned levels,
                                                   TextureUsage usage, TextureFormat format);
    // Loads a DDS file into four 8-bit channels, with its mip levels, or a
    // full chain made from level 0 when the file has none; of a cube map the
    // first face. Null with the reason in `error` when the file is missing
    // or cannot be read.
    std::unique_ptr<Texture> CreateTextureFromFile(const std::string& path,
                                                   std::string* error = nullptr);
    std::unique_ptr<CubeTexture> CreateCubeTextureFromFile(const std::string& path,
                                                           std::string* error = nullptr);
    // A texture that stands out where one could not be loaded: a magenta and
    // black checkerboard.
    std::unique_ptr<Texture> CreateFallbackTexture();
    std::unique_ptr<CubeTexture> CreateFallbackCubeTexture();
    // Compiles an effect file. Null when it cannot be read, parsed, compiled
    // or linked; `messages` then holds the reason with the file's name and
    // the compiler's log. A compiled effect may also come with messages
    // (warnings).
    std::unique_ptr<Effect> CreateEffectFromFile(const std::string& path,
                                                 std::string* messages = nullptr);
    std::unique_ptr<Effect> CreateEffectFromText(const std::string& text,
                                                 const std::string& fileName,
                                                 std::string* messages = nullptr);

    // Reads a surface back: four bytes a pixel (red, green, blue, alpha) for
    // a colour surface, one float a pixel for a float surface; rows from the
    // top.
    bool ReadSurface(RenderSurface* surface, std::vector<uint8_t>& pixels);
    bool ReadSurfaceFloats(RenderSurface* surface, std::vector<float>& values);

    // Draws skipped because no effect pass was active (a fault of the caller).
    uint32_t GetSkippedDrawCount() const { return skippedDraws_; }

    // Forgets what the device believes about the driver's state, after code
    // that talks to the driver directly.
    void InvalidateDriverState();
    // Lets code that draws with the driver directly, in the driver's own
    // conventions (row 0 at the bottom; the tweak bars' drawing), draw onto
    // the back buffer: `draw` runs on a copy turned the driver's way up,
    // which is then copied back.
    void DrawUpright(const std::function<void()>& draw);

    SDL_Window* GetWindow() const { return window_; }

    // For tests: every target binding, fill, technique and pass begun,
    // render-state change and draw from now on is added to `recording`
    // (null stops recording).
    void SetRecording(DeviceRecording* recording) { recording_ = recording; }
    DeviceRecording* GetRecording() const { return recording_; }
    void Record(const DeviceEvent& event);
    // For tests: a largest back-buffer side below the driver's own, standing
    // in for a driver that draws at less (0: the driver's own limit).
    static void SetBackBufferLimit(uint32_t side) { backBufferLimit_ = side; }
    // For tests: the bytes the driver holds for the render targets and the
    // depth-stencil buffer, standing in for one with less memory; past them
    // CheckRenderTargets finds it out of memory, and a back buffer and
    // depth-stencil buffer past them alone leave the latter unmade (0: the
    // driver's own memory).
    static void SetTargetMemoryLimit(uint64_t bytes) { targetMemoryLimit_ = bytes; }

    static constexpr unsigned kMaxRenderTargets = 4;

private:
    friend class GpuResource;
    friend class BaseTexture;
    friend class Effect;
    friend class GpuBuffer;

    struct Stream {
        const VertexBuffer* buffer = nullptr;
        uint32_t offset = 0;
        uint32_t stride = 0;
        uint32_t frequency = 1;
    };
    using TargetSet = std::array<RenderSurface*, kMaxRenderTargets>;

    void RegisterResource(GpuResource* resource) { resources_.insert(resource); }
    void UnregisterResource(GpuResource* resource) { resources_.erase(resource); }
    // Drops every framebuffer and binding that uses a texture about to be deleted.
    void ForgetTexture(BaseTexture* texture);
    void ForgetBuffer(const GpuBuffer* buffer);
    void ForgetProgram(unsigned program);

    void BeginEffectPass(Effect* effect, unsigned program);
    void EndEffectPass(Effect* effect);

    // Reads a DDS file for one of the texture loaders; false with the reason.
    bool LoadImageFile(const std::string& path, DecodedImage& image, std::string* error) const;
    bool MakeBackBuffer(uint32_t width, uint32_t height, std::string* error);
    void ResetStates();
    void DeleteFramebuffers();
    unsigned FramebufferFor(const TargetSet& targets);
    void BindFramebuffer(unsigned framebuffer);
    void ApplyTargetsAndViewport();
    void ApplyStates();
    void ApplyVertexInput();
    bool PrepareDraw();
    void RecordDraw(PrimitiveKind kind, uint32_t primitives, uint32_t instances, uint32_t vertices,
                    bool indexed, bool fromMemory);

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    PresentParameters parameters_;
    bool inScene_ = false;
    // The driver ran out of memory since CheckRenderTargets last looked.
    bool outOfMemory_ = false;
    // Reads every error the driver reported since the last read, noting an
    // out-of-memory in outOfMemory_.
    void NoteErrors();

    unsigned vertexArray_ = 0;
    unsigned streamBuffer_ = 0;
    uint32_t streamBufferSize_ = 0;
    unsigned depthStencil_ = 0;
    std::unique_ptr<Texture> backBuffer_;
    std::unique_ptr<Texture> upright_;

    TargetSet targets_{};
    std::map<TargetSet, unsigned> framebuffers_;
    unsigned boundFramebuffer_ = 0;
    bool targetsDirty_ = true;
    Viewport viewport_;
    bool viewportDirty_ = true;

    uint32_t states_[static_cast<int>(RenderState::Count)] = {};
    uint32_t appliedStates_[static_cast<int>(RenderState::Count)] = {};
    bool statesDirty_ = true;
    bool forceStates_ = true;

    const VertexLayout* layout_ = nullptr;
    std::map<uint32_t, std::unique_ptr<VertexLayout>> fixedLayouts_;
    Stream streams_[4];
    const IndexBuffer* indices_ = nullptr;
    bool vertexInputDirty_ = true;
    bool indicesDirty_ = true;
    bool drawingFromMemory_ = false;
    uint32_t memoryStride_ = 0;
    uint32_t enabledSlots_ = 0;

    Effect* activeEffect_ = nullptr;
    unsigned program_ = 0;
    uint32_t skippedDraws_ = 0;

    std::unordered_set<GpuResource*> resources_;
    DeviceRecording* recording_ = nullptr;

    static inline uint32_t backBufferLimit_ = 0;
    static inline uint64_t targetMemoryLimit_ = 0;
};

}  // namespace Vantorin
