/*
 * Keeps the wanted drawing state in memory and passes it to OpenGL 3.3 when something is drawn or
 * cleared. Setters store a value and raise a dirty flag; PrepareDraw then brings targets,
 * viewport, render states and vertex input up to date, flushes the active effect, and refuses the
 * draw if no effect pass is open. Framebuffers are made on first use and cached by their set of
 * targets, so a texture has to be forgotten here before it goes away. Code that changes driver
 * state directly marks it dirty or unknown, and the next draw puts it back. Pictures are held with
 * the top row first and are turned over when they are presented.
 */
#include "platform/RenderDevice.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "core/Assert.h"
#include "platform/CubeTexture.h"
#include "platform/DdsFile.h"
#include "platform/DeviceRecording.h"
#include "platform/Effect.h"
#include "platform/EffectSource.h"
#include "platform/GpuBuffer.h"
#include "platform/NativeWindow.h"
#include "platform/Texture.h"
#include "platform/VertexLayout.h"

namespace Vantorin {

namespace {

// Sizes the state arrays and bounds the index checks; Count itself is not a state.
constexpr int kStateCount = static_cast<int>(RenderState::Count);
// Says that the framebuffer now bound is not known, so that BindFramebuffer sees a difference and
// binds again. 0 could not serve, because it names the window's own framebuffer.
constexpr unsigned kUnknownFramebuffer = ~0u;

// Looked up by the number of the RenderState, so the order here must follow the enumerators. A
// state added to the enumeration without a value here would start as 0.
const uint32_t kDefaultStates[kStateCount] = {
    CullCounterClockwise,  // CullMode
    1,                     // DepthEnable
    1,                     // DepthWriteEnable
    CompareLessEqual,      // DepthFunc
    0,                     // AlphaBlendEnable
    BlendOne,              // SrcBlend
    BlendZero,             // DestBlend
    BlendOpAdd,            // BlendOp
    0,                     // SeparateAlphaBlendEnable
    BlendOne,              // SrcBlendAlpha
    BlendZero,             // DestBlendAlpha
    BlendOpAdd,            // BlendOpAlpha
    0xF,                   // ColorWriteMask
};

int Index(RenderState state) {
    return static_cast<int>(state);
}

// CompareLessEqual has no case of its own: it shares the default with unknown values, which
// therefore behave like the default depth test.
GLenum CompareOf(uint32_t value) {
    switch (value) {
        case CompareNever:
            return GL_NEVER;
        case CompareLess:
            return GL_LESS;
        case CompareEqual:
            return GL_EQUAL;
        case CompareGreater:
            return GL_GREATER;
        case CompareNotEqual:
            return GL_NOTEQUAL;
        case CompareGreaterEqual:
            return GL_GEQUAL;
        case CompareAlways:
            return GL_ALWAYS;
        default:
            return GL_LEQUAL;
    }
}

// BlendOne and unknown values both end in the default, so a bad factor leaves its side of the
// blend unscaled.
GLenum FactorOf(uint32_t value) {
    switch (value) {
        case BlendZero:
            return GL_ZERO;
        case BlendSrcColor:
            return GL_SRC_COLOR;
        case BlendInvSrcColor:
            return GL_ONE_MINUS_SRC_COLOR;
        case BlendSrcAlpha:
            return GL_SRC_ALPHA;
        case BlendInvSrcAlpha:
            return GL_ONE_MINUS_SRC_ALPHA;
        case BlendDestAlpha:
            return GL_DST_ALPHA;
        case BlendInvDestAlpha:
            return GL_ONE_MINUS_DST_ALPHA;
        case BlendDestColor:
            return GL_DST_COLOR;
        case BlendInvDestColor:
            return GL_ONE_MINUS_DST_COLOR;
        default:
            return GL_ONE;
    }
}

// BlendOpAdd and unknown values share the default.
GLenum OperationOf(uint32_t value) {
    switch (value) {
        case BlendOpSubtract:
            return GL_FUNC_SUBTRACT;
        case BlendOpRevSubtract:
            return GL_FUNC_REVERSE_SUBTRACT;
        case BlendOpMin:
            return GL_MIN;
        case BlendOpMax:
            return GL_MAX;
        default:
            return GL_FUNC_ADD;
    }
}

GLenum PrimitiveOf(PrimitiveKind kind) {
    switch (kind) {
        case PrimitiveKind::PointList:
            return GL_POINTS;
        case PrimitiveKind::LineList:
            return GL_LINES;
        case PrimitiveKind::LineStrip:
            return GL_LINE_STRIP;
        case PrimitiveKind::TriangleList:
            return GL_TRIANGLES;
        case PrimitiveKind::TriangleStrip:
            return GL_TRIANGLE_STRIP;
        case PrimitiveKind::TriangleFan:
            return GL_TRIANGLE_FAN;
    }
    // Reached only by a value that has no case above.
    return GL_TRIANGLES;
}

// Turns a number of primitives into the number of vertices OpenGL wants. Ten triangles take 30
// vertices as a list but 12 as a strip or fan, where each one after the first adds a single
// vertex; ten lines take 20 as a list and 11 as a strip. Zero primitives would still give 1 or 2
// for strips and fans, which is why the draw methods return early on zero.
uint32_t VertexCountOf(PrimitiveKind kind, uint32_t primitives) {
    switch (kind) {
        case PrimitiveKind::PointList:
            return primitives;
        case PrimitiveKind::LineList:
            return primitives * 2;
        case PrimitiveKind::LineStrip:
            return primitives + 1;
        case PrimitiveKind::TriangleList:
            return primitives * 3;
        case PrimitiveKind::TriangleStrip:
        case PrimitiveKind::TriangleFan:
            return primitives + 2;
    }
    return 0;
}

// The packed colour holds alpha in its top byte, then red, green and blue; the output order is
// red, green, blue, alpha. 0xFF800000 becomes 0.502, 0, 0, 1.
void Unpack(PackedColor color, float out[4]) {
    out[0] = float((color >> 16) & 0xFF) / 255.0f;
    out[1] = float((color >> 8) & 0xFF) / 255.0f;
    out[2] = float(color & 0xFF) / 255.0f;
    out[3] = float((color >> 24) & 0xFF) / 255.0f;
}

// Callers may pass null when they do not want the text.
void SetError(std::string* error, const std::string& text) {
    if (error != nullptr) *error = text;
}

// Makes opaque RGBA pixels, four bytes each and without padding between rows, in magenta and black
// squares. With a cell of 8, pixel (8, 0) has 1 + 0 = 1, odd and so black, while (8, 8) has 1 + 1
// = 2 and is magenta again. The cell must not be 0, since it divides.
std::vector<uint8_t> Checkerboard(uint32_t size, uint32_t cell) {
    std::vector<uint8_t> pixels(size_t(size) * size * 4);
    for (uint32_t y = 0; y < size; ++y) {
        for (uint32_t x = 0; x < size; ++x) {
            bool lit = ((x / cell) + (y / cell)) % 2 == 0;
            uint8_t* p = &pixels[(size_t(y) * size + x) * 4];
            p[0] = lit ? 255 : 0;
            p[1] = 0;
            p[2] = lit ? 255 : 0;
            p[3] = 255;
        }
    }
    return pixels;
}

}  // namespace

RenderDevice::RenderDevice() = default;

// A device that was never created, or whose creation failed, has nothing to free. Otherwise the
// context is made current first, because deletions act on the current context, and it is itself
// deleted last.
RenderDevice::~RenderDevice() {
    if (context_ == nullptr) return;
    SDL_GL_MakeCurrent(window_, context_);
    activeEffect_ = nullptr;
    // These two textures belong to the device. Left to the destruction of the members, they would
    // go only after the context was gone.
    upright_.reset();
    backBuffer_.reset();
    // Whatever outlives the device loses its driver objects now.
    std::unordered_set<GpuResource*> remaining;
    // The loop walks a set of its own, so a resource that took itself out of resources_ while
    // being released could not upset the iteration.
    remaining.swap(resources_);
    for (GpuResource* resource : remaining) {
        resource->ReleaseGpu();
        // The resource may be destroyed long after the device, and must not be left with a pointer
        // to it.
        resource->device_ = nullptr;
    }
    DeleteFramebuffers();
    if (depthStencil_ != 0) glDeleteRenderbuffers(1, &depthStencil_);
    if (streamBuffer_ != 0) glDeleteBuffers(1, &streamBuffer_);
    if (vertexArray_ != 0) glDeleteVertexArrays(1, &vertexArray_);
    SDL_GL_MakeCurrent(window_, nullptr);
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    context_ = nullptr;
}

// Makes the context, the objects that live as long as it does, and the back buffer. A failure
// after the first check leaves context_ null, so creation can be tried again, perhaps with a
// smaller size.
bool RenderDevice::Create(SDL_Window* window, const PresentParameters& parameters,
                          std::string* error) {
    if (context_ != nullptr) {
        SetError(error, "the device already exists");
        return false;
    }
    if (window == nullptr) {
        SetError(error, "no window");
        return false;
    }
    // The driver stays loaded until the process ends: unloaded after drawing,
    // it leaves blocks of its own behind that the leak checker can then no
    // longer attribute to it. This load is never matched by an unload.
    if (SDL_GL_LoadLibrary(nullptr) != 0) {
        SetError(error, std::string("cannot load the OpenGL library: ") + SDL_GetError());
        return false;
    }
    // SDL reads these attributes when it creates the context, so they have to be set before that
    // call.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context == nullptr) {
        SetError(error, std::string("cannot create an OpenGL 3.3 context: ") + SDL_GetError());
        return false;
    }
    SDL_GL_MakeCurrent(window, context);
    // epoxy gives the version as ten times the major number plus the minor one, so 3.3 is 33.
    if (epoxy_gl_version() < 33) {
        SetError(error, "the driver offers OpenGL " + std::to_string(epoxy_gl_version()) +
                            ", 33 is needed");
        SDL_GL_DeleteContext(context);
        return false;
    }
    // Stored before the back buffer is made, because CreateTexture returns null while context_ is
    // null.
    window_ = window;
    context_ = context;
    parameters_ = parameters;
    // Swap control may be missing (offscreen windows): presenting still works.
    SDL_GL_SetSwapInterval(parameters.interval == PresentInterval::Default ? 1 : 0);

