#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "AssertRecorder.h"
#include "GoldenImage.h"
#include "GraphicsHarness.h"
#include "core/Factory.h"
#include "core/GameObject.h"
#include "core/Math.h"
#include "core/Matrix.h"
#include "core/Random.h"
#include "core/TempFolder.h"
#include "core/TextStream.h"
#include "core/Transform.h"
#include "platform/DeviceRecording.h"
#include "platform/Effect.h"
#include "platform/GpuBuffer.h"
#include "platform/RenderDevice.h"
#include "platform/Texture.h"
#include "rendering/Explosion.h"
#include "rendering/Graphics.h"
#include "rendering/ParticleDrawing.h"
#include "rendering/ParticleManager.h"
#include "rendering/Sparkle.h"
#include "rendering/Sprite.h"

namespace Vantorin {
namespace {

constexpr int kWindowWidth = 600;
constexpr int kWindowHeight = 300;

// Graphics on a 600 x 300 window, with a plain white texture standing in
// for "smoke", and the frame's matrices set so that world x and y are clip
// x and y and the camera is one unit away.
class ParticleDrawTest : public ::testing::Test, protected GraphicsHarness {
protected:
    ParticleDrawTest() : GraphicsHarness(kWindowWidth, kWindowHeight) {}
    void SetUp() override {
        ASSERT_TRUE(graphics_->GetDevice()->IsCreated());
        white_ = graphics_->GetDevice()->CreateTexture(4, 4, 1, TextureUsage::Static,
                                                       TextureFormat::Rgba8);
        const std::vector<uint8_t> pixels(4 * 4 * 4, 255);
        white_->SetLevelData(0, pixels.data());
        graphics_->textures_["smoke"] = white_.get();
        graphics_->viewProjection_ = MatrixIdentity();
        graphics_->cameraPosition_ = Vector3(0, 0, -1);
        RandomSeed(3);
        ParticleSystem::ResetEmissionClock();
        Explosion::ResetEmissionClock();
    }
    void TearDown() override {
        graphics_->textures_.erase("smoke");
        white_.reset();
        graphics_->GetDevice()->SetRecording(nullptr);
    }

    // The particle step alone, onto a black back buffer; its pixels.
    std::vector<uint8_t> DrawParticles() {
        RenderDevice& device = *graphics_->GetDevice();
        device.BeginScene();
        device.SetRenderTarget(0, device.GetBackBuffer());
        device.Clear(ClearTarget | ClearDepth, PackColor(255, 0, 0, 0), 1.0f, 0);
        graphics_->GetParticles()->Draw();
        device.EndScene();
        std::vector<uint8_t> pixels;
        EXPECT_TRUE(device.ReadSurface(device.GetBackBuffer(), pixels));
        return pixels;
    }
    static bool Lit(const std::vector<uint8_t>& pixels, int x, int y) {
        return pixels[(size_t(y) * kWindowWidth + x) * 4] > 128;
    }

