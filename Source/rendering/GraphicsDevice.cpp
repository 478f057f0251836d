// The device's own set-up and recovery: the vertex layouts, the full-screen
// and unit quads, the instance buffer, the render surfaces, and what goes
// and comes back with a lost device.

#include <cstring>
#include <memory>
#include <string>

#include "core/Assert.h"
#include "platform/GpuBuffer.h"
#include "platform/RenderDevice.h"
#include "platform/Texture.h"
#include "platform/TweakScreen.h"
#include "platform/VertexLayout.h"
#include "platform/Window.h"
#include "rendering/Graphics.h"
#include "rendering/Mesh.h"
#include "rendering/ParticleManager.h"
#include "rendering/TextManager.h"

namespace Vantorin {

namespace {

// The full-screen quad: position, normal (left unwritten), four texture
// values, then the texture coordinates of the screen (v = 0 at the top).
struct QuadVertex {
    float position[3];
    float normal[3];
    float texture0[4];
    float texture1[2];
};
static_assert(sizeof(QuadVertex) == 48, "the full-screen passes read 48-byte vertices");

// The unit quad of sprites: position and texture coordinates.
struct SpriteVertex {
    float position[3];
    float texture[2];
};
static_assert(sizeof(SpriteVertex) == Graphics::kUnitQuadStride, "sprites read 20-byte vertices");

constexpr uint32_t kInstanceRecordSize = 40;
constexpr uint32_t kInstanceCapacity = 1000;

template <class T>
void Fill(VertexBuffer* buffer, const T* vertices, size_t count) {
    if (buffer == nullptr) return;
    if (void* target = buffer->Lock(0, 0, LockNone))
        std::memcpy(target, vertices, sizeof(T) * count);
    buffer->Unlock();
}

}  // namespace

Surface::~Surface() = default;

uint32_t Graphics::WholePixels(float size) {
    // Past the type's range the conversion would be undefined: it saturates.
    if (!(size > 0.0f)) return 0;
    return size < 4294967296.0f ? static_cast<uint32_t>(size) : UINT32_MAX;
}

const VertexLayout* Graphics::GetMeshLayout() const {
    return &Mesh::Layout(Mesh::kStaticFormat);
}

void Graphics::CreateLayoutsAndScreenQuad() {
    using Type = VertexElementType;
    using Usage = VertexUsage;
    quadDeclaration_ = std::make_unique<VertexLayout>(
        std::vector<VertexElement>{{0, 0, Type::Float3, Usage::Position, 0},
                                   {0, 12, Type::Float3, Usage::Normal, 0},
                                   {0, 24, Type::Float4, Usage::TexCoord, 0},
                                   {0, 40, Type::Float2, Usage::TexCoord, 1}});
    instanceDeclaration_ = std::make_unique<VertexLayout>(
        std::vector<VertexElement>{{0, 0, Type::Float3, Usage::Position, 0},
                                   {0, 12, Type::Float3, Usage::Normal, 0},
                                   {0, 24, Type::Float2, Usage::TexCoord, 0},
                                   {1, 0, Type::Float3, Usage::Position, 1},
                                   {1, 12, Type::Float1, Usage::TexCoord, 1},
                                   {1, 16, Type::Float1, Usage::TexCoord, 2},
                                   {1, 20, Type::Float2, Usage::TexCoord, 3},
                                   {1, 28, Type::Float3, Usage::TexCoord, 4}});

    const QuadVertex screen[4] = {{{-1, 1, 0}, {0, 0, 0}, {1, 0, 0, 1}, {0, 0}},
                                  {{-1, -1, 0}, {0, 0, 0}, {0, 1, 0, 1}, {0, 1}},
                                  {{1, -1, 0}, {0, 0, 0}, {0, 0, 1, 1}, {1, 1}},
                                  {{1, 1, 0}, {0, 0, 0}, {0, 0, 0, 1}, {1, 0}}};
    screenQuad_ = device_->CreateVertexBuffer(sizeof(screen));
    Fill(screenQuad_.get(), screen, 4);
}

bool Graphics::MakeDeviceAndTargets(const Window& window, std::string* error) {
    presentParams_.backBufferWidth = WholePixels(float(window.GetWidth()));
    presentParams_.backBufferHeight = WholePixels(float(window.GetHeight()));
    const bool created = device_->Create(window, presentParams_, error);
    const auto makeTargets = [this] {
        CreateLayoutsAndScreenQuad();
        shaderManager_.Attach(device_.get(), quadDeclaration_.get(), screenQuad_.get());
        shaderManager_.CreateRenderTargets();
    };
    makeTargets();
    if (!created || device_->CheckRenderTargets(error)) return created;
    // The size was inside the driver's limits but not its memory: the device
    // goes, its context before the window may be made anew, and what was
    // made on it is made again on none.
    device_ = std::make_unique<RenderDevice>();
    makeTargets();
    return false;
}

void Graphics::CreateUnitQuadAndInstanceBuffer() {
    const SpriteVertex unit[4] = {{{-0.5f, -0.5f, 0}, {0, 1}},
                                  {{-0.5f, 0.5f, 0}, {0, 0}},
                                  {{0.5f, -0.5f, 0}, {1, 1}},
                                  {{0.5f, 0.5f, 0}, {1, 0}}};
    unitQuad_ = device_->CreateVertexBuffer(sizeof(unit));
    Fill(unitQuad_.get(), unit, 4);
    quadBounds_ = Bounds::Empty();
    ComputeBounds(quadBounds_, sizeof(SpriteVertex), &unit[0].position[0], 4);

    instanceBuffer_ = device_->CreateVertexBuffer(kInstanceRecordSize * kInstanceCapacity);
}

Texture* Graphics::CreateSurface(float width, float height, int& index) {
    Surface* surface = new Surface();
    surface->width = width;
    surface->height = height;
    MakeSurfaceTexture(*surface);
    surfaces_.push_back(surface);
    index = int(surfaces_.size()) - 1;
    return surface->texture.get();
}

void Graphics::ReleaseSurface(int index) {
    if (index < 0 || size_t(index) >= surfaces_.size()) return;
    Surface* surface = surfaces_[size_t(index)];
    surface->surface = nullptr;
    surface->texture.reset();
    surface->width = surface->height = 0.0f;
}

void Graphics::MakeSurfaceTexture(Surface& surface) {
    surface.texture =
        device_->CreateTexture(WholePixels(surface.width), WholePixels(surface.height), 1,
                               TextureUsage::RenderTarget, TextureFormat::Rgba8);
    surface.surface = surface.texture != nullptr ? surface.texture->GetSurfaceLevel(0) : nullptr;
}

bool Graphics::CheckDevice() {
    // The driver never loses the device (another program taking the screen
    // or a mode change leaves it intact), so a frame is skipped only when
    // there is no device at all.
    return device_ == nullptr || !device_->IsCreated();
}

void Graphics::OnLostDevice() {
    TextManager::Instance().Release();
    shaderManager_.OnLostDevice();
    if (particles_ != nullptr) particles_->OnLostDevice();
#if VANTORIN_DEVELOPMENT
    TwWindowSize(0, 0);
#endif
    for (Surface* surface : surfaces_) {
        surface->surface = nullptr;
        surface->texture.reset();
    }
}

void Graphics::OnResetDevice() {
    shaderManager_.OnResetDevice();
    TextManager::Instance().Initialize(device_.get());
    if (particles_ != nullptr) particles_->OnResetDevice();
#if VANTORIN_DEVELOPMENT
    TwWindowSize(int(presentParams_.backBufferWidth), int(presentParams_.backBufferHeight));
#endif
    for (Surface* surface : surfaces_) {
        // A released slot stays empty.
        if (WholePixels(surface->width) == 0 || WholePixels(surface->height) == 0) continue;
        MakeSurfaceTexture(*surface);
        VANTORIN_ASSERT(AssertError,
                        surface->texture == nullptr && WholePixels(surface->width) > 0 &&
                            WholePixels(surface->height) > 0,
                        "Couldn't recreate surface.");
    }
}

}  // namespace Vantorin
