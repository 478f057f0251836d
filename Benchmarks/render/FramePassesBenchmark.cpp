// One frame of the deferred renderer's shape at 1280 x 720: five full-screen
// passes, one into each screen-sized target (each reading the one before),
// then a combine pass into the back buffer, presented. BM_FramePasses goes
// through the render device and its effects; BM_BareFramePasses does the
// same work with OpenGL calls alone. Their ratio is the layer's overhead.

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/Effect.h"
#include "platform/GpuBuffer.h"
#include "platform/HiddenGLWindow.h"
#include "platform/RenderDevice.h"
#include "platform/Texture.h"
#include "platform/VertexLayout.h"

namespace {

using namespace Vantorin;

// Both versions take every size from these two, so the window, the five targets and the back
// buffer match exactly. The final blit relies on that, copying pixel for pixel with no scaling.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// There is no #version line because Compile puts one in front, and GLSL accepts it only at the
// start. Locations 0 and 3 are the attribute indices that BM_BareFramePasses enables by number, so
// change them together.
const char* const kVertexSource = R"(
layout(location = 0) in vec3 position;
layout(location = 3) in vec2 uv;
out vec2 texCoord;
void main() { gl_Position = vec4(position, 1.0); texCoord = uv; }
)";

// Halving the input keeps the frame-to-frame feedback bounded. A red channel fed back through tint
// 0.1 settles where x = 0.5x + 0.1, at 0.2.
const char* const kPassSource = R"(
uniform sampler2D previous;
uniform vec4 tint;
in vec2 texCoord;
out vec4 result;
void main() { result = texture(previous, texCoord) * 0.5 + tint; }
)";

const char* const kCombineSource = R"(
uniform sampler2D colour;
uniform sampler2D light;
in vec2 texCoord;
out vec4 result;
void main() { result = texture(colour, texCoord) * texture(light, texCoord); }
)";

// Each row is x, y, z, u, v: five floats, so a stride of 20 bytes with uv at byte 12. The corners
// run around the edge, as a triangle fan needs.
const float kQuad[4][5] = {{-1, 1, 0, 0, 0}, {-1, -1, 0, 0, 1}, {1, -1, 0, 1, 1}, {1, 1, 0, 1, 0}};

// The driver hint has to come before SDL_InitSubSystem, which picks the video driver. Returns null
// if SDL cannot start, so callers must test the result.
SDL_Window* MakeWindow() {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
    return OpenHiddenGLWindow("bench", kWidth, kHeight);
}

// Set-up happens before the state loop and is not timed. The device is declared first and so
// destroyed last, after the effect, buffer and targets made from it.
void RunFramePasses(benchmark::State& state, SDL_Window* window) {
    RenderDevice device;
    PresentParameters parameters;
    parameters.backBufferWidth = kWidth;
    parameters.backBufferHeight = kHeight;
    parameters.interval = PresentInterval::Immediate;
    std::string error;
    if (window == nullptr || !device.Create(window, parameters, &error)) {
        // With a null window Create is never called, so the message ends after "no device: ".
        state.SkipWithError(("no device: " + error).c_str());
        return;
    }
    // Builds one effect with two techniques that share vertex shader V. Culling and depth are off,
    // matching the state the bare version draws with.
    std::string text = "@vertex V\n" + std::string(kVertexSource) + "@fragment Pass\n" +
                       kPassSource + "@fragment Combine\n" + kCombineSource +
                       "@technique Pass\n@pass vertex=V fragment=Pass cull=none depth=off\n"
                       "@technique Combine\n@pass vertex=V fragment=Combine cull=none depth=off\n";
    std::string messages;
    std::unique_ptr<Effect> effect = device.CreateEffectFromText(text, "bench.fx", &messages);
    if (effect == nullptr) {
        state.SkipWithError(messages.c_str());
        return;
    }
    VertexLayout layout({{0, 0, VertexElementType::Float3, VertexUsage::Position, 0},
                         {0, 12, VertexElementType::Float2, VertexUsage::TexCoord, 1}});
    std::unique_ptr<VertexBuffer> buffer = device.CreateVertexBuffer(sizeof(kQuad));
    std::memcpy(buffer->Lock(0, 0, LockNone), kQuad, sizeof(kQuad));
    buffer->Unlock();
    std::vector<std::unique_ptr<Texture>> targets;
    for (int i = 0; i < 5; ++i) {
        // Target 3 is a single-channel float and the rest are 8-bit RGBA. The bare version makes
        // the same exception at the same index, which keeps the bandwidth comparable.
        TextureFormat format = i == 3 ? TextureFormat::R32Float : TextureFormat::Rgba8;
        targets.push_back(
            device.CreateTexture(kWidth, kHeight, 1, TextureUsage::RenderTarget, format));
    }
    RenderSurface* back = device.GetBackBuffer();
    const float tint[4] = {0.1f, 0.2f, 0.3f, 1.0f};

    for (auto _ : state) {
        device.BeginScene();
        // Layout, stream and technique are set again for each target although their values stay
        // the same, so their cost is counted five times a frame.
        for (int i = 0; i < 5; ++i) {
            device.ColorFill(targets[i]->GetSurfaceLevel(0), 0);
            device.SetRenderTarget(0, targets[i]->GetSurfaceLevel(0));
            device.SetVertexLayout(&layout);
            device.SetStreamSource(0, buffer.get(), 0, 20);
            effect->SetTechnique("Pass");
            // (i + 4) % 5 is the index before i, wrapping round: pass 1 reads target 0, and pass 0
            // reads target 4 as the previous frame left it. A pass therefore never samples the
            // target it is drawing to.
            effect->SetTexture("previous", targets[(i + 4) % 5].get());
            effect->SetVector("tint", tint);
            effect->Begin();
            effect->BeginPass(0);
            // The count here is in triangles, so 2 uses the four corners; glDrawArrays below
            // counts vertices and is given 4.
            device.DrawPrimitive(PrimitiveKind::TriangleFan, 0, 2);
            effect->EndPass();
            effect->End();
        }
        // The combine draw sets no layout or stream of its own and relies on those left by the
        // last pass.
        device.SetRenderTarget(0, back);
        effect->SetTechnique("Combine");
        effect->SetTexture("colour", targets[1].get());
        effect->SetTexture("light", targets[4].get());
        effect->Begin();
        effect->BeginPass(0);
        device.DrawPrimitive(PrimitiveKind::TriangleFan, 0, 2);
        effect->EndPass();
        effect->End();
        device.EndScene();
        device.Present();
        // Waits for the GPU to finish, so each iteration includes the drawing and not just the
        // queuing of commands.
        glFinish();
    }
}

