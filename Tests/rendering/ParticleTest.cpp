#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "AssertRecorder.h"
#include "core/EngineHarness.h"
#include "core/GameObject.h"
#include "core/Math.h"
#include "core/Random.h"
#include "core/Stream.h"
#include "core/TextStream.h"
#include "core/Transform.h"
#include "rendering/Explosion.h"
#include "rendering/ParticleManager.h"
#include "rendering/Sparkle.h"

namespace Vantorin {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// A system whose particles live long, with hooks to give it live particles
// directly and to see its draws.
class TestSystem : public ParticleSystem {
public:
    explicit TestSystem(int count) { SetParticleCount(count); }
    void Initialize() override {}
    void Draw(uint32_t firstVertex, uint32_t count) override {
        draws_.push_back({firstVertex, count});
    }
    void InitParticle(Particle& particle) override {
        particle.birthTime = clock_;
        particle.lifeTime = 100.0f;
    }
    // The first n particles alive, each marked with its owner's tag.
    void Live(int n, float tag) {
        for (int i = 0; i < n; ++i) {
            particles_[i].birthTime = 0.0f;
            particles_[i].lifeTime = 100.0f;
            particles_[i].size = tag;
            particles_[i].variation = float(i);
        }
        SplitByClock();
    }
    std::vector<std::pair<uint32_t, uint32_t>> draws_;
};

// A stand-in for the shockwave's sprite: the values an explosion changes.
class FakeSprite : public Component {
public:
    // Stands in for the sprite component under its data-file name.
    static constexpr const char* kTypeName = "Sprite";
    void Serialize(Stream&) override {}
    void Deserialize(Stream& stream) override { stream.Read(width_).Read(height_).Read(alpha_); }
    void Initialize() override {}
    void HandleMessage(Message*) override {}
    float width_ = 0, height_ = 0, alpha_ = 0;
};

bool ReachFakeSprite(Component* sprite, Explosion::SpriteValues& values) {
    FakeSprite* fake = dynamic_cast<FakeSprite*>(sprite);
    if (fake == nullptr) return false;
    values.width = &fake->width_;
    values.height = &fake->height_;
    values.alpha = &fake->alpha_;
    return true;
}

class ParticleTest : public ::testing::Test, protected EngineHarness {
protected:
    ParticleTest() {
        RandomSeed(5);
        ParticleSystem::ResetEmissionClock();
        Explosion::ResetEmissionClock();
        AddCreators<Transform, FakeSprite, Sparkle>();
        folder_.Write("Objects/ShockwaveSprite.kvd", "Transform Zero.kvd Sprite Ring.kvd");
        folder_.Write("Components/Transforms/Zero.kvd", "0 , 0 , 0 0 , 0 , 0");
        folder_.Write("Components/Sprites/Ring.kvd", "5 5 1");
        Explosion::SetSpriteAccess(&ReachFakeSprite);
    }
    ~ParticleTest() override {
        for (TestSystem* system : systems_) {
            manager_.RemoveSystem(system);
            delete system;
        }
        Explosion::SetSpriteAccess(nullptr);
    }
    TestSystem* Add(int count) {
        systems_.push_back(new TestSystem(count));
        manager_.AddSystem(systems_.back());
        return systems_.back();
    }