    // A core profile draws only with a vertex array bound. This one stays bound for the life of
    // the device, and enabledSlots_ mirrors which of its attributes are on.
    glGenVertexArrays(1, &vertexArray_);
    glBindVertexArray(vertexArray_);
    glGenBuffers(1, &streamBuffer_);
    // The front face stays fixed from here on; ApplyStates chooses what is culled through
    // glCullFace alone and relies on this setting.
    glFrontFace(GL_CCW);
    // Lets vertex shaders set the size of points themselves, through gl_PointSize.
    glEnable(GL_PROGRAM_POINT_SIZE);
    // Rows run from the top, so point-sprite coordinates must grow downwards too.
    glPointParameteri(GL_POINT_SPRITE_COORD_ORIGIN, GL_LOWER_LEFT);
    // Filters across the edges between cube faces, which would otherwise show as seams, above all
    // in the small mip levels.
    glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);

    // Not a reason to fail: the device carries on in the window as it is.
    if (!parameters.windowed && SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) != 0)
        LogError("Cannot show the window full screen: %s", SDL_GetError());
    std::string reason;
    // MakeBackBuffer refuses a size before it makes anything, so only the two objects above and
    // the context have to be undone here.
    if (!MakeBackBuffer(parameters.backBufferWidth, parameters.backBufferHeight, &reason)) {
        SetError(error, reason);
        glDeleteBuffers(1, &streamBuffer_);
        glDeleteVertexArrays(1, &vertexArray_);
        streamBuffer_ = vertexArray_ = 0;
        SDL_GL_MakeCurrent(window, nullptr);
        SDL_GL_DeleteContext(context);
        context_ = nullptr;
        window_ = nullptr;
        return false;
    }
    // Must come before Clear, which draws into targets_ and is limited to viewport_; both get
    // their first values here.
    ResetStates();
    // The window shows black until the first frame is drawn.
    Clear(ClearTarget | ClearDepth | ClearStencil, PackColor(255, 0, 0, 0), 1.0f, 0);
    return true;
}

// Takes the SDL window out of the wrapper; a null one is refused by the overload above.
bool RenderDevice::Create(const Window& window, const PresentParameters& parameters,
                          std::string* error) {
    return Create(GetNativeWindow(window), parameters, error);
}

// Makes the colour texture and the depth-stencil buffer in one size, so the lower of the two
// driver limits counts: 16384 for renderbuffers and 8192 for textures allow 8192, and a
// backBufferLimit_ of 4096 lowers that to 4096. A refused size leaves the old buffers and
// parameters_ untouched. Running out of memory does not make this return false: it is left in
// outOfMemory_ for CheckRenderTargets.
bool RenderDevice::MakeBackBuffer(uint32_t width, uint32_t height, std::string* error) {
    GLint maxRenderbuffer = 0, maxTexture = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxRenderbuffer);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    uint32_t limit = static_cast<uint32_t>(std::min(maxRenderbuffer, maxTexture));
    if (backBufferLimit_ != 0) limit = std::min(limit, backBufferLimit_);
    if (width == 0 || height == 0 || width > limit || height > limit) {
        SetError(error, "a back buffer of " + std::to_string(width) + " x " +
                            std::to_string(height) + " is not possible (1 to " +
                            std::to_string(limit) + ")");
        return false;
    }
    // The cached framebuffers go with the old size: it decided which targets got the depth-stencil
    // buffer. They are made again when next needed.
    DeleteFramebuffers();
    // The old texture is destroyed only after the new one exists, so for a moment both take up
    // memory.
    backBuffer_ = CreateTexture(width, height, 1, TextureUsage::RenderTarget, TextureFormat::Rgba8);
    if (depthStencil_ == 0) glGenRenderbuffers(1, &depthStencil_);
    glBindRenderbuffer(GL_RENDERBUFFER, depthStencil_);
    // A driver with less memory (SetTargetMemoryLimit) that cannot hold even
    // the back buffer and this buffer leaves this one without storage, out of
    // memory, as a real driver does.
    const bool held = targetMemoryLimit_ == 0 || 8ull * width * height <= targetMemoryLimit_;
    // The limit is held against eight bytes a pixel, four of colour and four of depth and stencil:
    // 1920 x 1080 needs 16,588,800 bytes. A limit of 0 means that there is none.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, held ? width : 0,
                          held ? height : 0);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    // Stays set, whatever is made later, until CheckRenderTargets reads it.
    outOfMemory_ = outOfMemory_ || !held;
    parameters_.backBufferWidth = width;
    parameters_.backBufferHeight = height;
    return true;
}

