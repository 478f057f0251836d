// The whole frame of the renderer on a scene the size of the main level at
// 1280 x 720: about 400 models (a tenth of them skinned), 150 point lights,
// three spot lights, the default directional light and the sky.
//
// BM_Frame draws it through Graphics. BM_BareFrame issues the same draws
// with OpenGL calls alone: the same effect files' shaders, meshes, textures
// and samplers, targets, clears, render states and passes, so that it draws
// the engine's picture (`same_picture`, the share of its pixels that match,
// should be 1). The ratio is what the engine's frame costs above the
// driver's work (under a software rasterizer the fragment work of the
// passes is most of both); both print their draws and clears a frame.
// BM_PointLights/<n> draws a frame of n point lights with the instanced
// pass, against BM_PointLightsSingle/<n>, a frame without them followed by
// one single-light pass per light into the same light map.

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Goals.h"
#include "core/GameObject.h"
#include "core/Math.h"
#include "core/Quaternion.h"
#include "core/Vector4.h"
#include "platform/CubeTexture.h"
#include "platform/DeviceRecording.h"
#include "platform/EffectSource.h"
#include "platform/RenderDevice.h"
#include "platform/Texture.h"
#include "platform/VertexLayout.h"
#include "rendering/Camera.h"
#include "rendering/GeometryPass.h"
#include "rendering/Graphics.h"
#include "rendering/GraphicsHarness.h"
#include "rendering/Light.h"
#include "rendering/Mesh.h"
#include "rendering/Model.h"
#include "rendering/ModelData.h"
#include "rendering/ModelFile.h"
#include "rendering/Skel.h"
#include "rendering/SkeletonAnimator.h"
#include "rendering/Sky.h"

namespace {

using namespace Vantorin;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kModels = 400;
constexpr int kPointLights = 150;

// Where the scene's things go: a grid filling the view of a camera at
// z = -1500.
Vector3 Spot(int i, int count) {
    const int columns = int(std::ceil(std::sqrt(float(count) * 16.0f / 9.0f)));
    const int row = i / columns, column = i % columns;
    const int rows = (count + columns - 1) / columns;
    return Vector3((float(column) - float(columns - 1) / 2.0f) * 480.0f / float(columns) * 1.9f,
                   (float(row) - float(rows - 1) / 2.0f) * 270.0f / float(rows) * 1.9f,
                   float((i * 37) % 60));
}

// The engine at 1280 x 720 with its assets, a camera and the scene.
// Off screen unless the caller chose a video driver: set before the window
// opens.
struct OffscreenVideo {
    OffscreenVideo() { setenv("SDL_VIDEODRIVER", "offscreen", 0); }
};

class Engine : OffscreenVideo, GraphicsHarness {
public:
    Engine(int modelCount, int lightCount, int spotCount) : GraphicsHarness(kWidth, kHeight) {
        graphics_->presentParams_.interval = PresentInterval::Immediate;
        graphics_->LoadAssets();
        // The game lets the loading picture go with the first level.
        if (GameObject* loading = graphics_->loadingObject_.Get()) loading->Destroy();
        factory_.Update();
        MakeObject(Vector3(0, 0, -1500))->AddComponent("Camera", new Camera);
        for (int i = 0; i < modelCount; ++i) {
            GameObject* object = MakeObject(
                Spot(i, modelCount),
                QuaternionRotationAxis(Vector3(1, 1, 0).GetNormalized(), 0.1f * float(i)));
            Model* model = new Model;
            const bool skinned = i % 10 == 0;
            model->modelName_ = skinned ? "Worm" : (i % 2 ? "Crate" : "Sphere");
            model->textureName_ = skinned ? "skin" : "rock";
            const float size = skinned ? 6.0f : 9.0f;
            model->size_ = Vector3(size, size, size);
            object->AddComponent("Model", model);
        }
        for (int i = 0; i < lightCount; ++i) {
            Light* light = new Light(Vector3(), Vector3(1.0f, 0.6f, 0.3f), Light::Point);
            light->radius_ = 60.0f;
            MakeObject(Spot(i, lightCount) + Vector3(0, 0, -40))->AddComponent("Light", light);
        }
        for (int i = 0; i < spotCount; ++i) {
            Light* light = new Light(Vector3(), Vector3(0.4f, 0.6f, 1.0f), Light::Spot);
            light->radius_ = 900.0f;
            light->coneScale_ = Vector3(250, 250, 1000);
            light->spotDirection_[0] = 0.0f;
            light->spotDirection_[2] = 1.0f;
            MakeObject(Vector3(-300.0f + 300.0f * float(i), 0, -600))->AddComponent("Light", light);
        }
        for (GameObject* object : objects_) object->Initialize();
        graphics_->Update();
    }

