#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "WriteAndReadBack.h"
#include "combat/Health.h"
#include "core/EngineHarness.h"
#include "core/GameObject.h"
#include "core/TextStream.h"
#include "flow/GameLogic.h"
#include "rendering/Model.h"

namespace Vantorin {
namespace {

class HealthTest : public ::testing::Test, protected EngineHarness {
protected:
    HealthTest() {
        factory_.AddCreator<Model>();
        folder_.Write("Components/Transforms/Target.kvd",
                      "[Position] 0 , 0 , 0 [Rotation] 0 , 0 , 0");
        folder_.Write("Components/Healths/Target.kvd", "[Health] 10 [InvulnTime] 0.5");
        folder_.Write("Components/Models/Target.kvd",
                      "[ModelName] Sphere [TextureName] None [Size] 1 1 1 "
                      "[Color] 0.2 , 0.3 , 0.4 , 1 [GlowColor] 3 , 3 , 3 , 1 "
                      "[GlowFrequency] 2 [Deformable] 0");
        folder_.Write("Objects/Target.kvd",
                      "Transform Target.kvd\nHealth Target.kvd\nModel Target.kvd\n");
        folder_.Write("Objects/Bare.kvd", "Transform Target.kvd\nHealth Target.kvd\n");
    }
    ~HealthTest() override { factory_.DestroyAll(); }

    GameObject* Make(const char* file) { return factory_.CreateObject(file).Get(); }