// Tells whether the back buffer and the flat render targets can really be drawn into, which
// creating them does not show. The out-of-memory flag is taken and cleared, so a call reports what
// happened since the one before; the size limit and the framebuffer status are judged afresh.
bool RenderDevice::CheckRenderTargets(std::string* error) {
    if (context_ == nullptr) {
        SetError(error, "the device does not exist");
        return false;
    }
    // Every error reported since the last look: running out of memory is the
    // one that leaves a texture or buffer unmade.
    NoteErrors();
    bool outOfMemory = outOfMemory_;
    outOfMemory_ = false;
    // Each target alone with the depth-stencil buffer, on a framebuffer of
    // its own; every target format takes four bytes a pixel, as does the
    // depth-stencil buffer.
    uint64_t bytes = 4ull * parameters_.backBufferWidth * parameters_.backBufferHeight;
    GLenum status = GL_FRAMEBUFFER_COMPLETE;
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              depthStencil_);
    for (GpuResource* resource : resources_) {
        auto* texture = dynamic_cast<BaseTexture*>(resource);
        // resources_ also holds other kinds, such as effects, for which the cast gives null.
        // Static textures and cube maps are passed over too, and do not count towards the bytes.
        if (texture == nullptr || texture->GetUsage() != TextureUsage::RenderTarget ||
            texture->GetKind() != TextureKind::Flat)
            continue;
        bytes += 4ull * texture->GetWidth() * texture->GetHeight();
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                               texture->GetName(), 0);
        // The first bad status is kept, so a good target later in the loop cannot hide it.
        if (status == GL_FRAMEBUFFER_COMPLETE) status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, boundFramebuffer_);
    glDeleteFramebuffers(1, &framebuffer);
    // With a limit set, the sum decides even if the real driver had room for everything.
    if (targetMemoryLimit_ != 0 && bytes > targetMemoryLimit_) outOfMemory = true;

    const std::string size = std::to_string(parameters_.backBufferWidth) + " x " +
                             std::to_string(parameters_.backBufferHeight);
    // Asked before the status, because a target without storage also makes its framebuffer
    // incomplete and the lack of memory is the real reason.
    if (outOfMemory) {
        SetError(error,
                 "the driver ran out of memory for the back buffer and render targets of " + size);
        return false;
    }
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        char code[16];
        std::snprintf(code, sizeof(code), "0x%x", status);
        SetError(error,
                 "the render targets of " + size + " cannot be drawn into (status " + code + ")");
        return false;
    }
    return true;
}

// Puts the wanted state back to the defaults, in memory only and without telling the recording.
// forceStates_ makes ApplyStates send every state even where the wanted and applied values agree,
// since after a new context or a reset the applied ones prove nothing.
void RenderDevice::ResetStates() {
    for (int i = 0; i < kStateCount; ++i) states_[i] = kDefaultStates[i];
    statesDirty_ = forceStates_ = true;
    layout_ = nullptr;
    for (Stream& stream : streams_) stream = Stream();
    indices_ = nullptr;
    vertexInputDirty_ = indicesDirty_ = true;
    targets_ = TargetSet{};
    targets_[0] = GetBackBuffer();
    targetsDirty_ = true;
    // The whole back buffer, with the full depth range of 0 to 1.
    viewport_ =
        Viewport{0, 0, parameters_.backBufferWidth, parameters_.backBufferHeight, 0.0f, 1.0f};
    viewportDirty_ = true;
}

// Changes the window mode, size and swap interval while the context and the resources made from it
// stay. Afterwards the states, streams, layout and targets are the defaults and the back buffer is
// black, so callers have to set up their drawing again. On failure parameters_ keeps its old
// values.
bool RenderDevice::Reset(const PresentParameters& parameters, std::string* error) {
    if (context_ == nullptr) {
        SetError(error, "the device does not exist");
        return false;
    }
    PresentParameters old = parameters_;
    if (parameters.windowed != old.windowed) {
        if (SDL_SetWindowFullscreen(window_, parameters.windowed ? 0 : SDL_WINDOW_FULLSCREEN) !=
            0) {
            SetError(error, std::string("cannot change the full-screen mode: ") + SDL_GetError());
            return false;
        }
    }
    // An unchanged size keeps the textures and framebuffers that exist.
    if (parameters.backBufferWidth != old.backBufferWidth ||
        parameters.backBufferHeight != old.backBufferHeight || backBuffer_ == nullptr) {
        if (!MakeBackBuffer(parameters.backBufferWidth, parameters.backBufferHeight, error)) {
            // MakeBackBuffer fails before it changes anything, so giving the window its old mode
            // back is the only step to undo.
            if (parameters.windowed != old.windowed)
                SDL_SetWindowFullscreen(window_, old.windowed ? 0 : SDL_WINDOW_FULLSCREEN);
            return false;
        }
    }
    parameters_ = parameters;
    SDL_GL_SetSwapInterval(parameters.interval == PresentInterval::Default ? 1 : 0);
    ResetStates();
    Clear(ClearTarget | ClearDepth | ClearStencil, PackColor(255, 0, 0, 0), 1.0f, 0);
    return true;
}

// Notes that a scene is open; the draw methods do not look at it.
void RenderDevice::BeginScene() {
    inScene_ = true;
}

void RenderDevice::EndScene() {
    inScene_ = false;
}

// Copies the back buffer to the window and swaps. Render states and the targets that were set are
// kept: the next draw or clear binds those targets again.
bool RenderDevice::Present() {
    if (context_ == nullptr || backBuffer_ == nullptr) return false;
    int width = 0, height = 0;
    // The drawable size can differ from the back buffer, for example on a high-density screen. The
    // copy is then scaled with linear filtering; equal sizes are copied pixel for pixel.
    SDL_GL_GetDrawableSize(window_, &width, &height);
    TargetSet back{GetBackBuffer(), nullptr, nullptr, nullptr};
    // This binds the back buffer for both reading and drawing, and the next line replaces the
    // drawing side alone, so the blit reads the back buffer and writes to the window.
    BindFramebuffer(FramebufferFor(back));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // A blit is clipped by the scissor rectangle if the test is on.
    glDisable(GL_SCISSOR_TEST);
    GLint bw = GLint(parameters_.backBufferWidth), bh = GLint(parameters_.backBufferHeight);
    // The one flip of the frame: row 0 of the back buffer is the top row,
    // which the window keeps at its highest y.
    glBlitFramebuffer(0, 0, bw, bh, 0, height, width, 0, GL_COLOR_BUFFER_BIT,
                      (bw == width && bh == height) ? GL_NEAREST : GL_LINEAR);
    SDL_GL_SwapWindow(window_);
    // Reading and drawing now use different framebuffers, which one remembered name cannot
    // express.
    boundFramebuffer_ = kUnknownFramebuffer;
    targetsDirty_ = true;
    return true;
}