    ParticleManager manager_;
    std::vector<TestSystem*> systems_;
};

TEST_F(ParticleTest, PoolEmitsOnTheIntervalUntilExhausted) {
    TestSystem* system = Add(20);
    ASSERT_EQ(system->GetDead().size(), 20u);
    std::vector<int> alive;
    for (int i = 0; i < 6; ++i) {
        manager_.Update(kFrame);
        alive.push_back(system->GetAliveCount());
    }
    // 1/60 s over 0.003 s is 5.56 emissions a frame.
    int previous = 0;
    for (size_t i = 0; i < alive.size(); ++i) {
        const int emitted = alive[i] - previous;
        if (previous + 6 <= 20) {
            EXPECT_TRUE(emitted == 5 || emitted == 6) << i;
        }
        previous = alive[i];
    }
    EXPECT_EQ(alive[3], 20);
    EXPECT_EQ(alive.back(), 20);
    EXPECT_TRUE(system->GetDead().empty());

    // With emitting off a tick revives nothing, and nothing of it is drawn
    // even while its particles live.
    system->emitting_ = false;
    manager_.BuildDrawTable();
    EXPECT_TRUE(manager_.GetDrawTable().empty());
}

TEST_F(ParticleTest, SmokePuffIsBornAtItsCentreAndFliesOutAtForty) {
    Explosion* puff = manager_.CreateExplosion(3, 4);
    ASSERT_NE(puff, nullptr);
    EXPECT_EQ(puff->GetTexture(), "smoke");
    for (int i = 0; i < 5; ++i) manager_.Update(kFrame);
    EXPECT_GE(puff->GetEmitted(), 20);
    ASSERT_EQ(puff->GetAliveCount(), 20);
    for (const Particle* p : puff->GetAlive()) {
        EXPECT_EQ(p->position, Vector3(3, 4, 0));
        EXPECT_NEAR(std::hypot(p->velocity.x, p->velocity.y), 40.0f, 1e-3f);
        EXPECT_GE(p->velocity.z, -41.25f);
        EXPECT_LE(p->velocity.z, 68.75f);
        EXPECT_GE(p->lifeTime, 0.75f);
        EXPECT_LE(p->lifeTime, 1.25f);
        EXPECT_GE(p->size, 375.0f);
        EXPECT_LE(p->size, 625.0f);
        EXPECT_GE(p->variation, 0.8f);
        EXPECT_LE(p->variation, 1.2f);
        EXPECT_EQ(p->color, 0xFFFFFFFFu);
    }
    // They do not all take the same way out.
    EXPECT_NE(puff->GetAlive()[0]->velocity, puff->GetAlive()[1]->velocity);
}

TEST_F(ParticleTest, ExplosionLimitAppliesToPuffsOnly) {
    for (int i = 0; i <= ParticleManager::kMaxExplosions; ++i)
        ASSERT_NE(manager_.CreateExplosion(0, 0), nullptr) << i;
    EXPECT_EQ(manager_.GetExplosions().size(), 201u);
    EXPECT_EQ(manager_.CreateExplosion(0, 0), nullptr);
    manager_.CreateShockwaveExplosion(1, 2, 3, 1, 0.5f, 0.25f, 1);
    EXPECT_EQ(manager_.GetExplosions().size(), 203u);
    EXPECT_EQ(manager_.GetSystems().Size(), 203);
}

TEST_F(ParticleTest, ShockwaveGrowsToItsGoalAndFadesInHalfASecond) {
    float width = 5, height = 5, alpha = 1;
    float time = 0;
    while (time < 1.0f) {
        const float rate = RandomFloat(75.0f, 150.0f);
        const float before = width;
        Explosion::StepShockwave(width, height, alpha, 1.5f, kFrame, rate);
        time += kFrame;
        EXPECT_GE(width, before);
        EXPECT_LE(width, 45.0f);
        EXPECT_EQ(width, height);
        if (time > 0.5f + 1e-4f) {
            EXPECT_EQ(alpha, 0.0f) << time;
        } else if (time < 0.49f) {
            EXPECT_GT(alpha, 0.0f) << time;
        }
    }
    EXPECT_EQ(width, 45.0f);
    // A shrinking goal is reached from above too, without passing it.
    Explosion::StepShockwave(width, height, alpha, 1.0f, 1.0f, 100.0f);
    EXPECT_EQ(width, 30.0f);
}

TEST_F(ParticleTest, ShockwaveExplosionDrivesItsSpriteAndTakesItAlong) {
    manager_.CreateShockwaveExplosion(10, 20, 30, 1, 0, 0, 1);
    const std::vector<Explosion*> made = manager_.GetExplosions();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0]->GetTexture(), "smoke");
    EXPECT_EQ(made[0]->GetParticleCount(), 20);
    EXPECT_EQ(made[1]->GetTexture(), "sparkle");
    EXPECT_EQ(made[1]->GetParticleCount(), 140);
    EXPECT_EQ(made[1]->centre_, Vector3(10, 20, 0));
    const Handle<GameObject> shockwave = made[0]->GetShockwave();
    ASSERT_TRUE(shockwave.IsValid());
    EXPECT_EQ(shockwave->GetComponent<Transform>()->position_, Vector3(10, 20, 30));
    EXPECT_FALSE(factory_.GetLevelObjects().count(shockwave.GetId()));
    FakeSprite* sprite = shockwave->GetComponent<FakeSprite>();
    for (int i = 0; i < 40 && manager_.GetExplosions().size() == 2; ++i) manager_.Update(kFrame);
    EXPECT_EQ(sprite->alpha_, 0.0f);
    EXPECT_EQ(sprite->width_, 45.0f);

    // Both burn out and leave; the smoke takes its shockwave object along.
    for (int i = 0; i < 200 && !manager_.GetExplosions().empty(); ++i) manager_.Update(kFrame);
    EXPECT_TRUE(manager_.GetExplosions().empty());
    EXPECT_EQ(manager_.GetSystems().Size(), 0);
    factory_.Update();
    EXPECT_FALSE(shockwave.IsValid());
}

