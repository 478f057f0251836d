#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>

#include "AssertRecorder.h"
#include "TestPaths.h"
#include "WorldFixture.h"
#include "core/ComponentCreator.h"
#include "core/DataManager.h"
#include "core/Factory.h"
#include "core/GameObject.h"
#include "core/Math.h"
#include "core/Random.h"
#include "core/Transform.h"
#include "flow/GameLogic.h"
#include "rendering/Mesh.h"
#include "rendering/Model.h"
#include "rendering/ModelData.h"
#include "rendering/ModelFile.h"
#include "world/FloatingObject.h"

namespace Vantorin {
namespace {

// A quarter second is exact in binary, so counted times are exact too.
constexpr float kDt = 0.25f;
const Vector3 kCamera(300.0f, -200.0f, -1900.0f);

// The drift's turn from the way to the camera, in degrees, counter-clockwise
// positive (as the camera sees it: x right, y up).
float TurnDegrees(const Vector3& toCamera, const Vector3& velocity) {
    const float cross = toCamera.x * velocity.y - toCamera.y * velocity.x;
    const float dot = toCamera.x * velocity.x + toCamera.y * velocity.y;
    return std::atan2(cross, dot) * 180.0f / kPi;
}

// A floating object on a bare object with a Transform (and, unless told
// otherwise, a Model), initialized as the factory would; no Graphics runs,
// so there is no camera and the tests hand the camera's position in.
class FloatingObjectTest : public ::testing::Test {
protected:
    FloatingObject* Make(bool withModel = true) {
        object_ = std::make_unique<GameObject>();
        transform_ = new Transform;
        object_->AddComponent(transform_);
        if (withModel) object_->AddComponent(new Model);
        floating_ = new FloatingObject;
        object_->AddComponent(floating_);
        object_->Initialize();
        return floating_;
    }
    // Steps until the object is placed anew (five draws), at most `limit`
    // frames; the frame number it happened in, or 0.
    int FramesUntilPlaced(const std::function<bool(int)>& visibleInFrame, int limit = 200) {
        for (int frame = 1; frame <= limit; ++frame) {
            const int before = random_.Drawn();
            floating_->Step(kDt, camera_, [&] { return visibleInFrame(frame); });
            if (random_.Drawn() != before) return frame;
        }
        return 0;
    }