// Clears the current targets within the viewport only. OpenGL's clears ignore the viewport but
// obey the scissor rectangle, so the viewport is set as one for the time of the call. No effect
// pass is needed.
void RenderDevice::Clear(uint32_t flags, PackedColor color, float depth, uint32_t stencil) {
    if (context_ == nullptr) return;
    ApplyTargetsAndViewport();
    glEnable(GL_SCISSOR_TEST);
    glScissor(GLint(viewport_.x), GLint(viewport_.y), GLsizei(viewport_.width),
              GLsizei(viewport_.height));
    if (flags & ClearTarget) {
        float values[4];
        Unpack(color, values);
        // Clears obey the colour write mask, so a mask set for drawing would leave channels
        // uncleared. The depth and stencil masks are opened below for the same reason.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        for (unsigned i = 0; i < kMaxRenderTargets; ++i)
            if (targets_[i] != nullptr) glClearBufferfv(GL_COLOR, GLint(i), values);
    }
    bool clearDepth = (flags & ClearDepth) != 0, clearStencil = (flags & ClearStencil) != 0;
    if (clearDepth || clearStencil) {
        glDepthMask(GL_TRUE);
        glStencilMask(0xFF);
        // The stencil buffer has eight bits: a value of 0x1FF clears to 0xFF.
        GLint stencilValue = GLint(stencil & 0xFF);
        if (clearDepth && clearStencil)
            glClearBufferfi(GL_DEPTH_STENCIL, 0, depth, stencilValue);
        else if (clearDepth)
            glClearBufferfv(GL_DEPTH, 0, &depth);
        else
            glClearBufferiv(GL_STENCIL, 0, &stencilValue);
    }
    glDisable(GL_SCISSOR_TEST);
    // The masks were changed without appliedStates_ knowing. Without the force, ApplyStates would
    // see equal values and leave the masks open.
    statesDirty_ = forceStates_ = true;
}

// Fills the whole surface whatever the viewport or the write mask, and leaves the chosen render
// targets as they are.
void RenderDevice::ColorFill(RenderSurface* surface, PackedColor color) {
    if (context_ == nullptr || surface == nullptr) return;
    if (recording_ != nullptr) {
        DeviceEvent event;
        event.kind = DeviceEvent::Kind::Fill;
        event.object = surface;
        event.value = color;
        Record(event);
    }
    BindFramebuffer(FramebufferFor(TargetSet{surface, nullptr, nullptr, nullptr}));
    float values[4];
    Unpack(color, values);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearBufferfv(GL_COLOR, 0, values);
    // Another framebuffer is bound now, so the next draw has to go back to the one for targets_.
    targetsDirty_ = true;
    statesDirty_ = forceStates_ = true;
}

void RenderDevice::SetRenderState(RenderState state, uint32_t value) {
    int index = Index(state);
    if (index < 0 || index >= kStateCount) return;
    // A value set again costs no driver call and does not appear in the recording. The driver
    // hears of a change at the next draw, so a state switched back and forth between two draws is
    // not sent at all, unless a forced update is due.
    if (states_[index] != value) {
        states_[index] = value;
        statesDirty_ = true;
        if (recording_ != nullptr) {
            DeviceEvent event;
            event.kind = DeviceEvent::Kind::State;
            event.index = unsigned(index);
            event.value = value;
            Record(event);
        }
    }
}

// Callers test recording_ themselves as well, to avoid filling in an event that nobody takes.
void RenderDevice::Record(const DeviceEvent& event) {
    if (recording_ != nullptr) recording_->Add(event);
}

// Gives the wanted value, which the driver may not have been told yet, and 0 for a state out of
// range.
uint32_t RenderDevice::GetRenderState(RenderState state) const {
    int index = Index(state);
    return (index >= 0 && index < kStateCount) ? states_[index] : 0;
}

// Takes effect at the next draw or clear. Setting render target 0 replaces the viewport, so a
// smaller one has to be set after the target.
void RenderDevice::SetViewport(const Viewport& viewport) {
    viewport_ = viewport;
    viewportDirty_ = true;
}

// Index 0 must have a surface; the others are emptied with null. A surface whose texture was not
// made as a render target is refused, and a refusal changes nothing.
bool RenderDevice::SetRenderTarget(unsigned index, RenderSurface* surface) {
    if (index >= kMaxRenderTargets || (index == 0 && surface == nullptr)) return false;
    if (surface != nullptr && surface->GetTexture()->GetUsage() != TextureUsage::RenderTarget)
        return false;
    targets_[index] = surface;
    targetsDirty_ = true;
    // Unlike a render state, a target that is set again is recorded again.
    if (recording_ != nullptr) {
        DeviceEvent event;
        event.kind = DeviceEvent::Kind::Target;
        event.index = index;
        event.object = surface;
        Record(event);
    }
    // The viewport follows the first target's size, since the old one might not fit the new
    // surface.
    if (index == 0) {
        viewport_ = Viewport{0, 0, surface->GetWidth(), surface->GetHeight(), 0.0f, 1.0f};
        viewportDirty_ = true;
    }
    return true;
}

RenderSurface* RenderDevice::GetRenderTarget(unsigned index) const {
    return index < kMaxRenderTargets ? targets_[index] : nullptr;
}

RenderSurface* RenderDevice::GetBackBuffer() const {
    return backBuffer_ != nullptr ? backBuffer_->GetSurfaceLevel(0) : nullptr;
}

// The pointer is kept, not the layout, so the layout has to outlive its use here. With null, no
// vertex attribute is enabled.
void RenderDevice::SetVertexLayout(const VertexLayout* layout) {
    layout_ = layout;
    vertexInputDirty_ = true;
}

// Each combination of flags gets one layout, made on first use and kept in fixedLayouts_, so the
// pointer held in layout_ stays good when others are added.
void RenderDevice::SetFixedLayout(uint32_t flags) {
    std::unique_ptr<VertexLayout>& layout = fixedLayouts_[flags];
    if (!layout) layout.reset(new VertexLayout(VertexLayout::FromFixedFlags(flags)));
    SetVertexLayout(layout.get());
}

// The buffer is held by a bare pointer until it is replaced or ForgetBuffer drops it. The stream's
// frequency is not touched and carries over to the new buffer.
void RenderDevice::SetStreamSource(unsigned stream, const VertexBuffer* buffer, uint32_t offset,
                                   uint32_t stride) {
    if (stream >= VertexLayout::kMaxStreams) return;
    streams_[stream].buffer = buffer;
    streams_[stream].offset = offset;
    streams_[stream].stride = stride;
    vertexInputDirty_ = true;
}

// The frequency is a count with flag bits added, and serves indexed draws. With kStreamIndexedData
// | 100 on stream 0 and kStreamInstanceData | 1 on stream 1, DrawIndexedPrimitive draws 100
// instances, and stream 1 moves on by one element for each.
void RenderDevice::SetStreamFrequency(unsigned stream, uint32_t frequency) {
    if (stream >= VertexLayout::kMaxStreams) return;
    streams_[stream].frequency = frequency;
    vertexInputDirty_ = true;
}

void RenderDevice::SetIndices(const IndexBuffer* indices) {
    indices_ = indices;
    indicesDirty_ = true;
}

// Has to run before a buffer goes away, because streams_ and indices_ hold bare pointers. The
// search goes on after a match, as one buffer may feed several streams. A stream left without a
// buffer is passed over by ApplyVertexInput.
void RenderDevice::ForgetBuffer(const GpuBuffer* buffer) {
    for (Stream& stream : streams_) {
        if (static_cast<const GpuBuffer*>(stream.buffer) == buffer) {
            stream.buffer = nullptr;
            vertexInputDirty_ = true;
        }
    }
    if (static_cast<const GpuBuffer*>(indices_) == buffer) {
        indices_ = nullptr;
        indicesDirty_ = true;
    }
}