TEST_F(ParticleTest, FinishedExplosionsLeaveOneAFrameOldestFirst) {
    Explosion* first = manager_.CreateExplosion(0, 0);
    Explosion* second = manager_.CreateExplosion(5, 5);
    for (int i = 0; i < 5; ++i) manager_.Update(kFrame);
    ASSERT_GE(first->GetEmitted(), 20);
    ASSERT_GE(second->GetEmitted(), 20);
    // Every particle dies in one long frame: both finish at once.
    manager_.Update(10.0f);
    ASSERT_EQ(manager_.GetExplosions().size(), 1u);
    EXPECT_EQ(manager_.GetExplosions()[0], second);
    manager_.Update(kFrame);
    EXPECT_TRUE(manager_.GetExplosions().empty());
}

TEST_F(ParticleTest, ExplosionMadeWhilePausedStillShows) {
    Explosion* puff = manager_.CreateExplosion(0, 0);
    // Paused and step mode give frames of time 0: nothing is emitted yet.
    for (int i = 0; i < 3; ++i) manager_.Update(0.0f);
    EXPECT_FALSE(puff->IsFinished());
    ASSERT_EQ(manager_.GetExplosions().size(), 1u);
    manager_.Update(kFrame);
    EXPECT_GT(puff->GetAliveCount(), 0);
    manager_.BuildDrawTable();
    ASSERT_EQ(manager_.GetDrawTable().size(), 1u);
    EXPECT_EQ(manager_.GetDrawTable()[0].system, puff);
}

// Ranges are contiguous over the systems drawn, in list order; invisible,
// non-emitting and burnt-out systems get no entry.
TEST_F(ParticleTest, DrawTableLeavesOutWhatWritesNothing) {
    TestSystem* a = Add(10);
    TestSystem* invisible = Add(10);
    TestSystem* quiet = Add(10);
    TestSystem* burnt = Add(10);
    TestSystem* e = Add(10);
    a->Live(3, 1);
    invisible->Live(4, 2);
    invisible->visible_ = false;
    quiet->Live(2, 3);
    quiet->emitting_ = false;
    burnt->Live(6, 4);
    burnt->clock_ = 200.0f;  // all its particles are past their lifetime
    burnt->Update(0.0f);
    EXPECT_EQ(burnt->GetAliveCount(), 0);
    e->Live(5, 5);
    manager_.BuildDrawTable();
    const std::vector<ParticleManager::DrawEntry>& table = manager_.GetDrawTable();
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].system, a);
    EXPECT_EQ(table[0].firstVertex, 0u);
    EXPECT_EQ(table[0].count, 3u);
    EXPECT_EQ(table[1].system, e);
    EXPECT_EQ(table[1].firstVertex, 3u);
    EXPECT_EQ(table[1].count, 5u);

    // Each range holds its own system's particles.
    std::vector<Particle> buffer(ParticleManager::kTotalParticles);
    EXPECT_EQ(manager_.DumpTable(buffer.data()), 8u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(buffer[i].size, 1.0f);
    for (int i = 3; i < 8; ++i) EXPECT_EQ(buffer[i].size, 5.0f);
    EXPECT_EQ(buffer[8].size, 0.0f);
}