// The device lives inside RunFramePasses, so it is gone before its window is destroyed here.
void BM_FramePasses(benchmark::State& state) {
    SDL_Window* window = MakeWindow();
    RunFramePasses(state, window);
    if (window != nullptr) SDL_DestroyWindow(window);
}

GLuint Compile(GLenum stage, const std::string& body) {
    std::string text = "#version 330 core\n" + body;
    const char* pointer = text.c_str();
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &pointer, nullptr);
    glCompileShader(shader);
    return shader;
}

GLuint Link(GLuint vertex, GLuint fragment) {
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    return program;
}

void BM_BareFramePasses(benchmark::State& state) {
    SDL_Window* window = MakeWindow();
    SDL_GLContext context = window != nullptr ? SDL_GL_CreateContext(window) : nullptr;
    if (context == nullptr) {
        state.SkipWithError("no context");
        return;
    }
    // Acts on the current context, which SDL_GL_CreateContext has just set. Zero means no wait for
    // vertical sync, like PresentInterval::Immediate above.
    SDL_GL_SetSwapInterval(0);
    GLuint vertex = Compile(GL_VERTEX_SHADER, kVertexSource);
    GLuint pass = Link(vertex, Compile(GL_FRAGMENT_SHADER, kPassSource));
    GLuint combine = Link(vertex, Compile(GL_FRAGMENT_SHADER, kCombineSource));
    GLint previous = glGetUniformLocation(pass, "previous"),
          tint = glGetUniformLocation(pass, "tint");
    // glUniform1i writes to the program in use, so combine must be bound first. The sampler units
    // stay with the program and need setting only once.
    glUseProgram(combine);
    glUniform1i(glGetUniformLocation(combine, "colour"), 0);
    glUniform1i(glGetUniformLocation(combine, "light"), 1);

    // The vertex array records the attribute set-up and stays bound, so the loop needs no vertex
    // calls. The buffer must be bound before glVertexAttribPointer, which captures it.
    GLuint array, buffer;
    glGenVertexArrays(1, &array);
    glBindVertexArray(array);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(kQuad), kQuad, GL_STATIC_DRAW);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 20, nullptr);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, 20, reinterpret_cast<void*>(12));
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(3);

    // One depth buffer serves all six framebuffers, which works because they are the same size and
    // depth testing is off.
    GLuint textures[6], framebuffers[6], depth;
    glGenTextures(6, textures);
    glGenFramebuffers(6, framebuffers);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kWidth, kHeight);
    for (int i = 0; i < 6; ++i) {
        glBindTexture(GL_TEXTURE_2D, textures[i]);
        if (i == 3)
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R32F, kWidth, kHeight, 0, GL_RED, GL_FLOAT, nullptr);
        else
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         nullptr);
        // The default minifying filter expects mip levels, but only level 0 is allocated. Without
        // this the texture would be incomplete and could not be sampled properly.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffers[i]);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textures[i], 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  depth);
    }
    const float zero[4] = {0, 0, 0, 0};
    const float tintValue[4] = {0.1f, 0.2f, 0.3f, 1.0f};
    glDisable(GL_DEPTH_TEST);
    glViewport(0, 0, kWidth, kHeight);

    // The sixth texture is the back buffer, presented turned over as the device does.
    for (auto _ : state) {
        for (int i = 0; i < 5; ++i) {
            glBindFramebuffer(GL_FRAMEBUFFER, framebuffers[i]);
            glClearBufferfv(GL_COLOR, 0, zero);
            glUseProgram(pass);
            glUniform1i(previous, 0);
            glUniform4fv(tint, 1, tintValue);
            // Needed on every pass, because the combine step leaves unit 1 active and the bind
            // would otherwise go there.
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, textures[(i + 4) % 5]);
            glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffers[5]);
        glUseProgram(combine);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, textures[1]);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, textures[4]);
        glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffers[5]);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // The destination runs from kHeight down to 0, which flips the image: source row 0 lands
        // on row 719.
        glBlitFramebuffer(0, 0, kWidth, kHeight, 0, kHeight, kWidth, 0, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
        SDL_GL_SwapWindow(window);
        glFinish();
    }
    // The context must still be current for these deletes, so it goes after them, and the window
    // last.
    glDeleteTextures(6, textures);
    glDeleteFramebuffers(6, framebuffers);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
}

// Wall-clock time is used because time spent blocked in glFinish may not show up as CPU time.
BENCHMARK(BM_FramePasses)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareFramePasses)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