// Removes a texture from the places where the device still points to it: the effects, the cached
// framebuffers and the render targets. Has to run while the texture's surfaces are still alive,
// because they are asked which texture they belong to.
void RenderDevice::ForgetTexture(BaseTexture* texture) {
    for (GpuResource* resource : resources_)
        if (Effect* effect = dynamic_cast<Effect*>(resource)) effect->ForgetTexture(texture);
    for (auto it = framebuffers_.begin(); it != framebuffers_.end();) {
        bool uses = false;
        for (RenderSurface* surface : it->first)
            if (surface != nullptr && surface->GetTexture() == texture) uses = true;
        if (uses) {
            // Deleting the bound framebuffer unbinds it, and the driver may give its name to the
            // next one made. With the old name still remembered, BindFramebuffer would take that
            // new one for already bound.
            if (boundFramebuffer_ == it->second) boundFramebuffer_ = kUnknownFramebuffer;
            glDeleteFramebuffers(1, &it->second);
            it = framebuffers_.erase(it);
        } else {
            ++it;
        }
    }
    for (unsigned i = 0; i < kMaxRenderTargets; ++i) {
        if (targets_[i] != nullptr && targets_[i]->GetTexture() == texture) {
            targets_[i] = nullptr;
            targetsDirty_ = true;
        }
    }
    // Target 0 falls back to the back buffer with a viewport to match, so drawing has somewhere to
    // go. If the back buffer's own texture is the one going, the target stays empty instead.
    if (targets_[0] == nullptr) {
        RenderSurface* back = GetBackBuffer();
        if (back != nullptr && back->GetTexture() != texture) {
            targets_[0] = back;
            viewport_ = Viewport{0, 0, back->GetWidth(), back->GetHeight(), 0.0f, 1.0f};
            viewportDirty_ = true;
        }
    }
}

// Forgets which framebuffer was bound along with the cache, because the driver may hand the
// deleted names out again.
void RenderDevice::DeleteFramebuffers() {
    for (auto& entry : framebuffers_) glDeleteFramebuffers(1, &entry.second);
    framebuffers_.clear();
    boundFramebuffer_ = kUnknownFramebuffer;
    targetsDirty_ = true;
}

// glGetError gives one error a call, so it is asked until none is left. Only running out of memory
// is remembered; other codes are dropped here.
void RenderDevice::NoteErrors() {
    for (GLenum code = glGetError(); code != GL_NO_ERROR; code = glGetError())
        outOfMemory_ = outOfMemory_ || code == GL_OUT_OF_MEMORY;
}

// Finds or makes the framebuffer for a set of targets. One that is found is not bound, while a new
// one is left bound, so callers pass the result to BindFramebuffer or bind it themselves. The key
// holds surface pointers, which is why ForgetTexture must remove entries before a surface dies.
unsigned RenderDevice::FramebufferFor(const TargetSet& targets) {
    auto found = framebuffers_.find(targets);
    if (found != framebuffers_.end()) return found->second;

    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    boundFramebuffer_ = framebuffer;
    GLenum drawBuffers[kMaxRenderTargets];
    GLsizei count = 0;
    for (unsigned i = 0; i < kMaxRenderTargets; ++i) {
        RenderSurface* surface = targets[i];
        if (surface != nullptr) {
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, surface->target_,
                                   surface->GetTexture()->GetName(), GLint(surface->level_));
            drawBuffers[i] = GL_COLOR_ATTACHMENT0 + i;
            // The list must reach the last target in use, with GL_NONE in the gaps, so that shader
            // output i still goes to target i: targets 0 and 2 alone give a count of 3.
            count = GLsizei(i + 1);
        } else {
            drawBuffers[i] = GL_NONE;
        }
    }
    // The one depth-stencil buffer serves every target it covers; a larger
    // target draws without depth.
    RenderSurface* first = targets[0];
    // Only target 0 is measured. With a back buffer of 1280 x 720, a target of 512 x 512 gets
    // depth, but one of 1024 x 1024 is too tall and goes without.
    if (first != nullptr && first->GetWidth() <= parameters_.backBufferWidth &&
        first->GetHeight() <= parameters_.backBufferHeight) {
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  depthStencil_);
    }
    glDrawBuffers(count, drawBuffers);
    glReadBuffer(count > 0 ? GL_COLOR_ATTACHMENT0 : GL_NONE);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        // A target or buffer the driver ran out of memory for leaves the
        // framebuffer incomplete too: that is kept for CheckRenderTargets
        // to report, as what it is.
        NoteErrors();
        if (!outOfMemory_) LogError("Render targets cannot be combined (status 0x%x).", status);
    }
    // Kept even when it is incomplete, so the same bad combination is not built and logged again
    // on every draw.
    framebuffers_[targets] = framebuffer;
    return framebuffer;
}

// Binds for both reading and drawing. The early return relies on boundFramebuffer_ being set to
// unknown wherever the binding is changed without going through here.
void RenderDevice::BindFramebuffer(unsigned framebuffer) {
    if (framebuffer == boundFramebuffer_) return;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    boundFramebuffer_ = framebuffer;
}

// Shared by Clear and PrepareDraw. It acts on the dirty flags alone, so a method that binds
// another framebuffer, such as ColorFill or ReadSurface, has to raise targetsDirty_ itself.
void RenderDevice::ApplyTargetsAndViewport() {
    if (targetsDirty_) {
        BindFramebuffer(FramebufferFor(targets_));
        targetsDirty_ = false;
    }
    if (viewportDirty_) {
        glViewport(GLint(viewport_.x), GLint(viewport_.y), GLsizei(viewport_.width),
                   GLsizei(viewport_.height));
        glDepthRange(viewport_.minZ, viewport_.maxZ);
        viewportDirty_ = false;
    }
}

// Sends the states whose wanted value differs from the one last applied, or the whole set when
// forceStates_ is on. The comparison holds only as long as direct changes to the driver raise that
// flag.
void RenderDevice::ApplyStates() {
    if (!statesDirty_) return;
    auto changed = [this](RenderState state) {
        return forceStates_ || states_[Index(state)] != appliedStates_[Index(state)];
    };
    auto value = [this](RenderState state) { return states_[Index(state)]; };

    if (changed(RenderState::CullMode)) {
        // Rows run from the top, so the driver's window y grows downwards
        // like the screen's: its counter-clockwise is our clockwise.
        uint32_t mode = value(RenderState::CullMode);
        if (mode == CullClockwise || mode == CullCounterClockwise) {
            glEnable(GL_CULL_FACE);
            // Triangles that look clockwise on the screen are the driver's front faces, so
            // CullClockwise drops GL_FRONT and the default, CullCounterClockwise, drops GL_BACK.
            // Other values turn culling off.
            glCullFace(mode == CullClockwise ? GL_FRONT : GL_BACK);
        } else {
            glDisable(GL_CULL_FACE);
        }
    }
    if (changed(RenderState::DepthEnable)) {
        if (value(RenderState::DepthEnable))
            glEnable(GL_DEPTH_TEST);
        else
            glDisable(GL_DEPTH_TEST);
    }
    if (changed(RenderState::DepthWriteEnable))
        glDepthMask(value(RenderState::DepthWriteEnable) ? GL_TRUE : GL_FALSE);
    if (changed(RenderState::DepthFunc)) glDepthFunc(CompareOf(value(RenderState::DepthFunc)));
    if (changed(RenderState::AlphaBlendEnable)) {
        if (value(RenderState::AlphaBlendEnable))
            glEnable(GL_BLEND);
        else
            glDisable(GL_BLEND);
    }
    // OpenGL takes the four factors in one call and the two operations in another, so a change to
    // one of these states sends them all.
    if (changed(RenderState::SrcBlend) || changed(RenderState::DestBlend) ||
        changed(RenderState::BlendOp) || changed(RenderState::SeparateAlphaBlendEnable) ||
        changed(RenderState::SrcBlendAlpha) || changed(RenderState::DestBlendAlpha) ||
        changed(RenderState::BlendOpAlpha)) {
        bool separate = value(RenderState::SeparateAlphaBlendEnable) != 0;
        GLenum src = FactorOf(value(RenderState::SrcBlend)),
               dest = FactorOf(value(RenderState::DestBlend));
        GLenum op = OperationOf(value(RenderState::BlendOp));
        // Without separate alpha blending, alpha uses the colour factors and operation, and the
        // alpha states wait unused until it is switched on.
        GLenum srcAlpha = separate ? FactorOf(value(RenderState::SrcBlendAlpha)) : src;
        GLenum destAlpha = separate ? FactorOf(value(RenderState::DestBlendAlpha)) : dest;
        GLenum opAlpha = separate ? OperationOf(value(RenderState::BlendOpAlpha)) : op;
        glBlendFuncSeparate(src, dest, srcAlpha, destAlpha);
        glBlendEquationSeparate(op, opAlpha);
    }
    if (changed(RenderState::ColorWriteMask)) {
        uint32_t mask = value(RenderState::ColorWriteMask);
        glColorMask((mask & ColorWriteRed) != 0, (mask & ColorWriteGreen) != 0,
                    (mask & ColorWriteBlue) != 0, (mask & ColorWriteAlpha) != 0);
    }
    for (int i = 0; i < kStateCount; ++i) appliedStates_[i] = states_[i];
    statesDirty_ = forceStates_ = false;
}