    TempFolder folder_;
    std::unique_ptr<Texture> white_;
};

TEST_F(ParticleDrawTest, EffectsAndBufferAreThere) {
    for (const char* name : {"Explode", "Sparkle"}) {
        Effect* effect = graphics_->shaderManager_.GetEffect(name);
        ASSERT_NE(effect, nullptr) << name;
        EXPECT_TRUE(effect->HasTechnique(name));
        for (const char* parameter :
             {"gWVP", "invWorld", "camPosL", "gAccel", "gTime", "gViewportHeight", "gTex"})
            EXPECT_TRUE(effect->HasParameter(parameter)) << name << " " << parameter;
    }
    EXPECT_TRUE(graphics_->shaderManager_.GetEffect("Explode")->HasParameter("lifeTime"));
    ParticleManager* particles = graphics_->GetParticles();
    ASSERT_NE(particles->GetBuffer(), nullptr);
    EXPECT_EQ(particles->GetBuffer()->GetSize(), 65536u * 44u);
    // Made again after a reset of the device.
    graphics_->OnLostDevice();
    EXPECT_EQ(particles->GetBuffer(), nullptr);
    graphics_->OnResetDevice();
    ASSERT_NE(particles->GetBuffer(), nullptr);
    EXPECT_EQ(particles->GetBuffer()->GetSize(), 65536u * 44u);
}

// Smoke particles far bigger than the driver's largest point (255 pixels
// under Mesa's software renderer) keep their size: each is a quad of
// height x size x variation / (4 x distance) pixels.
TEST_F(ParticleDrawTest, LargeParticlesKeepTheirSize) {
    ParticleManager* particles = graphics_->GetParticles();
    Explosion* puff = particles->CreateExplosion(0, 0);
    ASSERT_NE(puff, nullptr);
    puff->particleSize_ = 5.0f;
    particles->Update(1.0f / 60.0f);
    ASSERT_GT(puff->GetAliveCount(), 0);
    // Drawn in the frame they are born: all at the centre, not yet faded.
    float largest = 0;
    for (const Particle* p : puff->GetAlive())
        largest = std::max(largest, float(kWindowHeight) * p->size * p->variation / 4.0f);
    ASSERT_GT(largest, 300.0f);
    const uint32_t drawCalls = graphics_->drawCalls_;
    const std::vector<uint8_t> pixels = DrawParticles();
    EXPECT_EQ(graphics_->drawCalls_, drawCalls + 1);
    // Along the middle row the widest quad spans `largest` pixels around the centre.
    const int centre = kWindowWidth / 2, row = kWindowHeight / 2;
    const int half = int(largest / 2);
    EXPECT_TRUE(Lit(pixels, centre, row));
    EXPECT_TRUE(Lit(pixels, centre - half + 2, row));
    EXPECT_TRUE(Lit(pixels, centre + half - 2, row));
    EXPECT_FALSE(Lit(pixels, centre - half - 2, row));
    EXPECT_FALSE(Lit(pixels, centre + half + 2, row));
}

TEST_F(ParticleDrawTest, OnlyTheTableIsDrawn) {
    ParticleManager* particles = graphics_->GetParticles();
    Explosion* hidden = particles->CreateExplosion(-0.5f, 0);
    Explosion* shown = particles->CreateExplosion(0.5f, 0);
    hidden->particleSize_ = shown->particleSize_ = 0.5f;
    particles->Update(1.0f / 60.0f);
    hidden->visible_ = false;
    const std::vector<uint8_t> pixels = DrawParticles();
    ASSERT_EQ(particles->GetDrawTable().size(), 1u);
    EXPECT_EQ(particles->GetDrawTable()[0].firstVertex, 0u);
    // x = 0.5 in clip space is three quarters across; -0.5 a quarter.
    EXPECT_TRUE(Lit(pixels, kWindowWidth * 3 / 4, kWindowHeight / 2));
    EXPECT_FALSE(Lit(pixels, kWindowWidth / 4, kWindowHeight / 2));
    // The buffer holds the shown system's particles from its start.
    const Particle* written =
        reinterpret_cast<const Particle*>(particles->GetBuffer()->GetContents());
    EXPECT_EQ(written[0].position, Vector3(0.5f, 0, 0));
}

// A blast, a smoke puff and a sparkle with the generated textures, seen
// through a camera like the game's (20 degrees, 1,500 units away) after a
// third of a second, against its golden picture.
TEST_F(ParticleDrawTest, BlastPuffAndSparkleThroughTheGameCamera) {
    graphics_->textures_.erase("smoke");
    graphics_->LoadTextureFolder("Assets/Textures/");
    ASSERT_NE(graphics_->GetTexture("smoke"), nullptr);
    ASSERT_NE(graphics_->GetTexture("sparkle"), nullptr);
    graphics_->cameraPosition_ = Vector3(0, 0, -1500);
    graphics_->viewProjection_ =
        MatrixLookAtLH(graphics_->cameraPosition_, Vector3(0, 0, 0), Vector3(0, 1, 0)) *
        MatrixPerspectiveFovLH(20.0f * kPi / 180.0f, 2.0f, 1.0f, 10000.0f);

    ParticleManager* particles = graphics_->GetParticles();
    particles->CreateShockwaveExplosion(-200, 0, 0, 1, 0.6f, 0.2f, 1);
    ASSERT_NE(particles->CreateExplosion(200, 0), nullptr);
    GameObject thruster;
    Transform* transform = new Transform;
    transform->position_ = Vector3(0, -150, 0);
    thruster.AddComponent("Transform", transform);
    folder_.Write("Thruster.kvd", "sparkle 300 60 360 1 60 1");
    Sparkle* sparkle = new Sparkle;
    {
        TextStream stream;
        ASSERT_TRUE(stream.Open(Stream::READ, folder_.Path("Thruster.kvd")));
        sparkle->Deserialize(stream);
    }
    thruster.AddComponent("Sparkle", sparkle);
    sparkle->SetOwner(&thruster);
    sparkle->Initialize();
    for (int i = 0; i < 20; ++i) {
        particles->Update(1.0f / 60.0f);
        sparkle->Update(1.0f / 60.0f);
    }
    const std::vector<uint8_t> pixels = DrawParticles();
    ExpectMatchesGolden("particles", pixels, kWindowWidth, kWindowHeight);
    EXPECT_EQ(particles->GetDrawTable().size(), 4u);
    // World x 200 is 200 / (1500 tan 10 degrees x 2) of the half width from the centre.
    const float unitsToPixels = kWindowHeight / (2 * 1500 * std::tan(10.0f * kPi / 180));
    const int row = kWindowHeight / 2;
    EXPECT_TRUE(Lit(pixels, int(kWindowWidth / 2 + 200 * unitsToPixels), row));
    EXPECT_TRUE(Lit(pixels, int(kWindowWidth / 2 - 200 * unitsToPixels), row));
    EXPECT_TRUE(Lit(pixels, kWindowWidth / 2, int(row + 150 * unitsToPixels)));
    EXPECT_FALSE(Lit(pixels, 2, 2));
    EXPECT_FALSE(Lit(pixels, kWindowWidth - 3, kWindowHeight - 3));
    particles->RemoveSystem(sparkle);
}

// A system whose particles are all alive at once, drawn as smoke.
class FullSystem : public ParticleSystem {
public:
    explicit FullSystem(int count) {
        SetParticleCount(count);
        for (Particle& particle : particles_) {
            particle.birthTime = 0.0f;
            particle.lifeTime = 100.0f;
            particle.size = 0.01f;
        }
        SplitByClock();
    }
    void Initialize() override {}
    void InitParticle(Particle&) override {}
    void Draw(uint32_t firstVertex, uint32_t count) override {
        ParticleDrawing drawing;
        drawing.effect = "Explode";
        drawing.texture = "smoke";
        drawing.hasLifeTime = true;
        DrawParticles(drawing, firstVertex, count);
    }
};

// More live particles than the buffer holds, then more systems than the
// table holds: the device sees whole systems in list order, every draw
// inside the buffer and one lock no larger than it (the sanitizers watch
// the writes).
TEST_F(ParticleDrawTest, OverflowDrawsWholeSystemsInsideTheBuffer) {
    AssertRecorder recorder;
    ParticleManager* particles = graphics_->GetParticles();
    struct Case {
        std::vector<int> counts;
        std::vector<uint32_t> drawn;  // instances of each draw, in order
    };
    const Case cases[] = {{{30000, 30000, 30000, 5000}, {30000, 30000, 5000}},
                          {std::vector<int>(1100, 1), std::vector<uint32_t>(1023, 1)}};
    for (const Case& c : cases) {
        std::vector<std::unique_ptr<FullSystem>> systems;
        for (int count : c.counts) {
            systems.push_back(std::make_unique<FullSystem>(count));
            particles->AddSystem(systems.back().get());
        }
        DeviceRecording recording;
        graphics_->GetDevice()->SetRecording(&recording);
        DrawParticles();
        graphics_->GetDevice()->SetRecording(nullptr);
        std::vector<uint32_t> drawn;
        for (const DeviceEvent& draw : recording.OfKind(DeviceEvent::Kind::Draw))
            drawn.push_back(draw.instances);
        EXPECT_EQ(drawn, c.drawn);
        const std::vector<DeviceEvent> locks = recording.OfKind(DeviceEvent::Kind::Lock);
        ASSERT_EQ(locks.size(), 1u);
        EXPECT_LE(locks[0].value, ParticleManager::kTotalParticles * sizeof(Particle));
        for (auto& system : systems) particles->RemoveSystem(system.get());
    }
    EXPECT_GE(recorder.Count(), 1u);
}

// The shockwave of a shockwave explosion is the game's own sprite object:
// Graphics hands explosions its size and opacity, so it grows to 45 x 45,
// is drawn while it shows and fades out in half a second.
TEST_F(ParticleDrawTest, TheShockwaveIsARealSprite) {
    graphics_->LoadTextureFolder("Assets/Textures/");
    ParticleManager* particles = graphics_->GetParticles();
    particles->CreateShockwaveExplosion(0, 0, 0, 1, 1, 1, 1);
    ASSERT_FALSE(particles->GetExplosions().empty());
    const Handle<GameObject> shockwave = particles->GetExplosions()[0]->GetShockwave();
    ASSERT_NE(shockwave.Get(), nullptr);
    Sprite* sprite = shockwave->GetComponent<Sprite>();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->textureName_, "shockwave");
    EXPECT_EQ(sprite->size_, Vector2(5, 5));
    EXPECT_EQ(graphics_->GetSprites().Size(), 1);
    auto drawsOfSprites = [&] {
        DeviceRecording recording;
        RenderDevice& device = *graphics_->GetDevice();
        device.BeginScene();
        device.SetRecording(&recording);
        graphics_->DrawSprites();
        device.SetRecording(nullptr);
        device.EndScene();
        return recording.Count(DeviceEvent::Kind::Draw);
    };
    particles->Update(1.0f / 60.0f);
    EXPECT_GT(sprite->size_.x, 5.0f);
    EXPECT_EQ(sprite->size_.x, sprite->size_.y);
    EXPECT_LT(sprite->color_.w, 1.0f);
    EXPECT_GT(sprite->color_.w, 0.0f);
    EXPECT_EQ(drawsOfSprites(), 1u);
    for (int i = 0; i < 59; ++i) particles->Update(1.0f / 60.0f);
    EXPECT_EQ(sprite->size_, Vector2(45, 45));
    EXPECT_EQ(sprite->color_.w, 0.0f);
    EXPECT_EQ(drawsOfSprites(), 0u);
}

}  // namespace
}  // namespace Vantorin