    Vector3 camera_ = kCamera;
    AssertRecorder reports_;
    ScriptedRandom random_;
    std::unique_ptr<GameObject> object_;
    Transform* transform_ = nullptr;
    FloatingObject* floating_ = nullptr;
};

// The draws in order: x side, y side, speed, turn, depth; even sides are -1024.
TEST_F(FloatingObjectTest, PlacesACornerAwayAndDriftsTurnedTowardsTheCamera) {
    Make();
    struct Case {
        int draws[5];
        Vector3 offset;
        float speed, turn, z;
    };
    const Case cases[] = {
        {{0, 0, 0, 0, 0}, {-1024, -1024, 0}, 1.0f, 0.0f, 100.0f},
        {{1, 2, kRandomMax, kRandomMax, kRandomMax}, {1024, -1024, 0}, 200.0f, 45.0f, 1000.0f},
        {{4, 7, kRandomMax / 2, kRandomMax / 3, kRandomMax / 2},
         {-1024, 1024, 0},
         float(kRandomMax / 2) / kRandomMax * 199.0f + 1.0f,
         float(kRandomMax / 3) / kRandomMax * 45.0f,
         float(kRandomMax / 2) / kRandomMax * 900.0f + 100.0f},
        {{32765, 3, 100, 20000, 7},
         {1024, 1024, 0},
         100.0f / kRandomMax * 199.0f + 1.0f,
         20000.0f / kRandomMax * 45.0f,
         7.0f / kRandomMax * 900.0f + 100.0f},
    };
    for (const Case& c : cases) {
        const int before = random_.Drawn();
        for (int draw : c.draws) random_.Push(draw);
        floating_->seen_ = true;
        floating_->outOfViewTime_ = 3.0f;
        floating_->PlaceAround(kCamera);
        EXPECT_EQ(random_.Drawn() - before, 5);
        const Vector3 position = transform_->position_;
        EXPECT_EQ(position.x, kCamera.x + c.offset.x);
        EXPECT_EQ(position.y, kCamera.y + c.offset.y);
        EXPECT_NEAR(position.z, c.z, 1e-3f);
        const Vector3 velocity = floating_->velocity_;
        EXPECT_EQ(velocity.z, 0.0f);
        EXPECT_NEAR(velocity.Length(), c.speed, 1e-3f);
        EXPECT_NEAR(TurnDegrees(-c.offset, velocity), c.turn, 1e-3f);
        EXPECT_FALSE(floating_->seen_);
        EXPECT_EQ(floating_->outOfViewTime_, 0.0f);
    }
}

TEST_F(FloatingObjectTest, EveryPlacementOfASeededRunKeepsItsBounds) {
    Make();
    SetRandomSource(nullptr);  // the engine's own sequence, seeded
    RandomSeed(20240611);
    int turnedRight = 0, turnedLeft = 0;
    for (int i = 0; i < 2000; ++i) {
        floating_->PlaceAround(kCamera);
        const Vector3 offset = transform_->position_ - kCamera;
        EXPECT_EQ(std::fabs(offset.x), 1024.0f);
        EXPECT_EQ(std::fabs(offset.y), 1024.0f);
        EXPECT_GE(transform_->position_.z, 100.0f);
        EXPECT_LE(transform_->position_.z, 1000.0f);
        const float speed = floating_->velocity_.Length();
        EXPECT_GE(speed, 1.0f - 1e-3f);
        EXPECT_LE(speed, 200.0f + 1e-3f);
        const float turn = TurnDegrees(Vector3(-offset.x, -offset.y, 0), floating_->velocity_);
        EXPECT_GE(turn, -1e-3f);
        EXPECT_LE(turn, 45.0f + 1e-3f);
        turn < 22.5f ? ++turnedRight : ++turnedLeft;
        if (HasFailure()) break;
    }
    // Both halves of the range are reached.
    EXPECT_GT(turnedRight, 500);
    EXPECT_GT(turnedLeft, 500);
}

// Out of view the time counts from the placement, or from the last frame
// in view once seen; the object is placed anew in the first frame that
// starts with more than five seconds counted (20 frames are exactly five).
TEST_F(FloatingObjectTest, IsPlacedAnewAFrameAfterFiveSecondsOutOfView) {
    Make();
    struct Case {
        const char* what;
        int firstVisible, lastVisible;  // 0: never
        int placedInFrame;
    };
    const Case cases[] = {
        {"never seen", 0, 0, 22},
        // Coming into view for the first time still counts that frame.
        {"seen only in the first frame", 1, 1, 22},
        {"seen in the first two frames", 1, 2, 24},
        {"in view for frames 10 to 40", 10, 40, 62},
    };
    for (const Case& c : cases) {
        floating_->PlaceAround(kCamera);
        auto visible = [&](int frame) { return frame >= c.firstVisible && frame <= c.lastVisible; };
        EXPECT_EQ(FramesUntilPlaced(visible), c.placedInFrame) << c.what;
    }

    // Never seen, again and again: the frame of each new placement already
    // counts, so it comes every 21 frames (five seconds and a frame), each
    // time around the camera where it then is.
    floating_->PlaceAround(kCamera);
    ASSERT_EQ(FramesUntilPlaced([](int) { return false; }), 22);
    for (int round = 0; round < 4; ++round) {
        camera_ = Vector3(float(round) * 700.0f, float(round) * -300.0f, -1500.0f);
        EXPECT_EQ(FramesUntilPlaced([](int) { return false; }), 21) << round;
        const Vector3 offset = transform_->position_ - camera_;
        EXPECT_EQ(std::fabs(offset.x), 1024.0f);
        EXPECT_EQ(std::fabs(offset.y), 1024.0f);
    }
}

TEST_F(FloatingObjectTest, InViewItDriftsOnAndIsNeverPlacedAnew) {
    Make();
    random_.Push(1);
    random_.Push(1);
    random_.Push(kRandomMax);
    floating_->PlaceAround(kCamera);
    const Vector3 velocity = floating_->velocity_;
    ASSERT_NEAR(velocity.Length(), 200.0f, 1e-3f);
    const int drawn = random_.Drawn();
    for (int frame = 0; frame < 10000; ++frame) {
        const Vector3 before = transform_->position_;
        floating_->Step(kDt, kCamera, [] { return true; });
        ASSERT_EQ(transform_->position_, before + velocity * kDt) << frame;
    }
    EXPECT_EQ(random_.Drawn(), drawn);
    EXPECT_TRUE(floating_->seen_);
    EXPECT_EQ(floating_->outOfViewTime_, 0.0f);
}

// When scenery is placed anew follows what the camera sees (where it looks,
// how far out it is zoomed, the window's shape), which differs between
// peers and between runs of one input: its draws leave the match's shared
// sequence where it was.
TEST_F(FloatingObjectTest, PlacingItAnewLeavesTheSharedRandomSequenceAlone) {
    Make();
    SetRandomSource(nullptr);
    RandomSeed(7);
    const int first = Random();
    RandomSeed(7);
    floating_->PlaceAround(kCamera);
    // Never in view for 7.5 s: placed anew once, in the 22nd frame.
    for (int frame = 0; frame < 30; ++frame) floating_->Step(kDt, kCamera, [] { return false; });
    ASSERT_EQ(floating_->outOfViewTime_, 2.25f);
    EXPECT_EQ(Random(), first);
}

TEST_F(FloatingObjectTest, NeverTurnsTheObjectItself) {
    Make();
    const Quaternion rotation(0.1f, 0.2f, 0.3f, 0.927362f);
    transform_->rotation_ = rotation;
    SetRandomSource(nullptr);
    RandomSeed(7);
    for (int frame = 0; frame < 200; ++frame)
        floating_->Step(kDt, kCamera, [frame] { return frame % 50 < 3; });
    floating_->PlaceAround(kCamera);
    const Quaternion& after = transform_->rotation_;
    EXPECT_EQ(after.x, rotation.x);
    EXPECT_EQ(after.y, rotation.y);
    EXPECT_EQ(after.z, rotation.z);
    EXPECT_EQ(after.w, rotation.w);
}

// No Graphics runs here, so there is no active camera.
TEST_F(FloatingObjectTest, WithoutACameraOrAModelDoesNothingAndSaysSoOnce) {
    struct Case {
        const char* what;
        bool withModel;
        const char* report;
    };
    const Case cases[] = {{"no camera", true, "needs an active camera"},
                          {"no model", false, "needs a \"Transform\" and a \"Model\""}};
    for (const Case& c : cases) {
        reports_.Clear();
        const int drawn = random_.Drawn();
        Make(c.withModel);
        transform_->position_ = Vector3(5.0f, 6.0f, 7.0f);
        floating_->velocity_ = Vector3(1.0f, 1.0f, 0.0f);
        floating_->outOfViewTime_ = 9.0f;
        for (int frame = 0; frame < 100; ++frame) floating_->Update();
        floating_->Respawn();
        EXPECT_EQ(transform_->position_, Vector3(5.0f, 6.0f, 7.0f)) << c.what;
        EXPECT_EQ(floating_->outOfViewTime_, 9.0f) << c.what;
        EXPECT_EQ(random_.Drawn(), drawn) << c.what;
        int floatingReports = 0;
        for (const AssertInfo& info : reports_.Reports())
            if (info.message.find("floating object") != std::string::npos) ++floatingReports;
        EXPECT_EQ(floatingReports, 1) << c.what;
        EXPECT_TRUE(reports_.Saw(c.report)) << c.what;
    }
}

// The game's own scenery, read from the source tree as the program reads
// it, with the model the build generates.
TEST(FloatingSceneryTest, TheAsteroidsFloatWithAGeneratedRock) {
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(TestPaths::kSourceFolder);
    {
        AssertRecorder reports;
        DataManager cache;
        Factory factory;
        factory.AddCreator<Model>();
        GameLogic logic;  // registers "FloatingObject"
        for (const char* file : {"Objects/Asteroid.kvd", "Objects/SmallAsteroid.kvd"}) {
            GameObject* object = factory.CreateObject(file).Get();
            ASSERT_NE(object, nullptr) << file;
            EXPECT_NE(object->GetComponent<FloatingObject>(), nullptr) << file;
            EXPECT_NE(object->GetComponent<Transform>(), nullptr) << file;
            const Model* model = object->GetComponent<Model>();
            ASSERT_NE(model, nullptr) << file;
            EXPECT_EQ(model->modelName_, "Asteroid") << file;
            EXPECT_EQ(model->textureName_, "asteroid") << file;
        }
        factory.DestroyAll();
    }

    std::string error;
    std::unique_ptr<ModelData> rock = ModelFile::Load("Assets/Models/Asteroid.bin", nullptr, error);
    std::filesystem::current_path(previous);
    ASSERT_NE(rock, nullptr) << error;
    ASSERT_NE(rock->mesh_, nullptr);
    const Mesh& mesh = *rock->mesh_;
    EXPECT_GT(mesh.triangleCount_, 100u);
    // At most a unit from the middle, reaching it somewhere, and nowhere
    // thin.
    const Vector3 low = mesh.bounds_.minimum, high = mesh.bounds_.maximum;
    float reach = 0.0f;
    for (float extent : {-low.x, -low.y, -low.z, high.x, high.y, high.z}) {
        EXPECT_GT(extent, 0.4f);
        EXPECT_LE(extent, 1.0f + 1e-5f);
        reach = std::fmax(reach, extent);
    }
    EXPECT_GT(reach, 0.95f);
    // Lumpy, not a ball.
    EXPECT_GT(std::fabs((high.x - low.x) - (high.y - low.y)), 0.05f);
    // Every facet faces outwards: the drawn side is the one its corners
    // run clockwise on, where (b - a) x (c - a) points, and so does its normal.
    auto corner = [&](uint32_t index, int first) {
        float values[3];
        std::memcpy(values, &mesh.vertexData_[size_t(index) * mesh.stride_ + size_t(first) * 4],
                    sizeof(values));
        return Vector3(values[0], values[1], values[2]);
    };
    for (uint32_t t = 0; t < mesh.triangleCount_; ++t) {
        const uint32_t* index = &mesh.indexData_[t * 3];
        const Vector3 a = corner(index[0], 0), b = corner(index[1], 0), c = corner(index[2], 0);
        const Vector3 middle = (a + b + c) / 3.0f;
        ASSERT_GT(Dot(Cross(b - a, c - a), middle), 0.0f) << "facet " << t;
        ASSERT_GT(Dot(corner(index[0], 3), middle), 0.0f) << "facet " << t;
    }
}

}  // namespace
}  // namespace Vantorin