// Describes the layout's elements to the bound vertex array: where each one's bytes lie, their
// type, and whether they advance per vertex or per instance. It runs again only after the layout,
// a stream or the drawing source has changed.
void RenderDevice::ApplyVertexInput() {
    if (indicesDirty_) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_ != nullptr ? indices_->GetName() : 0);
        indicesDirty_ = false;
    }
    if (!vertexInputDirty_) return;
    uint32_t wanted = 0;
    if (layout_ != nullptr) {
        for (const VertexElement& element : layout_->GetElements()) {
            int slot = VertexLayout::AttributeSlot(element.usage, element.usageIndex);
            // An element without an attribute slot, or naming a stream that does not exist, is
            // left out and the rest are still set up.
            if (slot < 0 || element.stream >= VertexLayout::kMaxStreams) continue;
            const Stream& stream = streams_[element.stream];
            GLuint buffer;
            uintptr_t offset = element.offset;
            GLsizei stride;
            // In a draw from memory stream 0 is replaced by streamBuffer_, which is filled from
            // its start, so the stream's own offset does not count. The other streams stay as they
            // were set.
            if (drawingFromMemory_ && element.stream == 0) {
                buffer = streamBuffer_;
                stride = GLsizei(memoryStride_);
            } else {
                // The slot is then not enabled, and shaders read the attribute's constant value
                // instead of an array.
                if (stream.buffer == nullptr) continue;
                buffer = stream.buffer->GetName();
                offset += stream.offset;
                stride = GLsizei(stream.stride);
            }
            // glVertexAttribPointer remembers the buffer bound at this moment, so the bind must
            // come before the calls below.
            glBindBuffer(GL_ARRAY_BUFFER, buffer);
            // With a buffer bound, OpenGL reads the pointer as a byte offset into it: a stream
            // offset of 64 and an element offset of 12 give 76.
            const void* pointer = reinterpret_cast<const void*>(offset);
            switch (element.type) {
                case VertexElementType::Float1:
                    glVertexAttribPointer(slot, 1, GL_FLOAT, GL_FALSE, stride, pointer);
                    break;
                case VertexElementType::Float2:
                    glVertexAttribPointer(slot, 2, GL_FLOAT, GL_FALSE, stride, pointer);
                    break;
                case VertexElementType::Float3:
                    glVertexAttribPointer(slot, 3, GL_FLOAT, GL_FALSE, stride, pointer);
                    break;
                case VertexElementType::Float4:
                    glVertexAttribPointer(slot, 4, GL_FLOAT, GL_FALSE, stride, pointer);
                    break;
                // Packed colours are stored blue, green, red, alpha.
                case VertexElementType::Color:
                    glVertexAttribPointer(slot, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                                          pointer);
                    break;
                case VertexElementType::UByte4:
                    glVertexAttribPointer(slot, 4, GL_UNSIGNED_BYTE, GL_FALSE, stride, pointer);
                    break;
            }
            // A divisor of 0 advances the attribute with each vertex; kStreamInstanceData | 1
            // leaves 1 once the flags are removed, one step an instance. It is set in both cases,
            // because the slot may still have a divisor from an earlier layout.
            bool perInstance = !(drawingFromMemory_ && element.stream == 0) &&
                               (stream.frequency & kStreamInstanceData);
            glVertexAttribDivisor(
                slot,
                perInstance ? (stream.frequency & ~(kStreamIndexedData | kStreamInstanceData)) : 0);
            wanted |= 1u << slot;
        }
    }
    // Switches only the slots that differ: with slots 0, 1 and 2 enabled and 0 and 2 wanted, slot
    // 1 alone is turned off. A slot left on could make a draw read from a buffer that is already
    // gone.
    for (unsigned slot = 0; slot < VertexLayout::kMaxSlots; ++slot) {
        uint32_t bit = 1u << slot;
        if ((wanted & bit) && !(enabledSlots_ & bit)) glEnableVertexAttribArray(slot);
        if (!(wanted & bit) && (enabledSlots_ & bit)) glDisableVertexAttribArray(slot);
    }
    enabledSlots_ = wanted;
    vertexInputDirty_ = false;
}

// Called once PrepareDraw has succeeded, so draws skipped for want of an effect do not appear in
// the recording.
void RenderDevice::RecordDraw(PrimitiveKind kind, uint32_t primitives, uint32_t instances,
                              uint32_t vertices, bool indexed, bool fromMemory) {
    if (recording_ == nullptr) return;
    DeviceEvent event;
    event.kind = DeviceEvent::Kind::Draw;
    event.primitive = kind;
    event.primitives = primitives;
    event.instances = instances;
    event.vertices = vertices;
    event.indexed = indexed;
    event.fromMemory = fromMemory;
    Record(event);
}

// Brings the driver up to date before a draw; on false the caller must not draw. Without an active
// effect there is no program to draw with, so the draw is counted in skippedDraws_ and the dirty
// flags stay up for the next one. The effect is flushed last, right before the draw call.
bool RenderDevice::PrepareDraw() {
    if (context_ == nullptr) return false;
    if (activeEffect_ == nullptr) {
        ++skippedDraws_;
        return false;
    }
    ApplyTargetsAndViewport();
    ApplyStates();
    ApplyVertexInput();
    activeEffect_->Flush();
    return true;
}

// Draws consecutive vertices without indices: a strip of 10 triangles from vertex 4 reads vertices
// 4 to 15. It draws one instance, whatever the stream frequencies say. Zero primitives return
// before PrepareDraw and do not count as skipped.
void RenderDevice::DrawPrimitive(PrimitiveKind kind, uint32_t startVertex,
                                 uint32_t primitiveCount) {
    if (primitiveCount == 0 || !PrepareDraw()) return;
    RecordDraw(kind, primitiveCount, 1, VertexCountOf(kind, primitiveCount), false, false);
    glDrawArrays(PrimitiveOf(kind), GLint(startVertex),
                 GLsizei(VertexCountOf(kind, primitiveCount)));
}

