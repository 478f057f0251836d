#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "HiddenGLWindow.h"
#include "platform/BaseTexture.h"
#include "platform/Effect.h"
#include "platform/GpuBuffer.h"
#include "platform/RenderDevice.h"
#include "platform/Texture.h"
#include "platform/VertexLayout.h"

namespace Vantorin {

// One hidden window and device for a whole suite (making a context costs a
// tenth of a second or more); every test starts from a device reset to a
// small back buffer with default states.
class DeviceTest : public ::testing::Test {
protected:
    static constexpr uint32_t kWidth = 32;
    static constexpr uint32_t kHeight = 16;

    static void SetUpTestSuite() {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window_ = OpenHiddenGLWindow("test", int(kWidth), int(kHeight));
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        device_ = new RenderDevice();
        std::string error;
        ASSERT_TRUE(device_->Create(window_, Parameters(kWidth, kHeight), &error)) << error;
    }

    static void TearDownTestSuite() {
        delete device_;
        device_ = nullptr;
        if (window_ != nullptr) SDL_DestroyWindow(window_);
        window_ = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    void SetUp() override {
        ASSERT_NE(device_, nullptr);
        std::string error;
        ASSERT_TRUE(device_->Reset(Parameters(kWidth, kHeight), &error)) << error;
        device_->Clear(ClearTarget | ClearDepth | ClearStencil, 0, 1.0f, 0);
    }

    static PresentParameters Parameters(uint32_t w, uint32_t h) {
        PresentParameters parameters;
        parameters.backBufferWidth = w;
        parameters.backBufferHeight = h;
        parameters.interval = PresentInterval::Immediate;
        return parameters;
    }

    RenderDevice& Device() { return *device_; }

    std::unique_ptr<Effect> MakeEffect(const std::string& text) {
        std::string messages;
        std::unique_ptr<Effect> effect = device_->CreateEffectFromText(text, "test.fx", &messages);
        EXPECT_NE(effect, nullptr) << messages;
        return effect;
    }

    // Pixel (x, y) of an RGBA8 surface, from its top-left corner.
    static std::vector<uint8_t> Pixel(const std::vector<uint8_t>& pixels, uint32_t surfaceWidth,
                                      uint32_t x, uint32_t y) {
        const uint8_t* p = &pixels[(size_t(y) * surfaceWidth + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }

    std::vector<uint8_t> BackBufferPixel(uint32_t x, uint32_t y) {
        std::vector<uint8_t> pixels;
        EXPECT_TRUE(device_->ReadSurface(device_->GetBackBuffer(), pixels));
        return Pixel(pixels, kWidth, x, y);
    }

    static inline SDL_Window* window_ = nullptr;
    static inline RenderDevice* device_ = nullptr;
};

// A vertex shader V that passes positions through as clip coordinates.
inline const std::string kPassThroughVertex = R"(@vertex V
layout(location = POSITION0) in vec3 position;
void main() { gl_Position = vec4(position, 1.0); }
)";

// V and a fragment shader F that writes white: the smallest effect text, to
// which tests append the techniques and passes they need.
inline const std::string kWhiteShaders = kPassThroughVertex + R"(@fragment F
out vec4 colour;
void main() { colour = vec4(1.0); }
)";

// Vertices of position, packed colour and one pair of texture coordinates.
struct TestVertex {
    float x, y, z;
    uint32_t color;
    float u, v;
};

inline const VertexLayout& TestLayout() {
    static const VertexLayout layout(
        {{0, 0, VertexElementType::Float3, VertexUsage::Position, 0},
         {0, 12, VertexElementType::Color, VertexUsage::Color, 0},
         {0, 16, VertexElementType::Float2, VertexUsage::TexCoord, 0}});
    return layout;
}

// Passes vertices through `transform`, colours them with the vertex colour
// times `tint`, optionally textured.
inline const char* kBasicEffect = R"(
// A comment before the first section is allowed.
@common
uniform mat4 transform = mat4(1.0);
uniform vec4 tint = vec4(1.0);
uniform sampler2D picture;

@vertex Plain
layout(location = POSITION0) in vec3 position;
layout(location = COLOR0) in vec4 color;
layout(location = TEXCOORD0) in vec2 uv;
out vec4 vertexColor;
out vec2 vertexUv;
void main() {
    gl_Position = transform * vec4(position, 1.0);
    vertexColor = color;
    vertexUv = uv;
}

@fragment Flat
in vec4 vertexColor;
in vec2 vertexUv;
layout(location = TARGET0) out vec4 result;
void main() { result = vertexColor * tint; }

@fragment Textured
in vec4 vertexColor;
in vec2 vertexUv;
layout(location = TARGET0) out vec4 result;
void main() { result = texture(picture, vertexUv) * tint; }

@sampler picture filter=point mipfilter=none address=clamp

@technique Flat
@pass vertex=Plain fragment=Flat

@technique Textured
@pass vertex=Plain fragment=Textured cull=none
)";

// A quad over the whole target: corners in clip space, texture v = 0 at the top.
inline std::vector<TestVertex> FullQuad(uint32_t color) {
    return {{-1, 1, 0.5f, color, 0, 0},
            {1, 1, 0.5f, color, 1, 0},
            {1, -1, 0.5f, color, 1, 1},
            {-1, -1, 0.5f, color, 0, 1}};
}

}  // namespace Vantorin