    GameLogic logic_;
};

TEST_F(HealthTest, HitsLandOnlyOnceTheInvulnerabilityHasRunOut) {
    // Frames of `step` seconds between the first hit and the second.
    struct Case {
        float step;
        int frames;
        int healthAfter;
        float timerAfter;
    };
    const Case cases[] = {
        {0.1f, 3, 7, 0.2f},   // 0.3 s later: still invulnerable
        {0.2f, 3, 4, 0.4f},   // 0.6 s later: counts, the 0.1 s overrun comes off
        {0.25f, 2, 4, 0.5f},  // the timer at exactly 0 lets the hit in
        {0.5f, 1, 4, 0.5f},  {0.0f, 10, 7, 0.5f},  // frozen time never ends it
    };
    for (const Case& c : cases) {
        Health* health = Make("Objects/Target.kvd")->GetComponent<Health>();
        ASSERT_NE(health, nullptr);
        health->TakeDamage(3);
        EXPECT_EQ(health->health_, 7);
        EXPECT_FLOAT_EQ(health->invulnTimer_, 0.5f);
        for (int i = 0; i < c.frames; ++i) health->Step(c.step);
        health->TakeDamage(3);
        EXPECT_EQ(health->health_, c.healthAfter) << c.step << " x " << c.frames;
        EXPECT_NEAR(health->invulnTimer_, c.timerAfter, 1e-5f) << c.step << " x " << c.frames;
    }
}

TEST_F(HealthTest, AnObjectAtOrBelowZeroGoesAtTheNextUpdate) {
    GameObject* object = Make("Objects/Bare.kvd");
    Health* health = object->GetComponent<Health>();
    const uint32_t id = object->GetId();
    health->TakeDamage(25);
    EXPECT_EQ(health->health_, -15);
    factory_.Update();
    EXPECT_NE(factory_.Find(id), nullptr);  // the hit alone destroys nothing
    health->Step(0.016f);
    health->Step(0.016f);  // queued again: deleted once
    factory_.Update();
    EXPECT_EQ(factory_.Find(id), nullptr);
}

// Between hits there is nothing to step: the health rests, and its object
// leaves the update walk when nothing else in it updates. A hit that lands
// wakes it until the invulnerability has run out; one that empties the hit
// points keeps it awake, so the object still goes.
TEST_F(HealthTest, AnUnhurtHealthRestsUntilAHitLands) {
    GameObject* object = Make("Objects/Bare.kvd");
    Health* health = object->GetComponent<Health>();
    const uint32_t id = object->GetId();
    object->Update();
    EXPECT_TRUE(health->IsResting());
    EXPECT_FALSE(object->NeedsUpdate());

    health->TakeDamage(3);
    EXPECT_FALSE(health->IsResting());
    EXPECT_TRUE(object->NeedsUpdate());
    // Without a core the frame time is 0: still invulnerable, still awake.
    object->Update();
    EXPECT_FALSE(health->IsResting());
    health->TakeDamage(3);  // ignored while invulnerable
    EXPECT_EQ(health->health_, 7);
    health->Step(0.5f);
    object->Update();
    EXPECT_TRUE(health->IsResting());

    health->TakeDamage(7);
    EXPECT_FALSE(health->IsResting());
    health->Step(0.5f);
    object->Update();
    EXPECT_FALSE(health->IsResting());
    factory_.Update();
    EXPECT_EQ(factory_.Find(id), nullptr);
}

// The largest hit points and damage a data file holds, with no
// invulnerability: hits that land in one frame (a burst of pellets, rockets
// from several turrets) take the hit points down as far as an int goes, and
// a healing hit (negative damage) as far up.
TEST_F(HealthTest, HitsFromTheLargestDataValuesStayWithinTheHitPointsRange) {
    folder_.Write("Components/Healths/Huge.kvd", "[Health] 1000000000 [InvulnTime] 0");
    folder_.Write("Objects/Huge.kvd", "Transform Target.kvd\nHealth Huge.kvd\n");
    struct Case {
        int damage;
        int hits;
        int32_t healthAfter;
    };
    const Case cases[] = {{1000000000, 4, INT32_MIN}, {-1000000000, 3, INT32_MAX}};
    for (const Case& c : cases) {
        Health* health = Make("Objects/Huge.kvd")->GetComponent<Health>();
        ASSERT_NE(health, nullptr);
        ASSERT_EQ(health->health_, 1000000000);
        for (int hit = 0; hit < c.hits; ++hit) health->TakeDamage(c.damage);
        EXPECT_EQ(health->health_, c.healthAfter) << c.damage;
    }
}

TEST_F(HealthTest, WritesTheStartingHitPoints) {
    Health* health = Make("Objects/Bare.kvd")->GetComponent<Health>();
    EXPECT_EQ(health->startHealth_, 10);
    EXPECT_EQ(health->GetFlashedModel(), nullptr);
    health->TakeDamage(4);  // no model: no flash, nothing else
    Health copy;
    WriteAndReadBack<TextStream>(*health, copy, "Written.kvd");
    EXPECT_EQ(copy.health_, 10);
    EXPECT_EQ(copy.invulnTime_, 0.5f);
    EXPECT_NE(folder_.Read("Written.kvd").find("[InvulnTime] "), std::string::npos);
}

TEST_F(HealthTest, AHitFlashesTheModelRedForASecond) {
    GameObject* object = Make("Objects/Target.kvd");
    Health* health = object->GetComponent<Health>();
    Model* model = object->GetComponent<Model>();
    ASSERT_EQ(health->GetFlashedModel(), model);
    model->StartGlow(0.0f);  // some other glow under way
    health->TakeDamage(1);
    EXPECT_FALSE(model->endlessGlow_);
    EXPECT_FLOAT_EQ(model->glowRemaining_, 1.0f);
    EXPECT_FLOAT_EQ(model->glowSpeed_, 1.0f);
    EXPECT_EQ(std::vector<float>(model->glowTarget_, model->glowTarget_ + 4),
              (std::vector<float>{1, 0, 0, 1}));
    EXPECT_EQ(std::vector<float>(model->colour_, model->colour_ + 4),
              std::vector<float>(model->restColour_, model->restColour_ + 4));
    // An ignored hit starts no flash.
    model->StopGlow();
    health->TakeDamage(1);
    EXPECT_FLOAT_EQ(model->glowRemaining_, 0.0f);
}

}  // namespace
}  // namespace Vantorin