    using GraphicsHarness::graphics_;
};

// The processor time of every thread of the program, the rasterizer's
// included, in seconds.
double ProcessSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// What a frame benchmark timed: its frame's draws and clears, and the
// processor time of all threads per frame (the work done, whatever the
// load of the machine; the time shown is the frame's real time, as the
// rasterizer's threads draw beside the program's own).
void Describe(benchmark::State& state, double processSeconds, size_t draws, size_t clears) {
    state.counters["models"] = double(kModels);
    state.counters["point_lights"] = double(kPointLights);
    state.counters["draws"] = double(draws);
    state.counters["clears"] = double(clears);
    state.counters["cpu_ms"] = processSeconds * 1e3 / double(state.iterations());
}

void BM_Frame(benchmark::State& state) {
    Engine engine(kModels, kPointLights, 3);
    const double start = ProcessSeconds();
    for (auto _ : state) {
        engine.graphics_->Update();
        glFinish();
    }
    const double took = ProcessSeconds() - start;
    // What one frame asked of the driver, recorded after the timed ones.
    DeviceRecording recording;
    engine.graphics_->GetDevice()->SetRecording(&recording);
    engine.graphics_->Update();
    engine.graphics_->GetDevice()->SetRecording(nullptr);
    glFinish();
    Describe(state, took, recording.Count(DeviceEvent::Kind::Draw),
             recording.Count(DeviceEvent::Kind::Fill) + 1);
}

// One program of an effect file's functions, compiled with OpenGL alone.
struct BareProgram {
    GLuint program = 0;
    GLint Uniform(const char* name) const { return glGetUniformLocation(program, name); }
};

BareProgram Compile(const std::string& file, const std::string& vertex,
                    const std::string& fragment) {
    std::ifstream in("Shaders/" + file);
    std::stringstream text;
    text << in.rdbuf();
    EffectSource source;
    std::string error;
    BareProgram result;
    if (!EffectSource::Parse(text.str(), file, source, error)) return result;
    const ShaderFunction* v = source.FindFunction(ShaderStage::Vertex, vertex);
    const ShaderFunction* f = source.FindFunction(ShaderStage::Fragment, fragment);
    if (v == nullptr || f == nullptr) return result;
    auto stage = [&](GLenum kind, const ShaderFunction& function) {
        const std::string code = source.ShaderText(function);
        const char* pointer = code.c_str();
        GLuint shader = glCreateShader(kind);
        glShaderSource(shader, 1, &pointer, nullptr);
        glCompileShader(shader);
        return shader;
    };
    result.program = glCreateProgram();
    glAttachShader(result.program, stage(GL_VERTEX_SHADER, *v));
    glAttachShader(result.program, stage(GL_FRAGMENT_SHADER, *f));
    glLinkProgram(result.program);
    GLint linked = GL_FALSE;
    glGetProgramiv(result.program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        char log[1024] = {};
        glGetProgramInfoLog(result.program, sizeof(log), nullptr, log);
        fprintf(stderr, "%s %s/%s: %s\n", file.c_str(), vertex.c_str(), fragment.c_str(), log);
        glDeleteProgram(result.program);
        result.program = 0;
    }
    return result;
}

GLuint Texture2D(GLint format, GLenum layout, GLenum type) {
    GLuint texture;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, format, kWidth, kHeight, 0, layout, type, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    return texture;
}

// A mesh in a vertex array of its own: the static or skinned layout.
struct BareMesh {
    GLuint array = 0;
    GLsizei indices = 0;
    bool skinned = false;
};

BareMesh Upload(const Mesh& mesh) {
    BareMesh bare;
    bare.indices = GLsizei(mesh.indexCount_);
    bare.skinned = mesh.format_ == Mesh::kSkinnedFormat;
    GLuint buffers[2];
    glGenVertexArrays(1, &bare.array);
    glBindVertexArray(bare.array);
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(mesh.vertexData_.size()), mesh.vertexData_.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh.indexData_.size() * 4),
                 mesh.indexData_.data(), GL_STATIC_DRAW);
    const GLsizei stride = GLsizei(mesh.stride_);
    auto attribute = [&](VertexUsage usage, int components, GLenum type, bool normalized,
                         size_t offset) {
        const GLuint slot = GLuint(VertexLayout::AttributeSlot(usage, 0));
        glEnableVertexAttribArray(slot);
        glVertexAttribPointer(slot, components, type, normalized, stride,
                              reinterpret_cast<void*>(offset));
    };
    attribute(VertexUsage::Position, 3, GL_FLOAT, false, 0);
    attribute(VertexUsage::Normal, 3, GL_FLOAT, false, 12);
    attribute(VertexUsage::TexCoord, 2, GL_FLOAT, false, 24);
    if (bare.skinned) {
        attribute(VertexUsage::BlendWeight, 4, GL_FLOAT, false, 32);
        attribute(VertexUsage::BlendIndices, 4, GL_UNSIGNED_BYTE, false, 48);
    }
    return bare;
}