// More than the buffer or the table holds: whole systems in list order
// while they fit, the rest left out, reported once, nothing written past
// the buffer (the sanitizers watch the dump).
TEST_F(ParticleTest, OverflowDrawsWhatFitsAndReportsOnce) {
    AssertRecorder recorder;
    const int big = 30000;
    TestSystem* first = Add(big);
    TestSystem* second = Add(big);
    TestSystem* third = Add(big);
    TestSystem* small = Add(5000);
    for (TestSystem* system : {first, second, third}) system->Live(big, 1);
    small->Live(5000, 2);
    std::vector<Particle> buffer(ParticleManager::kTotalParticles);
    for (int pass = 0; pass < 2; ++pass) {
        manager_.BuildDrawTable();
        const std::vector<ParticleManager::DrawEntry>& table = manager_.GetDrawTable();
        ASSERT_EQ(table.size(), 3u);
        EXPECT_EQ(table[0].system, first);
        EXPECT_EQ(table[1].system, second);
        EXPECT_EQ(table[2].system, small);
        EXPECT_EQ(table[2].firstVertex, 60000u);
        EXPECT_EQ(manager_.DumpTable(buffer.data()), 65000u);
    }
    EXPECT_TRUE(manager_.HasOverflowed());
    EXPECT_EQ(recorder.Count(), 1u);

    // More systems than the table holds.
    for (TestSystem* system : systems_) {
        manager_.RemoveSystem(system);
        delete system;
    }
    systems_.clear();
    for (int i = 0; i < 1100; ++i) Add(1)->Live(1, float(i));
    manager_.BuildDrawTable();
    ASSERT_EQ(manager_.GetDrawTable().size(), size_t(ParticleManager::kMaxDrawnSystems));
    EXPECT_EQ(manager_.GetDrawTable().back().system, systems_[1022]);
    EXPECT_EQ(manager_.DumpTable(buffer.data()), 1023u);
}

class SparkleTest : public ParticleTest {
protected:
    GameObject* Make(const std::string& data, bool withTransform = true) {
        folder_.Write("Components/Sparkles/Test.kvd", data);
        folder_.Write("Components/Transforms/At.kvd", "10 , 20 , 30 0 , 0 , 0");
        folder_.Write("Objects/Sparkler.kvd",
                      withTransform ? "Transform At.kvd Sparkle Test.kvd" : "Sparkle Test.kvd");
        cache_.ReloadDataFiles();
        return factory_.CreateObject("Objects/Sparkler.kvd").Get();
    }
};

// A sparkle is stepped each frame through its own Update, beside the one of
// its particle system, so its object is listed for updates.
static_assert(kOverridesUpdate<Sparkle>);