// Draws through the index buffer, adding baseVertex to each index read. Stream 0's frequency
// decides whether the draw is instanced. The vertexCount given by the caller goes to the recording
// alone; the number of indices follows from the kind and the primitives.
void RenderDevice::DrawIndexedPrimitive(PrimitiveKind kind, int32_t baseVertex, uint32_t minIndex,
                                        uint32_t vertexCount, uint32_t startIndex,
                                        uint32_t primitiveCount) {
    if (primitiveCount == 0) return;
    // Tested before PrepareDraw, so a draw that lacks both indices and an effect is counted once.
    if (indices_ == nullptr) {
        ++skippedDraws_;
        return;
    }
    if (!PrepareDraw()) return;
    GLenum type =
        indices_->GetFormat() == IndexFormat::Index16 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
    // A byte offset into the bound index buffer: start index 300 with two-byte indices is byte
    // 600.
    const void* offset =
        reinterpret_cast<const void*>(uintptr_t(startIndex) * indices_->GetIndexSize());
    GLsizei count = GLsizei(VertexCountOf(kind, primitiveCount));
    uint32_t frequency = streams_[0].frequency;
    if (frequency & kStreamIndexedData) {
        // What is left without the two flag bits is the number of instances; with none, nothing is
        // drawn or recorded.
        GLsizei instances = GLsizei(frequency & ~(kStreamIndexedData | kStreamInstanceData));
        if (instances == 0) return;
        RecordDraw(kind, primitiveCount, uint32_t(instances), vertexCount, true, false);
        glDrawElementsInstancedBaseVertex(PrimitiveOf(kind), count, type, offset, instances,
                                          baseVertex);
    } else {
        RecordDraw(kind, primitiveCount, 1, vertexCount, true, false);
        glDrawElementsBaseVertex(PrimitiveOf(kind), count, type, offset, baseVertex);
    }
}

// Copies the caller's vertices into streamBuffer_ and draws them as stream 0, so the caller's
// memory is free again on return. Stream 0 is empty afterwards: its buffer and frequency have to
// be set again before the next ordinary draw.
void RenderDevice::DrawPrimitiveFromMemory(PrimitiveKind kind, uint32_t primitiveCount,
                                           const void* vertices, uint32_t stride) {
    if (primitiveCount == 0 || vertices == nullptr || context_ == nullptr) return;
    uint32_t vertexCount = VertexCountOf(kind, primitiveCount);
    GLsizeiptr bytes = GLsizeiptr(vertexCount) * stride;
    glBindBuffer(GL_ARRAY_BUFFER, streamBuffer_);
    // The store only grows: after a draw of 4000 bytes, one of 1000 still asks for 4000.
    if (uint32_t(bytes) > streamBufferSize_) streamBufferSize_ = uint32_t(bytes);
    // A fresh store each time: earlier draws may still read the old one.
    glBufferData(GL_ARRAY_BUFFER, streamBufferSize_, nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, vertices);
    // Raised before PrepareDraw, whose ApplyVertexInput reads the flag and the stride to point
    // stream 0 at streamBuffer_.
    drawingFromMemory_ = true;
    memoryStride_ = stride;
    vertexInputDirty_ = true;
    if (PrepareDraw()) {
        RecordDraw(kind, primitiveCount, 1, vertexCount, false, true);
        glDrawArrays(PrimitiveOf(kind), 0, GLsizei(vertexCount));
    }
    // Done even if the draw was skipped. The attributes still point at streamBuffer_, so the
    // vertex input is marked dirty for the next draw to set up afresh.
    drawingFromMemory_ = false;
    streams_[0] = Stream();
    vertexInputDirty_ = true;
}

// This and the three creators below return null without a device. The caller owns the result,
// which may outlive the device: the destructor then takes its driver objects away and clears its
// device pointer.
std::unique_ptr<VertexBuffer> RenderDevice::CreateVertexBuffer(uint32_t size, bool dynamic) {
    if (context_ == nullptr) return nullptr;
    return std::make_unique<VertexBuffer>(this, size, dynamic);
}

std::unique_ptr<IndexBuffer> RenderDevice::CreateIndexBuffer(uint32_t size, IndexFormat format,
                                                             bool dynamic) {
    if (context_ == nullptr) return nullptr;
    return std::make_unique<IndexBuffer>(this, size, format, dynamic);
}

// A levels value of 0 asks for the full mip chain, as the file and fallback textures do; render
// targets made in this class pass 1.
std::unique_ptr<Texture> RenderDevice::CreateTexture(uint32_t width, uint32_t height,
                                                     unsigned levels, TextureUsage usage,
                                                     TextureFormat format) {
    if (context_ == nullptr || width == 0 || height == 0) return nullptr;
    return std::make_unique<Texture>(this, width, height, levels, format, usage);
}

std::unique_ptr<CubeTexture> RenderDevice::CreateCubeTexture(uint32_t size, unsigned levels,
                                                             TextureUsage usage,
                                                             TextureFormat format) {
    if (context_ == nullptr || size == 0) return nullptr;
    return std::make_unique<CubeTexture>(this, size, levels, format, usage);
}

// Decodes a DDS file for both file loaders and puts the path in front of the reason. Asking for
// the device first means that their Create calls, whose results they use directly, do not come
// back null for want of one.
bool RenderDevice::LoadImageFile(const std::string& path, DecodedImage& image,
                                 std::string* error) const {
    if (context_ == nullptr) {
        SetError(error, "the device does not exist");
        return false;
    }
    std::string reason;
    if (!DdsFile::Load(path, image, reason)) {
        SetError(error, path + ": " + reason);
        return false;
    }
    return true;
}

std::unique_ptr<Texture> RenderDevice::CreateTextureFromFile(const std::string& path,
                                                             std::string* error) {
    DecodedImage image;
    if (!LoadImageFile(path, image, error)) return nullptr;
    // A file without mip levels gets a full chain made from its picture; of
    // a cube map, the first face (+x) is taken.
    unsigned levels = image.levels > 1 ? image.levels : 0;
    std::unique_ptr<Texture> texture = CreateTexture(image.width, image.height, levels,
                                                     TextureUsage::Static, TextureFormat::Rgba8);
    // A file with 5 levels fills a texture of exactly 5. A file with one level fills level 0 of a
    // full chain, and the rest is then made from it.
    for (unsigned level = 0; level < image.levels; ++level)
        texture->SetLevelData(level, image.Level(0, level).data());
    if (image.levels == 1) texture->GenerateMipLevels();
    return texture;
}

// Like the flat loader, but a file that is not a cube map is refused, and the levels are filled
// for the six faces in the order of CubeFace.
std::unique_ptr<CubeTexture> RenderDevice::CreateCubeTextureFromFile(const std::string& path,
                                                                     std::string* error) {
    DecodedImage image;
    if (!LoadImageFile(path, image, error)) return nullptr;
    if (!image.cube) {
        SetError(error, path + ": not a cube map");
        return nullptr;
    }
    unsigned levels = image.levels > 1 ? image.levels : 0;
    std::unique_ptr<CubeTexture> texture =
        CreateCubeTexture(image.width, levels, TextureUsage::Static, TextureFormat::Rgba8);
    for (unsigned face = 0; face < 6; ++face)
        for (unsigned level = 0; level < image.levels; ++level)
            texture->SetFaceData(static_cast<CubeFace>(face), level,
                                 image.Level(face, level).data());
    if (image.levels == 1) texture->GenerateMipLevels();
    return texture;
}