// The picture in the bound read framebuffer, RGBA rows as the window shows
// them from the top.
std::vector<uint8_t> ReadPicture() {
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// The share of pixels of two pictures whose channels differ by at most a few
// steps (rounding between the two ways of drawing).
double SameShare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size() || a.empty()) return 0.0;
    size_t same = 0;
    for (size_t i = 0; i < a.size(); i += 4) {
        bool close = true;
        for (size_t c = 0; c < 3; ++c)
            close = close && std::abs(int(a[i + c]) - int(b[i + c])) <= 4;
        same += close;
    }
    return double(same) / double(a.size() / 4);
}

void SetMatrix(GLint location, const Matrix& matrix) {
    glUniformMatrix4fv(location, 1, GL_FALSE, &matrix.m[0][0]);
}

// The engine's sky sphere in a vertex array of its own.
BareMesh SkySphere() {
    const Sky::Sphere sphere = Sky::MakeSphere();
    const std::vector<float>& positions = sphere.positions;
    const std::vector<uint32_t>& indices = sphere.indices;
    BareMesh bare;
    bare.indices = GLsizei(indices.size());
    GLuint buffers[2];
    glGenVertexArrays(1, &bare.array);
    glBindVertexArray(bare.array);
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(positions.size() * 4), positions.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 4), indices.data(),
                 GL_STATIC_DRAW);
    const GLuint slot = GLuint(VertexLayout::AttributeSlot(VertexUsage::Position, 0));
    glEnableVertexAttribArray(slot);
    glVertexAttribPointer(slot, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
    return bare;
}

// A sampler object as an effect file's sampler line makes it.
GLuint Sampler(GLint filter, GLint mipFilter, GLint address) {
    GLuint sampler;
    glGenSamplers(1, &sampler);
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, mipFilter);
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, filter);
    for (GLenum axis : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R})
        glSamplerParameteri(sampler, axis, address);
    return sampler;
}

