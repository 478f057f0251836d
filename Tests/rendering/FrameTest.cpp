#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "AssertRecorder.h"
#include "GoldenImage.h"
#include "GraphicsHarness.h"
#include "core/Factory.h"
#include "core/GameObject.h"
#include "core/Quaternion.h"
#include "core/Transform.h"
#include "core/TweakBar.h"
#include "core/TweakLibrary.h"
#include "core/Vector4.h"
#include "platform/BaseTexture.h"
#include "platform/DeviceRecording.h"
#include "platform/Effect.h"
#include "platform/GpuBuffer.h"
#include "platform/RenderDevice.h"
#include "platform/Texture.h"
#include "rendering/Camera.h"
#include "rendering/DebugDraw.h"
#include "rendering/Graphics.h"
#include "rendering/Light.h"
#include "rendering/Mesh.h"
#include "rendering/Model.h"
#include "rendering/ModelData.h"
#include "rendering/ParticleManager.h"
#include "rendering/SkeletonAnimator.h"
#include "rendering/Sprite.h"
#include "rendering/Text.h"

namespace Vantorin {
namespace {

using Kind = DeviceEvent::Kind;
constexpr int kFrameWidth = 64, kFrameHeight = 48;

// A 64 x 48 window with the graphics system, its textures and models
// loaded, and a camera at z = -600 looking along +z; the frame's device
// calls can be recorded.
class FrameTest : public ::testing::Test, protected GraphicsHarness {
protected:
    FrameTest() : GraphicsHarness(kFrameWidth, kFrameHeight) {
        graphics_->LoadAssets();
        // The loading screen's object goes once the assets are in.
        factory_.DestroyAll();
        camera_ = MakeCamera(Vector3(0, 0, -600));
    }
    ~FrameTest() override {
        if (graphics_ != nullptr) Device().SetRecording(nullptr);
        DeleteObjects();
        for (Light* light : freeLights_) delete light;
        DebugDraw::Clear();
    }

    RenderDevice& Device() { return *graphics_->GetDevice(); }
    Camera* MakeCamera(const Vector3& position) {
        GameObject* object = MakeObject(position);
        Camera* camera = new Camera;
        object->AddComponent("Camera", camera);
        object->Initialize();
        return camera;
    }
    Model* MakeModel(const char* name, const char* texture, float size, const Vector3& position,
                     const Quaternion& rotation = Quaternion()) {
        GameObject* object = MakeObject(position, rotation);
        Model* model = new Model;
        model->modelName_ = name;
        model->textureName_ = texture;
        model->size_ = Vector3(size, size, size);
        object->AddComponent("Model", model);
        object->Initialize();
        return model;
    }
    Light* MakeLight(int32_t kind, const Vector3& position, float radius,
                     const Vector3& colour = Vector3(1, 1, 1)) {
        GameObject* object = MakeObject(position);
        Light* light = new Light(Vector3(), colour, kind);
        light->radius_ = radius;
        object->AddComponent("Light", light);
        object->Initialize();
        return light;
    }
    void Destroy(Component* component) { DeleteObject(component->GetOwner()); }
    // An explosion with live particles, a world sprite and a world text.
    bool MakeOverlays() {
        if (graphics_->GetParticles()->CreateExplosion(0, 0) == nullptr) return false;
        graphics_->GetParticles()->Update(1.0f / 60.0f);
        Sprite* sprite = new Sprite;
        sprite->textureName_ = "sheet";
        sprite->size_ = Vector2(40, 40);
        GameObject* spriteObject = MakeObject(Vector3(20, 0, 0));
        spriteObject->AddComponent("Sprite", sprite);
        spriteObject->Initialize();
        Text* text = new Text;
        text->fontName_ = "font";
        text->size_ = 20.0f;
        text->worldSpace_ = true;
        GameObject* textObject = MakeObject(Vector3(-20, 0, 0));
        textObject->AddComponent("Text", text);
        textObject->Initialize();
        text->SetText("ab");
        return true;
    }
    // One frame recorded.
    DeviceRecording& Frame() {
        recording_.Clear();
        Device().SetRecording(&recording_);
        graphics_->Update();
        Device().SetRecording(nullptr);
        return recording_;
    }
    std::vector<std::string> Techniques() const {
        std::vector<std::string> names;
        for (const DeviceEvent& event : recording_.OfKind(Kind::Technique))
            names.push_back(event.name);
        return names;
    }
    // Draws that followed a pass of the named technique.
    std::vector<DeviceEvent> DrawsOf(const std::string& technique) const {
        std::vector<DeviceEvent> draws;
        std::string current;
        for (const DeviceEvent& event : recording_.Events()) {
            if (event.kind == Kind::Pass) current = event.name;
            if (event.kind == Kind::Draw && current == technique) draws.push_back(event);
        }
        return draws;
    }
    const void* Surface(int id) { return graphics_->TargetSurface(id); }
    // The back buffer's size now (a change of resolution changes it).
    int Width() const { return int(graphics_->presentParams_.backBufferWidth); }
    int Height() const { return int(graphics_->presentParams_.backBufferHeight); }
    // The pixel a world point lands on in this frame.
    std::pair<int, int> PixelOf(const Vector3& point) const {
        const Vector4 clip = Vector3Transform(point, graphics_->viewProjection_);
        const float x = clip.x / clip.w, y = clip.y / clip.w;
        return {int((x * 0.5f + 0.5f) * float(Width())), int((0.5f - y * 0.5f) * float(Height()))};
    }
    std::vector<uint8_t> Read(int id) {
        std::vector<uint8_t> pixels;
        Device().ReadSurface(graphics_->TargetSurface(id), pixels);
        return pixels;
    }
    const uint8_t* At(const std::vector<uint8_t>& pixels, std::pair<int, int> pixel) const {
        return &pixels[(size_t(pixel.second) * size_t(Width()) + size_t(pixel.first)) * 4];
    }