// A picture to stand in for a missing one: 64 pixels with cells of 8 give 8 x 8 squares. It needs
// no file, so the null it passes on comes from a missing device.
std::unique_ptr<Texture> RenderDevice::CreateFallbackTexture() {
    std::unique_ptr<Texture> texture =
        CreateTexture(64, 64, 0, TextureUsage::Static, TextureFormat::Rgba8);
    if (texture == nullptr) return nullptr;
    texture->SetLevelData(0, Checkerboard(64, 8).data());
    texture->GenerateMipLevels();
    return texture;
}

// The six faces show the same squares. The mip levels are made last, since they are computed from
// level 0 of each face.
std::unique_ptr<CubeTexture> RenderDevice::CreateFallbackCubeTexture() {
    std::unique_ptr<CubeTexture> texture =
        CreateCubeTexture(64, 0, TextureUsage::Static, TextureFormat::Rgba8);
    if (texture == nullptr) return nullptr;
    std::vector<uint8_t> pixels = Checkerboard(64, 8);
    for (unsigned face = 0; face < 6; ++face)
        texture->SetFaceData(static_cast<CubeFace>(face), 0, pixels.data());
    texture->GenerateMipLevels();
    return texture;
}

std::unique_ptr<Effect> RenderDevice::CreateEffectFromFile(const std::string& path,
                                                           std::string* messages) {
    // Binary, so the parser gets the bytes of the file as they are, line ends included.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        SetError(messages, path + ": cannot open the file");
        return nullptr;
    }
    std::ostringstream text;
    text << file.rdbuf();
    return CreateEffectFromText(text.str(), path, messages);
}

// Parses the text, then compiles it for this device; fileName names the source in messages. Null
// means failure, with the reason in messages.
std::unique_ptr<Effect> RenderDevice::CreateEffectFromText(const std::string& text,
                                                           const std::string& fileName,
                                                           std::string* messages) {
    std::string log;
    if (context_ == nullptr) {
        SetError(messages, fileName + ": the device does not exist");
        return nullptr;
    }
    EffectSource source;
    if (!EffectSource::Parse(text, fileName, source, log)) {
        SetError(messages, log);
        return nullptr;
    }
    std::unique_ptr<Effect> effect = Effect::Compile(this, source, fileName, log);
    // Set on success too, so warnings reach the caller; an empty log replaces whatever text was
    // there before.
    SetError(messages, log);
    return effect;
}

// Copies a surface into four bytes a pixel, red first. Row 0 comes out first and is the top row,
// as the surfaces are held that way, so nothing is flipped. On false the pixels are left alone.
// Reading waits for the drawing that is still under way, so it is slow within a frame.
bool RenderDevice::ReadSurface(RenderSurface* surface, std::vector<uint8_t>& pixels) {
    if (context_ == nullptr || surface == nullptr || surface->GetFormat() != TextureFormat::Rgba8)
        return false;
    BindFramebuffer(FramebufferFor(TargetSet{surface, nullptr, nullptr, nullptr}));
    pixels.resize(size_t(surface->GetWidth()) * surface->GetHeight() * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, GLsizei(surface->GetWidth()), GLsizei(surface->GetHeight()), GL_RGBA,
                 GL_UNSIGNED_BYTE, pixels.data());
    targetsDirty_ = true;
    return true;
}

// The same for surfaces of one float a pixel.
bool RenderDevice::ReadSurfaceFloats(RenderSurface* surface, std::vector<float>& values) {
    if (context_ == nullptr || surface == nullptr ||
        surface->GetFormat() != TextureFormat::R32Float)
        return false;
    BindFramebuffer(FramebufferFor(TargetSet{surface, nullptr, nullptr, nullptr}));
    values.resize(size_t(surface->GetWidth()) * surface->GetHeight());
    // Four-byte values fill rows of a multiple of four bytes, so this alignment adds no padding.
    // Both read methods set it themselves, because the setting stays in the driver.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, GLsizei(surface->GetWidth()), GLsizei(surface->GetHeight()), GL_RED,
                 GL_FLOAT, values.data());
    targetsDirty_ = true;
    return true;
}

// To be called after other code has used the driver directly. The vertex array and program are
// bound again at once, and the rest is marked for the next draw. enabledSlots_ is kept as it is,
// so that other code must leave the attribute arrays of vertexArray_ alone.
void RenderDevice::InvalidateDriverState() {
    if (context_ == nullptr) return;
    glBindVertexArray(vertexArray_);
    glUseProgram(program_);
    boundFramebuffer_ = kUnknownFramebuffer;
    targetsDirty_ = viewportDirty_ = statesDirty_ = forceStates_ = true;
    vertexInputDirty_ = indicesDirty_ = true;
    glDisable(GL_SCISSOR_TEST);
}

// Lets code that expects OpenGL's bottom row first draw over the back buffer. The picture is
// copied upside down into upright_, drawn on, and copied back the same way, so the two flips
// cancel out: at a height of 600, row 0 goes to row 599 and returns. The function passed in must
// not be empty.
void RenderDevice::DrawUpright(const std::function<void()>& draw) {
    RenderSurface* back = GetBackBuffer();
    if (context_ == nullptr || back == nullptr) return;
    GLint width = GLint(back->GetWidth()), height = GLint(back->GetHeight());
    // Kept between calls and made again when the back buffer's size has changed.
    if (upright_ == nullptr || upright_->GetWidth() != back->GetWidth() ||
        upright_->GetHeight() != back->GetHeight())
        upright_ = CreateTexture(back->GetWidth(), back->GetHeight(), 1, TextureUsage::RenderTarget,
                                 TextureFormat::Rgba8);
    GLuint backFramebuffer = FramebufferFor(TargetSet{back, nullptr, nullptr, nullptr});
    GLuint uprightFramebuffer =
        FramebufferFor(TargetSet{upright_->GetSurfaceLevel(0), nullptr, nullptr, nullptr});
    glDisable(GL_SCISSOR_TEST);
    // These binds go past BindFramebuffer and leave boundFramebuffer_ out of date, which
    // InvalidateDriverState mends at the end.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, backFramebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, uprightFramebuffer);
    glBlitFramebuffer(0, 0, width, height, 0, height, width, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, uprightFramebuffer);
    glViewport(0, 0, width, height);
    draw();
    // The callback may have left the test on, and it would clip the copy back.
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, uprightFramebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, backFramebuffer);
    glBlitFramebuffer(0, 0, width, height, 0, height, width, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    InvalidateDriverState();
}

// Makes the effect the one that draws use, until EndEffectPass or the next call here. The program
// is switched only when it differs from the last one, so program_ must match what the driver
// really has in use.
void RenderDevice::BeginEffectPass(Effect* effect, unsigned program) {
    activeEffect_ = effect;
    if (program != program_) {
        glUseProgram(program);
        program_ = program;
    }
}

// Ending a pass that another effect has since replaced changes nothing. The program stays in use,
// which spares a switch if the same one comes next.
void RenderDevice::EndEffectPass(Effect* effect) {
    if (activeEffect_ == effect) activeEffect_ = nullptr;
}

// For a program about to be deleted. The driver may give its name to a later program, and
// BeginEffectPass would then take that one for already in use and skip glUseProgram.
void RenderDevice::ForgetProgram(unsigned program) {
    if (program_ == program) {
        glUseProgram(0);
        program_ = 0;
    }
}

}  // namespace Vantorin