// The frame of BM_Frame with OpenGL calls: the same effect code, meshes,
// textures and samplers, targets, clears, passes, draws and values (every
// model is in view), without the device, the effects' parameter tables or
// the engine's lists. Uniform locations are looked up once, as a program
// written for this one scene would.
void BM_BareFrame(benchmark::State& state) {
    // The engine makes the window, the context and the scene's records; the
    // loop below talks to OpenGL only.
    Engine engine(kModels, kPointLights, 3);
    Graphics& graphics = *engine.graphics_;
    // The engine's picture of the scene: the presented back buffer is left
    // bound for reading.
    graphics.Update();
    const std::vector<uint8_t> enginePicture = ReadPicture();
    graphics.GetDevice()->InvalidateDriverState();
    glBindVertexArray(0);

    const BareProgram sky = Compile("Sky.fx", "Sphere", "Sky");
    const BareProgram flat = Compile("GPass.fx", "Static", "Surface");
    const BareProgram skin = Compile("GPass.fx", "Skinned", "Surface");
    const BareProgram directional = Compile("DirectionalLight.fx", "ScreenQuad", "Directional");
    const BareProgram points = Compile("PointLight.fx", "Instanced", "Instanced");
    const BareProgram spot = Compile("SpotLight.fx", "Cone", "Spot");
    const BareProgram edge = Compile("edgeShader.fx", "ScreenQuad", "ColorEdgeDetect");
    const BareProgram combine = Compile("MPass.fx", "ScreenQuad", "Combine");
    for (const BareProgram* program :
         {&sky, &flat, &skin, &directional, &points, &spot, &edge, &combine})
        if (program->program == 0) {
            state.SkipWithError("an effect did not compile");
            return;
        }

    std::map<std::string, BareMesh> meshes;
    for (const char* name : {"Crate", "Sphere", "Worm", "Cone"})
        meshes[name] = Upload(*graphics.GetModel(name)->mesh_);
    const BareMesh& sphere = meshes["Sphere"];
    const BareMesh& cone = meshes["Cone"];
    const BareMesh skySphere = SkySphere();

    // Targets: colour, normal, depth, light, the post effect's, the picture;
    // one depth buffer.
    GLuint colour = Texture2D(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE),
           normal = Texture2D(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE),
           depth = Texture2D(GL_R32F, GL_RED, GL_FLOAT),
           light = Texture2D(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE),
           edged = Texture2D(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE),
           picture = Texture2D(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
    GLuint depthBuffer;
    glGenRenderbuffers(1, &depthBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kWidth, kHeight);
    auto framebuffer = [&](std::vector<GLuint> textures) {
        GLuint name;
        glGenFramebuffers(1, &name);
        glBindFramebuffer(GL_FRAMEBUFFER, name);
        std::vector<GLenum> attachments;
        for (size_t i = 0; i < textures.size(); ++i) {
            glFramebufferTexture2D(GL_FRAMEBUFFER, GLenum(GL_COLOR_ATTACHMENT0 + i), GL_TEXTURE_2D,
                                   textures[i], 0);
            attachments.push_back(GLenum(GL_COLOR_ATTACHMENT0 + i));
        }
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  depthBuffer);
        glDrawBuffers(GLsizei(attachments.size()), attachments.data());
        return name;
    };
    const GLuint geometryTargets = framebuffer({colour, normal, depth});
    const GLuint lightTarget = framebuffer({light});
    const GLuint edgeTarget = framebuffer({edged});
    const GLuint pictureTarget = framebuffer({picture});

    // The full-screen quad and the instance records.
    GLuint quadArray, quadBuffer, instanceBuffer;
    glGenVertexArrays(1, &quadArray);
    glBindVertexArray(quadArray);
    const float quad[4][5] = {
        {-1, 1, 0, 0, 0}, {-1, -1, 0, 0, 1}, {1, -1, 0, 1, 1}, {1, 1, 0, 1, 0}};
    glGenBuffers(1, &quadBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, quadBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
    const GLuint positionSlot = GLuint(VertexLayout::AttributeSlot(VertexUsage::Position, 0));
    const GLuint uvSlot = GLuint(VertexLayout::AttributeSlot(VertexUsage::TexCoord, 1));
    glEnableVertexAttribArray(positionSlot);
    glVertexAttribPointer(positionSlot, 3, GL_FLOAT, GL_FALSE, 20, nullptr);
    glEnableVertexAttribArray(uvSlot);
    glVertexAttribPointer(uvSlot, 2, GL_FLOAT, GL_FALSE, 20, reinterpret_cast<void*>(12));
    glBindVertexArray(sphere.array);
    glGenBuffers(1, &instanceBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    glBufferData(GL_ARRAY_BUFFER, 40 * kPointLights, nullptr, GL_STREAM_DRAW);
    const struct {
        VertexUsage usage;
        unsigned index;
        int components;
        size_t offset;
    } instanceElements[] = {{VertexUsage::Position, 1, 3, 0},
                            {VertexUsage::TexCoord, 1, 1, 12},
                            {VertexUsage::TexCoord, 2, 1, 16},
                            {VertexUsage::TexCoord, 3, 2, 20},
                            {VertexUsage::TexCoord, 4, 3, 28}};
    for (const auto& element : instanceElements) {
        const GLuint slot = GLuint(VertexLayout::AttributeSlot(element.usage, element.index));
        glEnableVertexAttribArray(slot);
        glVertexAttribPointer(slot, element.components, GL_FLOAT, GL_FALSE, 40,
                              reinterpret_cast<void*>(element.offset));
        glVertexAttribDivisor(slot, 1);
    }
    glBindVertexArray(0);

    // The scene as the engine holds it.
    struct Drawn {
        const BareMesh* mesh;
        GLuint texture;
        Matrix world, translation, normal;
        float colour[4];
        std::vector<Matrix> bones;
    };
    const GLuint damage = graphics.GetTexture("damage")->GetName(),
                 toon = graphics.GetTexture("toonshader")->GetName(),
                 cube = graphics.sky_.GetCubeMap()->GetName();
    std::vector<Drawn> drawn;
    for (const Model& model : graphics.GetModels()) {
        Drawn d;
        d.mesh = &meshes[model.modelName_];
        d.texture = graphics.GetTexture(model.textureName_)->GetName();
        const Matrix rotation =
            MatrixRotationQuaternion(QuaternionNormalize(model.GetTransform()->rotation_));
        d.translation = MatrixTranslation(model.GetTransform()->position_);
        d.world = MatrixScaling(model.size_) * rotation * d.translation;
        d.normal = MatrixScaling(1.0f / model.size_.x, 1.0f / model.size_.y, 1.0f / model.size_.z) *
                   rotation;
        std::memcpy(d.colour, model.colour_, sizeof(d.colour));
        if (const SkeletonAnimator* animator = model.GetAnimator())
            for (size_t b = 0; b < animator->boneMatrices_.size(); ++b)
                d.bones.push_back(animator->skeleton_->bones_[b].offsetMatrix *
                                  animator->boneMatrices_[b]);
        drawn.push_back(d);
    }
    std::vector<float> records;
    for (const Light& l : graphics.GetPointLights())
        records.insert(records.end(),
                       {l.position_.x, l.position_.y, l.position_.z, l.radius_, l.intensity_,
                        0.5f / kWidth, 0.5f / kHeight, l.colour_.x, l.colour_.y, l.colour_.z});
    std::vector<const Light*> spots;
    for (const Light& l : graphics.GetSpotLights()) spots.push_back(&l);
    const Light& sun = *graphics.GetDirectionalLights().begin();

    const Matrix view = graphics.view_, projection = graphics.projection_;
    const Matrix viewProjection = view * projection, inverse = MatrixInverse(viewProjection);
    const Vector3 eye = graphics.cameraPosition_;
    const float glow = LavaGlow(0.0f);
    const float halfPixel[2] = {0.5f / kWidth, 0.5f / kHeight};
    // The samplers of the effect files: linear and wrapped for the models'
    // textures, linear and clamped for the sky, point and clamped for the
    // targets the light and post passes read.
    const GLuint wrapped = Sampler(GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR, GL_REPEAT),
                 clamped = Sampler(GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR, GL_CLAMP_TO_EDGE),
                 point = Sampler(GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE);
    auto bindTexture = [](GLenum target, GLuint texture, GLuint sampler, int unit) {
        glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        glBindTexture(target, texture);
        glBindSampler(GLuint(unit), sampler);
    };
    // Each program's samplers read fixed units.
    auto units = [](const BareProgram& program, std::vector<const char*> names) {
        glUseProgram(program.program);
        for (size_t unit = 0; unit < names.size(); ++unit)
            glUniform1i(program.Uniform(names[unit]), GLint(unit));
    };
    units(sky, {"gEnvMap"});
    units(flat, {"texture0", "damage"});
    units(skin, {"texture0", "damage"});
    units(directional, {"NormalTex", "DepthTex", "ToonTex", "ColorTex"});
    units(points, {"NormalTex", "DepthTex", "ColorTex"});
    units(spot, {"NormalTex", "DepthTex", "ToonTex", "ColorTex"});
    units(edge, {"ColorMap", "DepthMap"});
    units(combine, {"ColorTex", "LightMapTex"});

    struct ModelUniforms {
        GLint worldViewProj, inverse, world, worldView, view, normalWorld, colour, glow, bones;
    };
    auto modelUniforms = [](const BareProgram& p) {
        return ModelUniforms{p.Uniform("worldViewProj"),
                             p.Uniform("InvertViewProjection"),
                             p.Uniform("world"),
                             p.Uniform("worldView"),
                             p.Uniform("View"),
                             p.Uniform("normalWorld"),
                             p.Uniform("color"),
                             p.Uniform("lavaGlow"),
                             p.Uniform("WorldMatrixArray")};
    };
    const ModelUniforms flatUniforms = modelUniforms(flat), skinUniforms = modelUniforms(skin);
    const GLint skyWVP = sky.Uniform("gWVP");
    const GLint spotWorld = spot.Uniform("World"), spotWVP = spot.Uniform("wvp"),
                spotPosition = spot.Uniform("lightPosition"),
                spotRadius = spot.Uniform("lightRadius"), spotColour = spot.Uniform("Color"),
                spotIntensity = spot.Uniform("lightIntensity"),
                spotFallOff = spot.Uniform("spotFallOff"), spotC0 = spot.Uniform("c0"),
                spotC1 = spot.Uniform("c1"), spotC2 = spot.Uniform("c2"),
                spotIn = spot.Uniform("spotIn"), spotOut = spot.Uniform("spotOut"),
                spotDirection = spot.Uniform("spotDir");
    const float zero[4] = {0, 0, 0, 0}, far[4] = {1.0f / 255.0f, 0, 0, 0};

    size_t draws = 0;
    const double start = ProcessSeconds();
    for (auto _ : state) {
        draws = 0;
        // Depth, then every target cleared as the engine clears them.
        glBindFramebuffer(GL_FRAMEBUFFER, geometryTargets);
        glViewport(0, 0, kWidth, kHeight);
        glDepthMask(GL_TRUE);
        glClearBufferfi(GL_DEPTH_STENCIL, 0, 1.0f, 0);
        glClearBufferfv(GL_COLOR, 0, zero);
        glClearBufferfv(GL_COLOR, 1, zero);
        glClearBufferfv(GL_COLOR, 2, far);
        glBindFramebuffer(GL_FRAMEBUFFER, edgeTarget);
        glClearBufferfv(GL_COLOR, 0, zero);
        glBindFramebuffer(GL_FRAMEBUFFER, lightTarget);
        glClearBufferfv(GL_COLOR, 0, zero);

        // Geometry: the sky, then every model.
        glBindFramebuffer(GL_FRAMEBUFFER, geometryTargets);
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glUseProgram(sky.program);
        glDisable(GL_CULL_FACE);
        glDepthMask(GL_FALSE);
        SetMatrix(skyWVP,
                  MatrixRotationY(graphics.sky_.angle_) * MatrixTranslation(eye) * viewProjection);
        bindTexture(GL_TEXTURE_CUBE_MAP, cube, clamped, 0);
        glBindVertexArray(skySphere.array);
        glDrawElements(GL_TRIANGLES, skySphere.indices, GL_UNSIGNED_INT, nullptr);
        ++draws;
        glDepthMask(GL_TRUE);
        // The device's counter-clockwise culling: its rows run from the top.
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CCW);
        glCullFace(GL_BACK);
        for (const Drawn& d : drawn) {
            const bool skinned = d.mesh->skinned;
            const BareProgram& program = skinned ? skin : flat;
            const ModelUniforms& u = skinned ? skinUniforms : flatUniforms;
            glUseProgram(program.program);
            SetMatrix(u.worldViewProj, d.world * viewProjection);
            SetMatrix(u.inverse, inverse);
            SetMatrix(u.world, d.translation);
            SetMatrix(u.worldView, d.world * view);
            SetMatrix(u.view, view);
            SetMatrix(u.normalWorld, d.normal);
            glUniform4fv(u.colour, 1, d.colour);
            glUniform1f(u.glow, glow);
            bindTexture(GL_TEXTURE_2D, d.texture, wrapped, 0);
            bindTexture(GL_TEXTURE_2D, damage, wrapped, 1);
            if (!d.bones.empty())
                glUniformMatrix4fv(u.bones, GLsizei(d.bones.size()), GL_FALSE, &d.bones[0].m[0][0]);
            glBindVertexArray(d.mesh->array);
            glDrawElements(GL_TRIANGLES, d.mesh->indices, GL_UNSIGNED_INT, nullptr);
            ++draws;
        }

        // Lights, added into the light map.
        glBindFramebuffer(GL_FRAMEBUFFER, lightTarget);
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        glDisable(GL_CULL_FACE);
        glUseProgram(directional.program);
        bindTexture(GL_TEXTURE_2D, normal, point, 0);
        bindTexture(GL_TEXTURE_2D, depth, point, 1);
        bindTexture(GL_TEXTURE_2D, toon, point, 2);
        bindTexture(GL_TEXTURE_2D, colour, 0, 3);
        SetMatrix(directional.Uniform("InvView"), MatrixInverse(view));
        SetMatrix(directional.Uniform("Projection"), projection);
        SetMatrix(directional.Uniform("InvertViewProjection"), inverse);
        glUniform3f(directional.Uniform("CameraPosition"), eye.x, eye.y, eye.z);
        glUniform3f(directional.Uniform("LightDirection"), sun.position_.x, sun.position_.y,
                    sun.position_.z);
        glUniform3f(directional.Uniform("Color"), sun.colour_.x, sun.colour_.y, sun.colour_.z);
        glUniform1f(directional.Uniform("Intensity"), sun.intensity_);
        glBindVertexArray(quadArray);
        glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
        ++draws;
        // Light volumes show their far side (clockwise culling), so a camera
        // inside one is still lit.
        glEnable(GL_CULL_FACE);
        glCullFace(GL_FRONT);
        glUseProgram(points.program);
        bindTexture(GL_TEXTURE_2D, normal, point, 0);
        bindTexture(GL_TEXTURE_2D, depth, point, 1);
        bindTexture(GL_TEXTURE_2D, colour, 0, 2);
        glUniform3f(points.Uniform("CameraPosition"), eye.x, eye.y, eye.z);
        SetMatrix(points.Uniform("VP"), viewProjection);
        SetMatrix(points.Uniform("Projection"), projection);
        SetMatrix(points.Uniform("InvertViewProjection"), inverse);
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(records.size() * 4), records.data(),
                     GL_STREAM_DRAW);
        glBindVertexArray(sphere.array);
        glDrawElementsInstanced(GL_TRIANGLES, sphere.indices, GL_UNSIGNED_INT, nullptr,
                                GLsizei(records.size() / 10));
        ++draws;
        glUseProgram(spot.program);
        bindTexture(GL_TEXTURE_2D, normal, point, 0);
        bindTexture(GL_TEXTURE_2D, depth, point, 1);
        bindTexture(GL_TEXTURE_2D, toon, 0, 2);
        bindTexture(GL_TEXTURE_2D, colour, 0, 3);
        SetMatrix(spot.Uniform("View"), view);
        SetMatrix(spot.Uniform("Projection"), projection);
        SetMatrix(spot.Uniform("InvertViewProjection"), inverse);
        glUniform3f(spot.Uniform("CameraPosition"), eye.x, eye.y, eye.z);
        glUniform2fv(spot.Uniform("HalfVector"), 1, halfPixel);
        glBindVertexArray(cone.array);
        for (const Light* l : spots) {
            const Matrix world = MatrixScaling(l->coneScale_) *
                                 MatrixRotationQuaternion(l->GetTransform()->rotation_) *
                                 MatrixTranslation(l->position_);
            SetMatrix(spotWorld, world);
            SetMatrix(spotWVP, world * viewProjection);
            glUniform3f(spotPosition, l->position_.x, l->position_.y, l->position_.z);
            glUniform1f(spotRadius, l->radius_);
            glUniform3f(spotColour, l->colour_.x, l->colour_.y, l->colour_.z);
            glUniform1f(spotIntensity, l->intensity_);
            glUniform1f(spotFallOff, l->spotFallOff_);
            glUniform1f(spotC0, l->c0_);
            glUniform1f(spotC1, l->c1_);
            glUniform1f(spotC2, l->c2_);
            glUniform1f(spotIn, l->spotInner_);
            glUniform1f(spotOut, l->spotOuter_);
            const Vector4 direction = Vector4Transform(
                Vector4(l->spotDirection_[0], l->spotDirection_[1], l->spotDirection_[2], 0.0f),
                view);
            glUniform4f(spotDirection, direction.x, direction.y, direction.z, direction.w);
            glDrawElements(GL_TRIANGLES, cone.indices, GL_UNSIGNED_INT, nullptr);
            ++draws;
        }
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);

        // Outlines, then colour times light onto the picture, presented.
        glBindFramebuffer(GL_FRAMEBUFFER, edgeTarget);
        glUseProgram(edge.program);
        bindTexture(GL_TEXTURE_2D, colour, point, 0);
        bindTexture(GL_TEXTURE_2D, depth, point, 1);
        glUniform2fv(edge.Uniform("HalfVector"), 1, halfPixel);
        glUniform4f(edge.Uniform("edgeColor"), 0, 0, 0, 1);
        glUniform1f(edge.Uniform("width"), float(kWidth));
        glUniform1f(edge.Uniform("height"), float(kHeight));
        glUniform1f(edge.Uniform("blurWeight"), 0.2f);
        glUniform1f(edge.Uniform("cameraZ"), std::max(2.0f, std::fabs(eye.z)));
        glBindVertexArray(quadArray);
        glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
        ++draws;
        glBindFramebuffer(GL_FRAMEBUFFER, pictureTarget);
        glUseProgram(combine.program);
        bindTexture(GL_TEXTURE_2D, edged, point, 0);
        bindTexture(GL_TEXTURE_2D, light, point, 1);
        glUniform2fv(combine.Uniform("HalfVector"), 1, halfPixel);
        glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
        ++draws;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, pictureTarget);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, kWidth, kHeight, 0, kHeight, kWidth, 0, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
        SDL_GL_SwapWindow(graphics.GetDevice()->GetWindow());
        glFinish();
        if (const GLenum error = glGetError(); error != GL_NO_ERROR) {
            state.SkipWithError(("OpenGL error " + std::to_string(error)).c_str());
            break;
        }
    }
    // The depth buffer and the five targets.
    Describe(state, ProcessSeconds() - start, draws, 6);
    // Whether the twin drew the engine's picture, so that it did the same work.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, pictureTarget);
    state.counters["same_picture"] = SameShare(enginePicture, ReadPicture());
    glBindVertexArray(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glUseProgram(0);
    for (GLuint unit = 0; unit < 4; ++unit) glBindSampler(unit, 0);
    for (GLuint sampler : {wrapped, clamped, point}) glDeleteSamplers(1, &sampler);
    graphics.GetDevice()->InvalidateDriverState();
}