TEST_F(SparkleTest, SpreadAngleZeroEmitsAlongX) {
    GameObject* object = Make("sparkle 40 12 0 2 80 1");
    Sparkle* sparkle = object->GetComponent<Sparkle>();
    ASSERT_NE(sparkle, nullptr);
    EXPECT_EQ(manager_.GetSystems().Size(), 1);
    // Updated by the manager and as a component: twice a frame.
    manager_.Update(kFrame);
    sparkle->ParticleSystem::Update(kFrame);
    EXPECT_FLOAT_EQ(sparkle->clock_, 2 * kFrame);
    ASSERT_EQ(sparkle->GetAliveCount(), 40);
    for (const Particle* p : sparkle->GetAlive()) {
        EXPECT_EQ(p->velocity.y, 0.0f);
        EXPECT_GE(p->velocity.x, 9.0f);
        EXPECT_LE(p->velocity.x, 15.0f);
        EXPECT_EQ(p->position.y, 20.0f);
        EXPECT_GE(p->position.x, 10.0f);
        EXPECT_LE(p->position.x, 10.0f + std::sqrt(5.0f * 100.0f * kPi / 180.0f) + 1e-4f);
        EXPECT_GE(p->position.z, 25.0f);
        EXPECT_LE(p->position.z, 35.0f);
        EXPECT_GE(p->lifeTime, 1.5f);
        EXPECT_LE(p->lifeTime, 2.5f);
        EXPECT_GE(p->size, 60.0f);
        EXPECT_LE(p->size, 100.0f);
    }
    // Gone with its object: out of the manager's list.
    object->Destroy();
    factory_.Update();
    EXPECT_EQ(manager_.GetSystems().Size(), 0);
}

TEST_F(SparkleTest, DataRoundTripAndBadCounts) {
    AssertRecorder recorder;
    GameObject* object = Make("smoke 50 12.5 30 2 80 1");
    Sparkle* sparkle = object->GetComponent<Sparkle>();
    {
        TextStream out;
        ASSERT_TRUE(out.Open(Stream::WRITE, "Written.kvd"));
        sparkle->Serialize(out);
    }
    EXPECT_EQ(folder_.Read("Written.kvd"), "smoke 50 12.5 30 2 80 1 \n");
    EXPECT_EQ(sparkle->GetParticles().size(), 50u);
    EXPECT_EQ(recorder.Count(), 0u);

    struct Case {
        const char* count;
        size_t pool;
        bool reported;
    };
    const Case cases[] = {
        {"-5", 0, true}, {"70000", 65536, true}, {"65536", 65536, false}, {"0", 0, false}};
    for (const Case& c : cases) {
        recorder.Clear();
        GameObject* bad = Make(std::string("smoke ") + c.count + " 1 0 1 10 0");
        EXPECT_EQ(bad->GetComponent<Sparkle>()->GetParticles().size(), c.pool) << c.count;
        EXPECT_EQ(recorder.Saw("particles, taken as"), c.reported) << c.count;
    }
}

// Peers at different frame rates emit different numbers of particles: a
// second of a sparkle and a smoke puff at 30 and at 144 frames a second
// emits particles either way, and the shared sequence the match draws from
// gives the same next number as it would have without them.
TEST_F(SparkleTest, ParticlesAtAnyFrameRateLeaveTheSharedSequenceAlone) {
    RandomSeed(9);
    const int untouched = Random();
    for (const int rate : {30, 144}) {
        RandomSeed(9);
        GameObject* object = Make("sparkle 400 12 90 2 80 1");
        Sparkle* sparkle = object->GetComponent<Sparkle>();
        Explosion* puff = manager_.CreateExplosion(0, 0);
        ASSERT_NE(puff, nullptr);
        for (int i = 0; i < rate; ++i) manager_.Update(1.0f / float(rate));
        EXPECT_GT(sparkle->GetAliveCount(), 0) << rate;
        EXPECT_GT(puff->GetAliveCount(), 0) << rate;
        EXPECT_EQ(Random(), untouched) << rate;
        object->Destroy();
        factory_.Update();
    }
}

TEST_F(SparkleTest, WithoutATransformItIsReportedAndEmitsNothing) {
    AssertRecorder recorder;
    GameObject* object = Make("sparkle 40 12 0 2 80 1", false);
    Sparkle* sparkle = object->GetComponent<Sparkle>();
    EXPECT_TRUE(recorder.Saw("has no Transform"));
    manager_.Update(kFrame);
    sparkle->Update();
    EXPECT_EQ(sparkle->GetAliveCount(), 0);
    manager_.BuildDrawTable();
    EXPECT_TRUE(manager_.GetDrawTable().empty());
}

}  // namespace
}  // namespace Vantorin