    Camera* camera_ = nullptr;
    std::vector<Light*> freeLights_;
    DeviceRecording recording_;
};

TEST_F(FrameTest, AFrameRunsItsPassesInOrderIntoTheirTargets) {
    MakeModel("Worm", "skin", 20, Vector3(-40, -30, 0));
    // A static model after a skinned one: drawn with the static technique.
    MakeModel("Crate", "rock", 20, Vector3(40, 0, 0));
    MakeLight(Light::Point, Vector3(0, 0, -50), 120);
    MakeLight(Light::Spot, Vector3(0, 80, -100), 400)->coneScale_ = Vector3(250, 250, 1000);
    graphics_->debugDraw_ = true;
    DebugDraw::SetColor(1, 0, 0, 1);
    DebugDraw::DrawSphere(Vector3(), Vector3(), 30);

    Frame();
    const std::vector<std::string> expected = {
        "SkyTech",         "TechniqueSkin",      "Technique", "Directional", "Instance", "Spot",
        "ColorEdgeDetect", "SceneCombineLights", "Lines",     "Lines",       "Lines"};
    EXPECT_EQ(Techniques(), expected);
    EXPECT_EQ(DrawsOf("TechniqueSkin").size(), 1u);
    ASSERT_EQ(DrawsOf("Technique").size(), 1u);
    EXPECT_TRUE(DrawsOf("Technique")[0].indexed);
    // A strip each, in drawing order: the red sphere drawn before the
    // frame, then each model's green box.
    EXPECT_EQ(DrawsOf("Lines").size(), 3u);

    // The geometry targets are bound together and filled before the
    // geometry; then the light map alone.
    const auto& events = recording_.Events();
    std::vector<std::pair<unsigned, const void*>> bindings;
    for (const DeviceEvent& event : events)
        if (event.kind == Kind::Target) bindings.push_back({event.index, event.object});
    ASSERT_GE(bindings.size(), 6u);
    EXPECT_EQ(bindings[0], std::make_pair(0u, Surface(TargetColor)));
    EXPECT_EQ(bindings[1], std::make_pair(1u, Surface(TargetNormal)));
    EXPECT_EQ(bindings[2], std::make_pair(2u, Surface(TargetDepth)));
    EXPECT_EQ(bindings[3], std::make_pair(1u, static_cast<const void*>(nullptr)));
    EXPECT_EQ(bindings[4], std::make_pair(2u, static_cast<const void*>(nullptr)));
    EXPECT_EQ(bindings[5], std::make_pair(0u, Surface(TargetLight)));
    size_t fills = 0, firstTechnique = events.size();
    for (size_t i = 0; i < events.size(); ++i) {
        if (events[i].kind == Kind::Technique && firstTechnique == events.size())
            firstTechnique = i;
        if (events[i].kind == Kind::Fill && i < firstTechnique) ++fills;
    }
    EXPECT_EQ(fills, 5u);

    // Counters of the frame.
    EXPECT_EQ(graphics_->modelCount_, 2u);
    EXPECT_EQ(graphics_->drawnObjects_, 2u);
    EXPECT_EQ(graphics_->culledObjects_, 0u);
    EXPECT_EQ(graphics_->dirLightCount_, 1u);
    EXPECT_EQ(graphics_->pointLightCount_, 1u);
    // Sky, two models, the point lights, the cone and three strips.
    EXPECT_EQ(graphics_->drawCalls_, 8u);
}

// Over the finished picture, with depth testing off: particles, world
// sprites, texts, then (after the debug lines) the overlay sprite.
TEST_F(FrameTest, TheOverlaysFollowTheCombinePassInTheirOrder) {
    ASSERT_TRUE(MakeOverlays());
    // The overlay is drawn only as the overlay, not from the sprite list.
    Handle<GameObject> overlayHandle = factory_.CreateObject("Objects/TestSprite.kvd");
    ASSERT_NE(overlayHandle.Get(), nullptr);
    Sprite* overlay = overlayHandle->GetComponent<Sprite>();
    ASSERT_NE(overlay, nullptr);
    overlay->effectName_ = "SpriteWrap";
    graphics_->RemoveSprite(overlay);
    graphics_->overlay_ = &overlayHandle;
    graphics_->debugDraw_ = true;
    DebugDraw::DrawLine(Vector3(), Vector3(10, 0, 0));

    Frame();
    graphics_->overlay_ = nullptr;
    const std::vector<std::string> techniques = Techniques();
    const auto combine = std::find(techniques.begin(), techniques.end(), "SceneCombineLights");
    ASSERT_NE(combine, techniques.end());
    EXPECT_EQ(std::vector<std::string>(combine + 1, techniques.end()),
              (std::vector<std::string>{"Explode", "Cheap", "Text", "Lines", "Cheap"}));
    // The overlay's pass is the last, with the wrapping sprite effect.
    const std::vector<DeviceEvent> passes = recording_.OfKind(Kind::Pass);
    EXPECT_EQ(passes.back().object, graphics_->shaderManager_.GetEffect("SpriteWrap"));
    for (const char* technique : {"Explode", "Cheap", "Text"})
        EXPECT_FALSE(DrawsOf(technique).empty()) << technique;

    // Depth testing goes off after the combine pass's draw, before the
    // particles' pass, and comes back after the overlay's draw.
    const auto& events = recording_.Events();
    size_t combineDraw = 0, particles = 0, off = 0, on = 0, lastDraw = 0;
    std::string current;
    for (size_t i = 0; i < events.size(); ++i) {
        const DeviceEvent& event = events[i];
        if (event.kind == Kind::Pass) current = event.name;
        if (event.kind == Kind::Pass && current == "Explode" && particles == 0) particles = i;
        if (event.kind == Kind::Draw) lastDraw = i;
        if (event.kind == Kind::Draw && current == "SceneCombineLights") combineDraw = i;
        if (event.kind == Kind::State && event.index == unsigned(RenderState::DepthEnable))
            (event.value == 0 ? off : on) = i;
    }
    EXPECT_GT(off, combineDraw);
    EXPECT_LT(off, particles);
    EXPECT_GT(on, lastDraw);
}

TEST_F(FrameTest, NothingIsDrawnTheFrameACameraIsChosen) {
    Camera* second = MakeCamera(Vector3(0, 0, -700));
    Destroy(camera_);
    EXPECT_EQ(graphics_->GetActiveCamera(), nullptr);
    Frame();
    EXPECT_EQ(graphics_->GetActiveCamera(), second);
    EXPECT_EQ(recording_.Count(Kind::Draw), 0u);
    EXPECT_EQ(recording_.Count(Kind::Technique), 0u);
    Frame();
    EXPECT_GT(recording_.Count(Kind::Draw), 0u);

    // A camera showing the normal target shows it bare: no debug lines.
    second->map_ = Camera::Normal;
    graphics_->debugDraw_ = true;
    DebugDraw::DrawLine(Vector3(), Vector3(10, 0, 0));
    Frame();
    EXPECT_TRUE(DrawsOf("Lines").empty());
    EXPECT_EQ(DebugDraw::GetSegments().size(), 0u);
}

TEST_F(FrameTest, PointLightsAreDrawnInOneInstancedDrawUpToTheCap) {
    struct Case {
        uint32_t cap;
        int lights;
        uint32_t instances;  // 0: no instanced draw
    };
    const Case cases[] = {{2, 5, 2}, {0, 1200, 1000}, {150, 0, 0}, {150, 3, 3}};
    for (const Case& c : cases) {
        graphics_->maxPointLights_ = c.cap;
        std::vector<Light*> lights;
        for (int i = 0; i < c.lights; ++i) {
            Light* light = new Light(Vector3(float(i % 40), 0, 0), Vector3(1, 1, 1), Light::Point);
            light->Initialize();
            lights.push_back(light);
        }
        Frame();
        const std::vector<DeviceEvent> draws = DrawsOf("Instance");
        if (c.instances == 0) {
            EXPECT_TRUE(draws.empty()) << c.lights;
        } else {
            ASSERT_EQ(draws.size(), 1u) << c.lights;
            EXPECT_EQ(draws[0].instances, c.instances) << c.lights;
        }
        EXPECT_EQ(graphics_->pointLightCount_, c.instances) << c.lights;
        for (Light* light : lights) delete light;
        EXPECT_EQ(graphics_->GetPointLights().Size(), 0);
    }
}

TEST_F(FrameTest, AMissingEffectOrVolumeSkipsItsPassReportedOnce) {
    struct Case {
        const char* missing;
        bool effect;
        const char* skipped;
    };
    const Case cases[] = {{"PointLight", true, "Instance"},
                          {"Sphere", false, "Instance"},
                          {"Cone", false, "Spot"},
                          {"SpotLight", true, "Spot"},
                          {"GPass", true, "Technique"},
                          {"Sky", true, "SkyTech"},
                          {"DirectionalLight", true, "Directional"},
                          {"edgeShader", true, "ColorEdgeDetect"},
                          {"Explode", true, "Explode"},
                          {"Sprite", true, "Cheap"},
                          {"Text", true, "Text"}};
    ASSERT_TRUE(MakeOverlays());
    MakeModel("Crate", "rock", 20, Vector3());
    MakeLight(Light::Point, Vector3(0, 0, -50), 120);
    MakeLight(Light::Spot, Vector3(0, 80, -100), 400)->coneScale_ = Vector3(250, 250, 1000);
    for (const Case& c : cases) {
        std::unique_ptr<ModelData> kept;
        Effect* effect = graphics_->shaderManager_.GetEffect(c.missing);
        if (c.effect) {
            graphics_->shaderManager_.RemoveEffect(c.missing);
        } else {
            kept = std::move(graphics_->modelTable_[c.missing]);
            graphics_->modelTable_.erase(c.missing);
        }
        AssertRecorder recorder;
        Frame();
        Frame();
        const auto techniques = Techniques();
        EXPECT_EQ(std::count(techniques.begin(), techniques.end(), c.skipped), 0) << c.missing;
        EXPECT_EQ(recorder.Count(), 1u) << c.missing;
        EXPECT_TRUE(recorder.Saw(c.missing)) << c.missing;
        // The rest of the frame still reaches the screen.
        EXPECT_EQ(std::count(techniques.begin(), techniques.end(), "SceneCombineLights"), 1);
        if (c.effect)
            ASSERT_TRUE(graphics_->shaderManager_.ReloadShaders()) << c.missing;
        else
            graphics_->modelTable_[c.missing] = std::move(kept);
        (void)effect;
    }
}

TEST_F(FrameTest, TheTargetsHoldNormalsLinearDepthAndTheLightsReach) {
    graphics_->dirLightsOn_ = false;
    MakeModel("Crate", "rock", 100, Vector3());  // its front face at z = -100
    MakeLight(Light::Point, Vector3(0, 0, -110), 60);
    Frame();
    const auto centre = PixelOf(Vector3(0, 0, -100));
    const auto edge = PixelOf(Vector3(70, 0, -100));  // 70.7 from the light
    const auto outside = std::make_pair(1, 1);        // the sky

    std::vector<float> depth;
    Device().ReadSurfaceFloats(graphics_->TargetSurface(TargetDepth), depth);
    EXPECT_NEAR(depth[size_t(centre.second) * kFrameWidth + size_t(centre.first)], 500.0f, 0.5f);
    EXPECT_EQ(depth[size_t(outside.second) * kFrameWidth + size_t(outside.first)], 0.0f);

    const std::vector<uint8_t> normals = Read(TargetNormal);
    const uint8_t* facing = At(normals, centre);
    EXPECT_NEAR(facing[0], 128, 1);
    EXPECT_NEAR(facing[1], 128, 1);
    EXPECT_EQ(facing[2], 0);  // (0, 0, -1): towards the camera
    EXPECT_EQ(facing[3], 255);
    EXPECT_EQ(At(normals, outside)[3], 0);

    const std::vector<uint8_t> light = Read(TargetLight);
    EXPECT_GT(At(light, centre)[0], 100);  // 10 from the light, radius 60
    EXPECT_EQ(At(light, edge)[0], 0);
    EXPECT_EQ(At(light, outside)[0], 0);

    // The sky reaches the screen at its own colour, not darkened by the
    // empty light map.
    graphics_->shaderManager_.postProcess_ = 0;
    Frame();
    std::vector<uint8_t> screen;
    Device().ReadSurface(Device().GetBackBuffer(), screen);
    const uint8_t* sky = At(screen, outside);
    const std::vector<uint8_t> colours = Read(TargetColor);
    const uint8_t* colour = At(colours, outside);
    EXPECT_GT(int(sky[0]) + sky[1] + sky[2], 60);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(sky[c], colour[c], 1) << c;
}

// Light volumes are drawn from inside too: a sphere or cone around the
// camera still lights what it reaches.
TEST_F(FrameTest, ALightWhoseVolumeHoldsTheCameraStillLights) {
    graphics_->dirLightsOn_ = false;
    MakeModel("Crate", "rock", 100, Vector3());
    for (int32_t kind : {Light::Point, Light::Spot}) {
        Light* light = MakeLight(kind, Vector3(0, 0, -650), 800);
        light->coneScale_ = Vector3(250, 250, 1000);
        light->spotDirection_[0] = 0.0f;
        light->spotDirection_[2] = 1.0f;
        Frame();
        const std::vector<uint8_t> map = Read(TargetLight);
        EXPECT_GT(At(map, PixelOf(Vector3(0, 0, -100)))[0], 0) << Light::KindName(kind);
        Destroy(light);
    }
}

// A light turns a screen position into a light-map position by the back
// buffer's size: lights made before a change of resolution light the crate
// as those made after it.
TEST_F(FrameTest, LightsMadeBeforeAChangeOfResolutionLightAsNewOnes) {
    graphics_->dirLightsOn_ = false;
    MakeModel("Crate", "rock", 100, Vector3());
    auto make = [this](int32_t kind) {
        Light* light = kind == Light::Point ? MakeLight(kind, Vector3(0, 0, -110), 60)
                                            : MakeLight(kind, Vector3(0, 0, -650), 800);
        light->coneScale_ = Vector3(250, 250, 1000);
        light->spotDirection_[0] = 0.0f;
        light->spotDirection_[2] = 1.0f;
        return light;
    };
    auto lightAtCentre = [this] {
        Frame();
        return int(At(Read(TargetLight), PixelOf(Vector3(0, 0, -100)))[0]);
    };
    for (int32_t kind : {Light::Point, Light::Spot}) {
        Light* old = make(kind);
        ASSERT_TRUE(graphics_->ChangeResolution(128.0f, 96.0f, false));
        const int before = lightAtCentre();
        Destroy(old);
        Light* fresh = make(kind);
        const int after = lightAtCentre();
        EXPECT_GT(after, 0) << Light::KindName(kind);
        EXPECT_EQ(before, after) << Light::KindName(kind);
        Destroy(fresh);
        ASSERT_TRUE(graphics_->ChangeResolution(float(kFrameWidth), float(kFrameHeight), false));
    }
}

// A skeleton of more bones than the skinning effect holds draws with the
// ones it holds, reported once, never written past the array.
TEST_F(FrameTest, BonesBeyondTheSkinningArrayAreLeftOutReportedOnce) {
    std::string messages;
    std::unique_ptr<Effect> small = Device().CreateEffectFromText(
        "@common\nuniform mat4 WorldMatrixArray[2];\n"
        "@vertex V\nlayout(location = POSITION0) in vec3 p;\n"
        "void main() { gl_Position = WorldMatrixArray[1] * vec4(p, 1.0); }\n"
        "@fragment F\nlayout(location = TARGET0) out vec4 c;\nvoid main() { c = vec4(1.0); }\n"
        "@technique Technique\n@pass vertex=V fragment=F\n"
        "@technique TechniqueSkin\n@pass vertex=V fragment=F\n",
        "small.fx", &messages);
    ASSERT_NE(small, nullptr) << messages;
    EXPECT_EQ(small->GetArrayLength("WorldMatrixArray"), 2u);
    Model* worm = MakeModel("Worm", "skin", 10, Vector3());
    ModelData& record = *worm->GetOwnRecord();
    ASSERT_EQ(record.animator_->boneMatrices_.size(), 3u);
    graphics_->AnimateModel(record);
    AssertRecorder recorder;
    uint32_t draws = 0;
    Device().SetVertexLayout(record.mesh_->declaration_);
    Device().SetStreamSource(0, record.mesh_->vertexBuffer_.get(), 0, record.mesh_->stride_);
    small->SetTechnique("Technique");
    DrawModelData(record, *small, Device(), draws);
    DrawModelData(record, *small, Device(), draws);
    EXPECT_EQ(draws, 2u);
    EXPECT_EQ(recorder.Count(), 1u);
    EXPECT_EQ(small->GetTechnique(), "TechniqueSkin");
}

// A vertex on a bone past the skinning effect's array is drawn at rest: the
// worm with every vertex on bone 200 covers what it covers drawn unskinned.
TEST_F(FrameTest, VerticesOnBonesPastTheSkinningArrayStayAtRest) {
    graphics_->dirLightsOn_ = false;
    Model* worm = MakeModel("Worm", "skin", 60, Vector3());
    ModelData& record = *worm->GetOwnRecord();
    auto covered = [this] {
        Frame();
        const std::vector<uint8_t> normals = Read(TargetNormal);
        int count = 0;
        for (size_t i = 3; i < normals.size(); i += 4) count += normals[i] == 255;
        return count;
    };
    const int32_t skinned = record.skinned_;
    ASSERT_NE(skinned, 0);
    record.skinned_ = 0;
    const int rest = covered();
    record.skinned_ = skinned;
    const Mesh& mesh = *record.mesh_;
    ASSERT_EQ(mesh.stride_, 52u);
    auto* vertices = static_cast<uint8_t*>(mesh.vertexBuffer_->Lock(0, 0, 0));
    ASSERT_NE(vertices, nullptr);
    for (uint32_t v = 0; v < mesh.vertexCount_; ++v)
        for (int i = 0; i < 4; ++i) vertices[v * mesh.stride_ + 48 + uint32_t(i)] = 200;
    mesh.vertexBuffer_->Unlock();
    EXPECT_GT(rest, 100);
    EXPECT_NEAR(covered(), rest, 3);
}

TEST_F(FrameTest, ModelsThatCannotBeDrawnAreReportedOnceAndSkipped) {
    AssertRecorder recorder;
    MakeModel("NoSuchModel", "rock", 20, Vector3());
    EXPECT_TRUE(recorder.Saw("NoSuchModel"));
    GameObject* bare = new GameObject;
    objects_.push_back(bare);
    Model* loose = new Model;
    loose->modelName_ = "Crate";
    bare->AddComponent("Model", loose);
    bare->Initialize();
    EXPECT_TRUE(recorder.Saw("Transform"));
    const size_t reports = recorder.Count();
    Frame();
    Frame();
    EXPECT_EQ(recorder.Count(), reports);
    EXPECT_TRUE(DrawsOf("Technique").empty());
    EXPECT_EQ(graphics_->modelCount_, 2u);
}

TEST_F(FrameTest, ALightWhoseKindChangesMovesListsAndLeavesCleanly) {
    Light* light = MakeLight(Light::Point, Vector3(), 50);
    ASSERT_EQ(graphics_->GetPointLights().Size(), 1);
    light->kind_ = Light::Spot;  // as the level editor writes it
    Frame();
    EXPECT_EQ(graphics_->GetPointLights().Size(), 0);
    EXPECT_EQ(graphics_->GetSpotLights().Size(), 1);
    light->kind_ = 7;  // no kind: it stays where it is
    Frame();
    EXPECT_EQ(graphics_->GetSpotLights().Size(), 1);
    AssertRecorder recorder;
    Destroy(light);
    EXPECT_EQ(graphics_->GetSpotLights().Size(), 0);
    EXPECT_EQ(graphics_->GetPointLights().Size(), 0);
    EXPECT_EQ(graphics_->GetDirectionalLights().Size(), 1);  // the default light
    // The default light goes with Graphics without a report.
    for (GameObject* object : objects_) delete object;
    objects_.clear();
    graphics_.reset();
    EXPECT_EQ(recorder.Count(), 0u) << recorder.Reports()[0].message;
}

// Golden pictures: a small fixed scene drawn by Mesa's software renderer
// against reference pictures (see GoldenImage.h).
class GoldenFrameTest : public FrameTest {
protected:
    void Scene() {
#if VANTORIN_DEVELOPMENT
        // The same picture in both configurations: no tweak bar.
        TwDefine((TweakBar::GetMainBar()->GetName() + " visible=false").c_str());
#endif
        MakeModel("Crate", "rock", 24, Vector3(-60, 20, 0),
                  QuaternionRotationAxis(Vector3(1, 1, 0).GetNormalized(), 0.6f));
        MakeModel("Worm", "skin", 25, Vector3(50, -70, 0),
                  QuaternionRotationAxis(Vector3(0, 0, 1), 0.4f));
        MakeModel("Sphere", "rock", 30, Vector3(60, 40, 20));
        Light* spot = MakeLight(Light::Spot, Vector3(0, 0, -200), 700, Vector3(0.3f, 0.6f, 1));
        spot->coneScale_ = Vector3(250, 250, 1000);
        spot->spotDirection_[2] = 1.0f;
        spot->spotDirection_[0] = 0.0f;
        graphics_->debugDraw_ = true;
        graphics_->animateModels_ = false;
    }
    // The debug lines of a frame, drawn anew for each.
    void Marker() {
        DebugDraw::SetColor(1, 1, 0, 1);
        DebugDraw::DrawSphere(Vector3(), Vector3(-60, -60, 0), 20);
    }
    // An orange point light that reaches every model of the scene.
    void PointLight() {
        MakeLight(Light::Point, Vector3(-20, 0, -80), 250, Vector3(1, 0.5f, 0.2f))->intensity_ =
            3.0f;
    }
    std::vector<uint8_t> Picture() {
        std::vector<uint8_t> pixels;
        Device().ReadSurface(Device().GetBackBuffer(), pixels);
        return pixels;
    }
    void Compare(const std::string& name) {
        std::vector<uint8_t> actual;
        ASSERT_TRUE(Device().ReadSurface(Device().GetBackBuffer(), actual));
        ExpectMatchesGolden(name, actual, kFrameWidth, kFrameHeight);
    }
};

TEST_F(GoldenFrameTest, TheSceneLooksAsItDid) {
    Scene();
    Marker();
    graphics_->Update();
    const std::vector<uint8_t> unlit = Picture();
    PointLight();
    Marker();
    graphics_->Update();
    Compare("frame");
    // The comparison fails a picture of more than one pixel in a hundred
    // changed by more than 12: without the point light, several times as
    // many change.
    const std::vector<uint8_t> lit = Picture();
    ASSERT_EQ(lit.size(), unlit.size());
    int changed = 0;
    for (size_t i = 0; i < lit.size(); i += 4) {
        int most = 0;
        for (size_t c = 0; c < 3; ++c) most = std::max(most, std::abs(lit[i + c] - unlit[i + c]));
        changed += most > 12;
    }
    EXPECT_GT(changed, 3 * kFrameWidth * kFrameHeight / 100);
    graphics_->shaderManager_.toonShader_ = true;
    DebugDraw::SetColor(0, 1, 1, 1);
    DebugDraw::DrawBox(Vector3(0.3f, 0.2f, 0), Vector3(60, 40, 20), Vector3(50, 50, 50));
    graphics_->Update();
    Compare("frame_toon");
}

}  // namespace
}  // namespace Vantorin
