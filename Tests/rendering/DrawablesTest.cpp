/*
 * Checks the values behind what gets drawn, by calling the classes directly and comparing numbers,
 * with no picture rendered. Plain tests cover free functions for the lava glow, the squared box,
 * the normal matrix and the packed point-light record. DrawablesTest puts models and lights
 * through data files held in its cache, and also steps a model's glow with times the test passes
 * in, so the results don't hang on a real clock. SpotlightTest assembles one object with four
 * cooperating components and steps its spotlight by hand, then reads the outcome from the
 * transform, light and model.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "WriteAndReadBack.h"
#include "core/DataManager.h"
#include "core/DataStream.h"
#include "core/GameObject.h"
#include "core/Math.h"
#include "core/Quaternion.h"
#include "core/Transform.h"
#include "rendering/GeometryPass.h"
#include "rendering/Light.h"
#include "rendering/LightPass.h"
#include "rendering/Model.h"
#include "rendering/Spotlight.h"

namespace Vantorin {
namespace {

// Components read and written through the data-file cache, without the
// graphics system.
class DrawablesTest : public ::testing::Test {
protected:
    // The counter in the name gives each file its own, so one test can round-trip several
    // components without meeting an earlier file.
    template <class T>
    void RoundTrip(T& from, T& to) {
        WriteAndReadBack(from, to, "Components/Written" + std::to_string(files_++) + ".kvd");
    }
    // Fills a cached file with one list per value type and hands its name back through the last
    // parameter, which the caller then opens for reading. Values within a list are read by
    // position, so their order must match the component's own reading order.
    DataFile* File(const std::vector<int>& ints, const std::vector<float>& floats,
                   const std::vector<std::string>& strings, std::string& name) {
        name = "Components/Read" + std::to_string(files_++) + ".kvd";
        DataFile* file = cache_.CreateFile(name);
        file->ints_ = ints;
        file->floats_ = floats;
        file->strings_ = strings;
        return file;
    }

    DataManager cache_;
    int files_ = 0;
};

// The middle cases are the midpoint of the range, (0.5 + 3) / 2 = 1.75, once on the way up and
// once on the way down.
TEST(GeometryPassTest, LavaGlowPulsesBetweenHalfAndThreeEveryTwoSeconds) {
    const struct {
        float time, glow;
    } cases[] = {{0.0f, 0.5f}, {0.5f, 1.75f}, {1.0f, 3.0f}, {1.5f, 1.75f}, {2.0f, 0.5f}};
    for (const auto& c : cases) EXPECT_NEAR(LavaGlow(c.time), c.glow, 1e-5f) << c.time;
}

TEST(GeometryPassTest, FlatBoxesAreSquaredForTheViewTestAndTheExtent) {
    struct Case {
        const char* what;
        Bounds scaled;
        Bounds squared;
    };
    // A box more than three times as long one way as the other, in x and y, has its shorter side
    // grown to the longer: 10 by 2 becomes 10 by 10. The limit itself is left alone, and z takes
    // no part.
    const Case cases[] = {
        {"10 wide, 2 high", {{-5, -1, -1}, {5, 1, 1}}, {{-5, -5, -1}, {5, 5, 1}}},
        {"2 wide, 10 high", {{-1, -5, 0}, {1, 5, 3}}, {{-5, -5, 0}, {5, 5, 3}}},
        {"exactly 3 to 1 stays", {{-3, -1, 0}, {3, 1, 1}}, {{-3, -1, 0}, {3, 1, 1}}},
        {"square stays", {{-2, -2, -2}, {2, 2, 2}}, {{-2, -2, -2}, {2, 2, 2}}},
    };
    for (const Case& c : cases) {
        const Bounds box = SquaredBox(c.scaled);
        EXPECT_EQ(box.minimum, c.squared.minimum) << c.what;
        EXPECT_EQ(box.maximum, c.squared.maximum) << c.what;
    }
    const Bounds flat = SquaredBox({{-5, -1, -1}, {5, 1, 1}});
    EXPECT_EQ(flat.maximum - flat.minimum, Vector3(10, 10, 2));
}

// The z scale of 0 has no reciprocal, yet x and y must still come out as finite numbers; a NaN
// would fail both comparisons.
TEST(GeometryPassTest, NormalsFollowTheTurnAndUndoTheScale) {
    const Matrix turn = MatrixRotationZ(kHalfPi);
    const Vector3 n =
        Vector3TransformNormal(Vector3(1, 0, 0), NormalMatrix(Vector3(4, 1, 0), turn));
    EXPECT_NEAR(n.x, 0.0f, 1e-5f);
    EXPECT_NEAR(n.y, 0.25f, 1e-5f);  // 1 / 4 along x, turned onto y
}

TEST_F(DrawablesTest, AModelReadsItsValuesAndWritesThemBack) {
    std::string name;
    // The twelve floats are, in order, the size (3), the colour (4), the glow colour (4) and the
    // glow frequency (1).
    File({2}, {1, 2, 3, 0.5f, 0.5f, 0.5f, 1, 2, 2, 2, 1, 4}, {"Worm", "skin"}, name);
    Model model;
    DataStream in;
    ASSERT_TRUE(in.Open(Stream::READ, name));
    model.Deserialize(in);
    EXPECT_EQ(model.modelName_, "Worm");
    EXPECT_EQ(model.textureName_, "skin");
    EXPECT_EQ(model.size_, Vector3(1, 2, 3));
    EXPECT_EQ(model.colour_[0], 0.5f);
    EXPECT_EQ(model.glowColour_[1], 2.0f);
    EXPECT_EQ(model.glowFrequency_, 4.0f);
    EXPECT_FALSE(model.deformable_);  // [Deformable] 2 is not 1

    // The colour read holds until the first update, which restores the
    // rest colour; written afterwards it is white.
    model.UpdateGlow(0.016f, 0.0f);
    EXPECT_EQ(model.colour_[0], 1.0f);
    model.deformable_ = true;
    Model back;
    RoundTrip(model, back);
    EXPECT_EQ(back.modelName_, "Worm");
    EXPECT_EQ(back.size_, Vector3(1, 2, 3));
    EXPECT_EQ(back.colour_[2], 1.0f);
    EXPECT_EQ(back.glowFrequency_, 4.0f);
    EXPECT_TRUE(back.deformable_);
}

TEST_F(DrawablesTest, AGlowSwingsToItsTargetAndEndsOnTime) {
    Model model;
    model.glowFrequency_ = 0.5f;  // a cycle every 2 s: the target after 1 s
    model.StartGlowAt(2.5f, 10.0f);
    model.UpdateGlow(0.0f, 10.0f);
    EXPECT_EQ(model.colour_[0], 1.0f);  // the swing starts at rest
    // The first argument is frame time, spent from the glow's duration; the second is the clock,
    // which alone sets the phase.
    model.UpdateGlow(1.0f, 11.0f);
    EXPECT_NEAR(model.colour_[0], 3.0f, 1e-5f);
    EXPECT_EQ(model.colour_[3], 1.0f);  // alpha is never touched
    // The clock is 1.5 s past the start, halfway back from 3 to 1, hence 2. Phase taken from the
    // summed frame time, 2 s, would give 1 instead.
    model.UpdateGlow(1.0f, 11.5f);
    EXPECT_NEAR(model.colour_[0], 2.0f, 1e-4f);
    model.UpdateGlow(0.5f, 12.0f);  // 2.5 s of frame time spent
    // With the duration used up, the colour is exactly 1; a swing still running would have left it
    // again at 12.1.
    model.UpdateGlow(0.1f, 12.1f);
    EXPECT_EQ(model.colour_[0], 1.0f);
    EXPECT_EQ(model.glowRemaining_, 0.0f);

    // Endless until stopped; a restart swings from rest at the new time.
    model.StartGlowAt(0.0f, 20.0f);
    // A duration of 0 means no end: 100 s of frame time go by, and the colour is still at its
    // peak, 1 s of clock after the start.
    for (int frame = 0; frame < 100; ++frame) model.UpdateGlow(1.0f, 21.0f);
    EXPECT_NEAR(model.colour_[0], 3.0f, 1e-4f);
    model.StartGlowAt(0.0f, 21.0f);
    model.UpdateGlow(0.0f, 21.0f);
    EXPECT_EQ(model.colour_[0], 1.0f);
    model.StopGlow();
    // One second after the restart a running glow would be at 3, so a 1 here shows that the stop
    // took effect.
    model.UpdateGlow(1.0f, 22.0f);
    EXPECT_EQ(model.colour_[0], 1.0f);

    const float red[4] = {2, 0, 0, 0.5f};
    model.StartColorGlow(red, 1.0f);  // one cycle a second
    EXPECT_EQ(model.glowSpeed_, 1.0f);
    // Half a cycle after the start is the target itself: red rises to 2 and green falls to 0,
    // while the target's alpha of 0.5 is ignored.
    model.UpdateGlow(0.25f, model.glowStart_ + 0.5f);
    EXPECT_NEAR(model.colour_[0], 2.0f, 1e-5f);
    EXPECT_NEAR(model.colour_[1], 0.0f, 1e-5f);
    EXPECT_EQ(model.colour_[3], 1.0f);
}

TEST_F(DrawablesTest, LightKindsReadInAnyCaseAndRoundTrip) {
    const struct {
        const char* name;
        int32_t kind;
    } cases[] = {{"point", Light::Point},
                 {"Point", Light::Point},
                 {"POINT", Light::Point},
                 {"directional", Light::Directional},
                 {"DIRECTIONAL", Light::Directional},
                 {"spot", Light::Spot},
                 {"cone", Light::Spot},
                 {"", Light::Spot}};
    // Letter case doesn't matter, and a name such as "cone" that is neither point nor directional
    // falls back to a spot.
    for (const auto& c : cases) EXPECT_EQ(Light::KindFromName(c.name), c.kind) << c.name;
    for (int32_t kind : {0, 1, 2}) EXPECT_EQ(Light::KindFromName(Light::KindName(kind)), kind);

    Light light(Vector3(1, 2, 3), Vector3(0.2f, 0.4f, 0.6f), Light::Directional);
    light.radius_ = 80.0f;
    light.intensity_ = 1.5f;
    // Moved off its default, as the position is, so that the checks below would notice if it were
    // written to the file.
    light.spotOuter_ = 1.0f;
    Light back;
    RoundTrip(light, back);
    EXPECT_EQ(back.kind_, Light::Directional);
    EXPECT_EQ(back.radius_, 80.0f);
    EXPECT_EQ(back.intensity_, 1.5f);
    EXPECT_EQ(back.colour_, Vector3(0.2f, 0.4f, 0.6f));
    EXPECT_EQ(back.spotOuter_, 0.5235988f);  // not stored
    EXPECT_EQ(back.position_, Vector3());    // nor the position
}

TEST(LightPassTest, APointLightsRecordHoldsItsFortyBytesInOrder) {
    Light light(Vector3(1, 2, 3), Vector3(0.5f, 0.25f, 1), Light::Point);
    light.radius_ = 7;
    light.intensity_ = 2;
    light.halfPixel_[0] = 0.01f;
    light.halfPixel_[1] = 0.02f;
    const PointLightRecord record = MakePointLightRecord(light);
    // Viewing the record as bare floats pins its memory layout: position, radius, intensity, half
    // pixel, colour. A reordered field or padding between them would shift the values.
    const float* floats = reinterpret_cast<const float*>(&record);
    const float expected[10] = {1, 2, 3, 7, 2, 0.01f, 0.02f, 0.5f, 0.25f, 1};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(floats[i], expected[i]) << i;
}

// A spotlight on an object with a transform, a light and a model.
class SpotlightTest : public ::testing::Test {
protected:
    SpotlightTest() {
        object_.AddComponent("Transform", transform_);
        object_.AddComponent("Light", light_);
        object_.AddComponent("Model", model_);
        object_.AddComponent("Spotlight", spotlight_);
        // Initialized only once all four are attached, because the spotlight's step works on the
        // other three.
        object_.Initialize();
    }
    GameObject object_;
    Transform* transform_ = new Transform;
    Light* light_ = new Light(Vector3(), Vector3(1, 1, 1), Light::Spot);
    Model* model_ = new Model;
    Spotlight* spotlight_ = new Spotlight;
};

TEST_F(SpotlightTest, ItClosesOnItsTargetAndPointsItsConeAtTheLookAtPoint) {
    EXPECT_EQ(Spotlight::GetLatest(), spotlight_);
    spotlight_->target_ = Vector3(10, 0, 0);
    spotlight_->lookAt_ = Vector3(10, 0, 100);
    spotlight_->Step(0.1f);
    // A step covers 5 times the frame time of the remaining distance: 0.1 s closes half of 10,
    // leaving the object at x = 5.
    EXPECT_NEAR(transform_->position_.x, 10.0f * 0.1f * 5.0f, 1e-5f);
    // +z of the object (the cone's axis) points from it at the look-at point.
    const Vector3 axis =
        Vector3TransformNormal(Vector3(0, 0, 1), MatrixRotationQuaternion(transform_->rotation_));
    // Measured from the position after the move: from (5, 0, 0) to (10, 0, 100), so x is about
    // 0.05. Aiming from the old position would give about 0.1 and fail.
    const Vector3 wanted = (spotlight_->lookAt_ - transform_->position_).GetNormalized();
    EXPECT_NEAR(axis.x, wanted.x, 1e-4f);
    EXPECT_NEAR(axis.y, wanted.y, 1e-4f);
    EXPECT_NEAR(axis.z, wanted.z, 1e-4f);
    EXPECT_EQ(light_->coneScale_, Vector3(250, 250, 1000));
    EXPECT_EQ(model_->size_, Vector3(250, 250, 1000));
    EXPECT_NEAR(light_->spotDirection_[2], wanted.z, 1e-5f);
    EXPECT_EQ(light_->spotDirection_[3], 1.0f);
}

TEST_F(SpotlightTest, ItKeepsItsTurnWhereALookAtWouldHaveNoDirection) {
    struct Case {
        const char* what;
        Vector3 start, target, lookAt;
    };
    // A step of 0.05 s covers a quarter of the way. In the second case that is 2.5 of 10, exactly
    // onto the look-at point, so the direction has no length. In the last two the object ends at y
    // = 1 with the point straight above or below, parallel to the up axis. In the first it doesn't
    // move, and the turn stays although the look-at point is 5 away.
    const Case cases[] = {
        {"already on its target", {0, 0, 0}, {0, 0, 0}, {0, 0, 5}},
        {"look-at point reached as it moves", {0, 0, 0}, {0, 0, 10}, {0, 0, 2.5f}},
        {"looking straight up", {0, 0, 0}, {0, 4, 0}, {0, 50, 0}},
        {"looking straight down", {0, 0, 0}, {0, 4, 0}, {0, -50, 0}},
    };
    for (const Case& c : cases) {
        // A turn other than none, so that a rotation reset to identity would be caught as well.
        const Quaternion before = QuaternionRotationAxis(Vector3(0, 1, 0), 0.3f);
        transform_->rotation_ = before;
        transform_->position_ = c.start;
        spotlight_->target_ = c.target;
        spotlight_->lookAt_ = c.lookAt;
        spotlight_->Step(0.05f);
        const Quaternion& after = transform_->rotation_;
        // One NaN or infinite component makes the whole sum non-finite, so a single check covers
        // all four.
        EXPECT_TRUE(std::isfinite(after.x + after.y + after.z + after.w)) << c.what;
        EXPECT_EQ(after.y, before.y) << c.what;
        EXPECT_EQ(after.w, before.w) << c.what;
    }
}

}  // namespace
}  // namespace Vantorin