// A frame with n point lights over a screen of models: drawn by the
// instanced pass, or (single) a frame without them followed by one
// single-light pass per light into the same light map.
void PointLights(benchmark::State& state, bool instanced) {
    const int count = int(state.range(0));
    Engine engine(100, instanced ? count : 0, 0);
    Graphics& graphics = *engine.graphics_;
    graphics.maxPointLights_ = 0;
    std::vector<std::unique_ptr<Light>> singles;
    if (!instanced) {
        for (int i = 0; i < count; ++i) {
            singles.push_back(std::make_unique<Light>(Spot(i, count) + Vector3(0, 0, -40),
                                                      Vector3(1.0f, 0.6f, 0.3f), Light::Point));
            Light& light = *singles.back();
            light.radius_ = 60.0f;
            light.halfPixel_[0] = 0.5f / float(kWidth);
            light.halfPixel_[1] = 0.5f / float(kHeight);
            light.colourTexture_ = graphics.TargetTexture(TargetColor);
            light.normalTexture_ = graphics.TargetTexture(TargetNormal);
            light.depthTexture_ = graphics.TargetTexture(TargetDepth);
            light.cameraPosition_ = Vector3(0, 0, -1500);
        }
    }
    RenderDevice& device = *graphics.GetDevice();
    for (auto _ : state) {
        graphics.Update();
        if (!instanced) {
            device.SetRenderTarget(0, graphics.TargetSurface(TargetLight));
            device.SetRenderState(RenderState::AlphaBlendEnable, 1);
            for (auto& light : singles) PointLightSinglePass(*light);
            device.SetRenderState(RenderState::AlphaBlendEnable, 0);
        }
        glFinish();
    }
}

void BM_PointLights(benchmark::State& state) {
    PointLights(state, true);
}

void BM_PointLightsSingle(benchmark::State& state) {
    PointLights(state, false);
}

BENCHMARK(BM_Frame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

const bool kGoals = Bench::AddGoals({
    {"frame over bare", "real time of BM_Frame's frame over that of BM_BareFrame", 1.3,
     [](const Bench::Figures& f) { return Bench::Ratio(f, "BM_Frame", "BM_BareFrame", "time"); },
     "BM_Frame"},
});
BENCHMARK(BM_PointLights)
    ->Arg(50)
    ->Arg(150)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_PointLightsSingle)
    ->Arg(50)
    ->Arg(150)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
