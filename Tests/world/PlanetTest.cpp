#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "AssertRecorder.h"
#include "WorldFixture.h"
#include "core/Math.h"
#include "core/Random.h"
#include "core/TextStream.h"

namespace Vantorin {
namespace {

float Fraction(int value) {
    return static_cast<float>(value) * 3.0518509e-05f;
}

class PlanetTest : public WorldFixture {
protected:
    Sprite* SpriteOf(Handle<GameObject> object) {
        return dynamic_cast<Sprite*>(object.Get()->GetComponent("Sprite"));
    }
    Transform* TransformOf(Handle<GameObject> object) {
        return object.Get()->GetComponent<Transform>();
    }
};

TEST_F(PlanetTest, ConstructionDrawsTheSpinThenTheCountsAndNumbersPlanetsUpwards) {
    struct Case {
        int spin, clouds, mountains;
        float expectedSpin;
        size_t expectedClouds, expectedMountains;
    };
    const Case cases[] = {
        {0, 4, 1, -1.0f, 5, 2}, {1, 19, 39, 1.0f, 20, 20}, {32767, 20, 0, 1.0f, 1, 1}};
    int lastId = 0;
    for (const Case& c : cases) {
        ScriptedRandom draws({c.spin, c.clouds, c.mountains});
        Planet* planet = PlanetOf(Make(0, 0, 50));
        EXPECT_EQ(planet->GetSpin(), c.expectedSpin);
        EXPECT_EQ(planet->GetClouds().size(), c.expectedClouds);
        EXPECT_EQ(planet->GetMountains().size(), c.expectedMountains);
        EXPECT_GT(planet->GetId(), lastId);
        lastId = planet->GetId();
        EXPECT_EQ(logic_.GetWorld().FindPlanet(planet->GetId()), planet);
    }
}

TEST_F(PlanetTest, MountainsFormOneToThreeRanges) {
    const int rangeDraws[] = {8192, 16384, 24576};
    struct Case {
        int mountains;
        int ranges;
        std::vector<int> groups;
    };
    const Case cases[] = {
        {5, 0, {0, 0, 0, 0, 0}},
        {6, 1, {0, 0, 0, 1, 1, 1}},
        {1, 1, {1}},
        {7, 2, {0, 0, 1, 1, 2, 2, 2}},  // 7 / 3 = 2, int(0.66 x 7) = 4
        {1, 2, {2}},                    // the one mountain stands in the third range
    };
    for (const Case& c : cases) {
        ScriptedRandom draws({1, 0, c.mountains - 1, c.ranges, rangeDraws[0]});
        int group = 0;
        for (int g : c.groups) {
            if (g != group) draws.Push(rangeDraws[g]);
            group = g;
            draws.Push(0);  // jitter -0.2
        }
        Planet* planet = PlanetOf(Make(0, 0, 50));
        EXPECT_EQ(draws.Left(), 0u) << c.mountains << " " << c.ranges;
        const auto& mountains = planet->GetMountains();
        ASSERT_EQ(mountains.size(), c.groups.size());
        std::set<uint32_t> ids;
        for (size_t i = 0; i < mountains.size(); ++i) {
            const float expected = Fraction(rangeDraws[c.groups[i]]) * kTwoPi - 0.2f;
            EXPECT_FLOAT_EQ(mountains[i].angle, expected)
                << c.mountains << " " << c.ranges << " " << i;
            EXPECT_TRUE(mountains[i].object.IsValid());
            ids.insert(mountains[i].object.GetId());
        }
        EXPECT_EQ(ids.size(), mountains.size());  // each made once
    }
}

TEST_F(PlanetTest, FirstFramePlacesTheDecorationsAndTheOzoneFollows) {
    // Two clouds and two mountains, one range at angle 0 with jitter 0.
    ScriptedRandom draws({1, 1, 1, 0, 0, 16384, 16384});
    GameObject* object = Make(100, 200, 50);
    Planet* planet = PlanetOf(object);
    // Cloud 0: angle 0.25 turn, nearest, smallest, mirrored; cloud 1: all 0.
    for (int value : {8192, 0, 0, 0, 1, 0, 0, 0, 0, 0}) draws.Push(value);
    // Mountain 0: r 0; mountain 1: r 1.
    for (int value : {0, 0, 32767, 32767}) draws.Push(value);
    planet->Advance(0.5f, 1.0f, -1000.0f);
    EXPECT_TRUE(planet->IsDecorated());
    EXPECT_EQ(draws.Left(), 0u);

    const Transform* ozone = TransformOf(planet->GetOzone());
    EXPECT_EQ(ozone->position_, Vector3(100, 200, 70));
    const Model* halo = dynamic_cast<Model*>(planet->GetOzone().Get()->GetComponent("Model"));
    EXPECT_EQ(halo->size_, Vector3(200, 200, 200));

    const auto& clouds = planet->GetClouds();
    EXPECT_NEAR(clouds[0].angle, 0.25f * kTwoPi, 1e-3f);
    EXPECT_FLOAT_EQ(clouds[0].distance, 0.83f * 65.0f);
    const Sprite* puff = SpriteOf(clouds[0].Object());
    EXPECT_FLOAT_EQ(puff->size_.x, 40.0f * 0.65f);
    EXPECT_FLOAT_EQ(puff->size_.y, 20.0f * 0.65f);
    EXPECT_EQ(puff->textureRect_.x, 1.0f);  // mirrored
    EXPECT_EQ(SpriteOf(clouds[1].Object())->textureRect_.x, 0.0f);

    const auto& mountains = planet->GetMountains();
    struct Expected {
        float distance, width, z;
    };
    const Expected expected[] = {{(50.0f - 2.5f) * 0.71f, 10.0f * 0.15f, 6.0f},
                                 {(50.0f - 2.0f) * 0.80f, 10.0f * 0.25f, 9.0f}};
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_NEAR(mountains[i].distance, expected[i].distance, 1e-4f);
        const Transform* placed = TransformOf(mountains[i].object);
        // At angle 0, (d, d) turned by 0.
        EXPECT_NEAR(placed->position_.x, 100.0f + expected[i].distance, 1e-3f);
        EXPECT_NEAR(placed->position_.y, 200.0f + expected[i].distance, 1e-3f);
        EXPECT_FLOAT_EQ(placed->position_.z, expected[i].z);
        const Model* model = dynamic_cast<Model*>(mountains[i].object.Get()->GetComponent("Model"));
        EXPECT_NEAR(model->size_.x, expected[i].width, 1e-4f);
        EXPECT_NEAR(model->size_.y, 10.0f * 0.2f, 1e-5f);
    }
}

TEST_F(PlanetTest, FarCameraFadesTheCloudsWithoutWeatherAndNearerBringsStorms) {
    ScriptedRandom draws({0, 1, 0});  // spin -1, two clouds, one mountain
    Planet* planet = PlanetOf(Make(0, 0, 50));
    planet->Advance(0.0f, 0.0f, 0.0f);  // decorates
    const auto& clouds = planet->GetClouds();
    const float startAngle = clouds[0].angle;
    const int drawn = draws.Drawn();

    planet->Advance(0.25f, 10.0f, -2000.0f);
    EXPECT_EQ(draws.Drawn(), drawn);  // no weather yet
    EXPECT_EQ(planet->GetStormCloud(), -1);
    for (const auto& cloud : clouds) EXPECT_FLOAT_EQ(SpriteOf(cloud.Object())->color_.w, 0.5f);
    EXPECT_FLOAT_EQ(clouds[0].angle, startAngle - 0.25f * 0.02f);

    // Nearer: a storm under cloud 1, a flash, mirrored. The weather runs
    // before the clouds turn, so it follows the cloud where it was.
    const Vector3 cloudAt = TransformOf(clouds[1].Object())->position_;
    for (int value : {3, 1, 500, 1}) draws.Push(value);
    planet->Advance(0.25f, 30.0f, -1999.0f);
    EXPECT_EQ(draws.Left(), 0u);
    ASSERT_EQ(planet->GetStormCloud(), 1);
    const Sprite* stormCloud = SpriteOf(clouds[1].Object());
    const Sprite* rain = SpriteOf(planet->GetRain());
    const Sprite* lightning = SpriteOf(planet->GetLightning());
    EXPECT_FLOAT_EQ(rain->size_.x, 0.75f * stormCloud->size_.x);
    EXPECT_EQ(rain->effectName_, "SpriteWrap");
    EXPECT_FLOAT_EQ(rain->color_.w, 0.5f);
    EXPECT_FLOAT_EQ(rain->textureRect_.z, -0.01f);
    EXPECT_EQ(lightning->color_.w, 1.0f);
    EXPECT_EQ(lightning->textureRect_.x, 1.0f);
    // Darkened towards 0.5 by the storm, then lightened by the clouds' step.
    EXPECT_FLOAT_EQ(stormCloud->color_.x, 1.0f - 0.25f + 0.125f);
    EXPECT_FLOAT_EQ(SpriteOf(clouds[0].Object())->color_.x, 1.0f);
    for (const auto& cloud : clouds) EXPECT_FLOAT_EQ(SpriteOf(cloud.Object())->color_.w, 1.0f);
    const Vector3 boltAt = TransformOf(planet->GetLightning())->position_;
    const Vector3 rainAt = TransformOf(planet->GetRain())->position_;
    EXPECT_NEAR(boltAt.x, cloudAt.x * 0.865f, 1e-3f);
    EXPECT_NEAR(boltAt.y, cloudAt.y * 0.865f, 1e-3f);
    EXPECT_NEAR(rainAt.x, cloudAt.x * 0.75f, 1e-3f);
    EXPECT_FLOAT_EQ(rainAt.z, -1.0f);

    // Twenty seconds later the sky clears (2 % 3 is not 0): the rain stops
    // scrolling.
    draws.Push(2);
    planet->Advance(0.25f, 51.0f, 0.0f);
    EXPECT_EQ(planet->GetStormCloud(), -1);
    EXPECT_FLOAT_EQ(rain->textureRect_.z, -0.01f);
    EXPECT_FLOAT_EQ(rain->color_.w, 0.25f);
}

// The weather changes every 20 s whether the camera is near or far, and
// draws what it draws from the shared sequence then: a peer zoomed out
// leaves that sequence where one zoomed in does, so the rest of the match
// (the fog's planets, the aliens) goes alike on both.
TEST_F(PlanetTest, TheWeatherDrawsAlikeHoweverFarTheCameraIs) {
    const float cameraZs[] = {0.0f, -2000.0f, -5000.0f};
    std::vector<int> next;
    std::vector<int> storms;
    for (const float cameraZ : cameraZs) {
        RandomSeed(11);
        Planet* planet = PlanetOf(Make(0, 0, 50));
        planet->Advance(0.0f, 0.0f, cameraZ);  // decorates
        // Three changes of the weather, at 20.25, 40.5 and 60.75 s.
        for (int frame = 1; frame <= 260; ++frame)
            planet->Advance(0.25f, 0.25f * static_cast<float>(frame), cameraZ);
        next.push_back(Random());
        storms.push_back(planet->GetStormCloud());
    }
    for (size_t i = 1; i < std::size(cameraZs); ++i) {
        EXPECT_EQ(next[i], next[0]) << "camera at " << cameraZs[i];
        EXPECT_EQ(storms[i], storms[0]) << "camera at " << cameraZs[i];
    }
}

// A camera that zooms out for a moment and back in finds the clouds as they
// were: those half faded come back.
TEST_F(PlanetTest, CloudsHalfFadedByAFarCameraComeBackWhenItNears) {
    ScriptedRandom draws({0, 1, 0});  // spin -1, two clouds, one mountain
    Planet* planet = PlanetOf(Make(0, 0, 50));
    planet->Advance(0.0f, 0.0f, 0.0f);  // decorates
    const auto& clouds = planet->GetClouds();
    float gameTime = 0.0f;
    const auto frames = [&](int count, float cameraZ) {
        for (int frame = 0; frame < count; ++frame) {
            gameTime += 0.25f;
            planet->Advance(0.25f, gameTime, cameraZ);
        }
    };
    frames(12, 0.0f);
    for (const auto& cloud : clouds) ASSERT_EQ(SpriteOf(cloud.Object())->color_.w, 1.0f);
    frames(1, -2000.0f);
    for (const auto& cloud : clouds) ASSERT_EQ(SpriteOf(cloud.Object())->color_.w, 0.5f);
    frames(2, 0.0f);
    for (size_t i = 0; i < clouds.size(); ++i)
        EXPECT_EQ(SpriteOf(clouds[i].Object())->color_.w, 1.0f) << i;
}

// A planet's weather counts from its own first frame, not from the start of
// the game: one made late in a game (a level started again, a planet the
// fog reveals) keeps its sky for 20 s like one made at once, so a seed
// plays alike whenever its level starts.
TEST_F(PlanetTest, WeatherFirstChangesTwentySecondsAfterThePlanetsFirstFrame) {
    for (const float start : {0.0f, 95.5f, 3000.0f}) {
        ScriptedRandom draws({0, 1, 0});  // spin -1, two clouds, one mountain
        Planet* planet = PlanetOf(Make(0, 0, 50));
        planet->Advance(0.0f, start, 0.0f);  // decorates
        const int drawn = draws.Drawn();
        planet->Advance(0.25f, start + 0.25f, 0.0f);
        planet->Advance(0.25f, start + 19.5f, 0.0f);
        EXPECT_EQ(draws.Drawn(), drawn) << "no weather yet, from " << start;
        EXPECT_EQ(planet->GetStormCloud(), -1) << start;
        // A storm under cloud 1, and no flash (7 is no multiple of 500).
        for (int value : {3, 1, 7}) draws.Push(value);
        planet->Advance(0.25f, start + 20.5f, 0.0f);
        EXPECT_EQ(draws.Left(), 0u) << start;
        EXPECT_EQ(planet->GetStormCloud(), 1) << start;
    }
}

// The clouds' colours over fades in and out, a storm and its end are those
// of stepping every cloud every frame: a planet that leaves out the steps of
// clouds already where their fade takes them leaves out only steps that
// change nothing.
TEST_F(PlanetTest, CloudColoursFollowEveryStepOfTheirFades) {
    ScriptedRandom draws({0, 2, 0});  // spin -1, three clouds, one mountain
    Planet* planet = PlanetOf(Make(0, 0, 50));
    planet->Advance(0.0f, 0.0f, 0.0f);  // decorates
    const auto& clouds = planet->GetClouds();
    const Vector4 starts[] = {{0.2f, 0.4f, 0.6f, 0.0f}, {1, 1, 1, 0.3f}, {1, 1, 1, 1}};
    std::vector<Vector4> expected;
    for (size_t i = 0; i < clouds.size(); ++i) {
        SpriteOf(clouds[i].Object())->color_ = starts[i];
        expected.push_back(starts[i]);
    }
    // Each stretch: frames at a camera height from a game time, with the
    // draws of its first frame (the weather changes every 20 s: a storm
    // under cloud 1, later clear skies; flashes light only the lightning).
    struct Stretch {
        int frames;
        float cameraZ, gameTime;
        std::vector<int> draws;
    };
    const Stretch stretches[] = {
        {12, 0.0f, 1.0f, {}},       // in from the starts, then settled
        {14, 0.0f, 21.0f, {3, 1}},  // the storm darkens cloud 1
        {4, -2000.0f, 30.0f, {}},   // far: out, without weather
        {3, -1000.0f, 31.0f, {}},   // near: in, the storm goes on
        {10, 0.0f, 42.0f, {2}},     // clear: cloud 1 lightens
        {10, -3000.0f, 50.0f, {}},  // far: out, then settled
        {6, 0.0f, 60.0f, {}},       // in again
    };
    // One step of a colour channel towards a target, landing on it.
    const auto toward = [](float& value, float target, float step) {
        if (target > value) value = target - value <= step ? target : value + step;
        if (target < value) value = value - target <= step ? target : value - step;
    };
    const float dt = 0.25f;
    int frame = 0;
    for (const Stretch& stretch : stretches) {
        for (int value : stretch.draws) draws.Push(value);
        for (int f = 0; f < stretch.frames; ++f, ++frame) {
            const float gameTime = stretch.gameTime + dt * static_cast<float>(f);
            planet->Advance(dt, gameTime, stretch.cameraZ);
            for (size_t i = 0; i < clouds.size(); ++i) {
                Vector4& colour = expected[i];
                if (stretch.cameraZ <= -2000.0f) {
                    toward(colour.w, 0.0f, 2.0f * dt);
                } else {
                    if (static_cast<int>(i) == planet->GetStormCloud())
                        for (float* c : {&colour.x, &colour.y, &colour.z}) toward(*c, 0.5f, dt);
                    toward(colour.w, 1.0f, 2.0f * dt);
                    for (float* c : {&colour.x, &colour.y, &colour.z}) toward(*c, 1.0f, 0.5f * dt);
                }
                const Vector4& seen = SpriteOf(clouds[i].Object())->color_;
                EXPECT_EQ(seen.x, colour.x) << "frame " << frame << " cloud " << i;
                EXPECT_EQ(seen.y, colour.y) << "frame " << frame << " cloud " << i;
                EXPECT_EQ(seen.z, colour.z) << "frame " << frame << " cloud " << i;
                EXPECT_EQ(seen.w, colour.w) << "frame " << frame << " cloud " << i;
            }
        }
        EXPECT_EQ(draws.Left(), 0u) << "frame " << frame;
    }
    // The storm came and went; the clouds ended in and white.
    EXPECT_EQ(planet->GetStormCloud(), -1);
    for (const Vector4& colour : expected)
        EXPECT_TRUE(colour.x == 1.0f && colour.y == 1.0f && colour.z == 1.0f && colour.w == 1.0f);
}

// A cloud whose object is gone (a level's end, an editor) is never touched
// again, through a storm under it, fades near and far: its angle still moves
// with the others', which go on turning into their places. Under the
// sanitizers, a cloud's transform or sprite read after its object was
// deleted stops the test.
TEST_F(PlanetTest, CloudsWhoseObjectsAreGoneAreLeftAloneWhileTheOthersTurn) {
    ScriptedRandom draws({1, 2, 0});  // spin 1, three clouds, one mountain
    Planet* planet = PlanetOf(Make(30, -40, 50));
    planet->Advance(0.0f, 0.0f, 0.0f);  // decorates
    const auto& clouds = planet->GetClouds();
    factory_.Destroy(clouds[1].Object().Get());
    factory_.Update();
    ASSERT_EQ(clouds[1].Object().Get(), nullptr);

    const float dt = 0.25f;
    const float gone = clouds[1].angle;
    // A storm under the gone cloud, then far away and near again.
    draws.Push(3);
    draws.Push(1);
    const float cameraZ[] = {0.0f, 0.0f, -2500.0f, -2500.0f, 0.0f, 0.0f};
    for (size_t frame = 0; frame < std::size(cameraZ); ++frame)
        planet->Advance(dt, 21.0f + dt * static_cast<float>(frame), cameraZ[frame]);
    EXPECT_EQ(draws.Left(), 0u);
    EXPECT_EQ(planet->GetStormCloud(), 1);
    EXPECT_FLOAT_EQ(clouds[1].angle, gone + 6.0f * dt * 0.02f);

    for (size_t i : {size_t(0), size_t(2)}) {
        const Transform* placed = TransformOf(clouds[i].Object());
        const float angle = clouds[i].angle;
        const float c = std::cos(angle), s = std::sin(angle);
        const float d = clouds[i].distance;
        EXPECT_FLOAT_EQ(placed->position_.x, 30.0f + d * (c - s)) << i;
        EXPECT_FLOAT_EQ(placed->position_.y, -40.0f + d * (s + c)) << i;
        EXPECT_EQ(placed->rotation_, TurnAboutZ(angle - kPi * 0.25f)) << i;
        EXPECT_EQ(SpriteOf(clouds[i].Object())->color_.w, 1.0f) << i;
    }
}

TEST_F(PlanetTest, KindNamesRoundTripAndAnUnknownWordIsRegular) {
    const PlanetType kinds[] = {REGULAR, SAND, ICE, ABANDONED};
    for (PlanetType kind : kinds) {
        Planet planet;
        planet.SetType(kind);
        {
            TextStream out;
            ASSERT_TRUE(out.Open(Stream::WRITE, "planet.kvd"));
            planet.Serialize(out);
        }
        EXPECT_NE(
            folder_.Read("planet.kvd").find(std::string("[Type] ") + Planet::TypeToString(kind)),
            std::string::npos);
        Planet read;
        TextStream in;
        ASSERT_TRUE(in.Open(Stream::READ, "planet.kvd"));
        read.Deserialize(in);
        EXPECT_EQ(read.GetType(), kind);
    }
    AssertRecorder recorder;
    EXPECT_EQ(Planet::StringToType("GASGIANT"), REGULAR);
    if (VANTORIN_DEVELOPMENT) {
        EXPECT_TRUE(recorder.Saw("GASGIANT is not a planet type"));
    }
}

TEST_F(PlanetTest, ProductionByKind) {
    struct Case {
        const char* kind;
        std::vector<const char*> values;
        std::vector<float> weights;
        int budget;
    };
    const Case cases[] = {
        {"SAND", {"Objects/Housing.kvd", "Objects/Industry.kvd"}, {0.5f, 0.5f}, -1},
        {"ICE", {"Objects/Housing.kvd", "Objects/Industry.kvd"}, {0.5f, 0.5f}, -1},
        {"ABANDONED",
         {"Objects/TurretCart.kvd", nullptr, "Objects/PassengerCart.kvd"},
         {0.5f, 0.3f, 0.2f},
         20},
    };
    for (const Case& c : cases) {
        folder_.Write(std::string("Components/Planets/") + c.kind + ".kvd",
                      std::string("[Type] ") + c.kind);
        folder_.Write(std::string("Objects/") + c.kind + ".kvd",
                      std::string("Transform Zero.kvd Model R50.kvd Planet ") + c.kind + ".kvd");
        Make(0, 0, 50);  // writes R50
        GameObject* object = factory_.CreateObject(std::string("Objects/") + c.kind + ".kvd").Get();
        Planet* planet = PlanetOf(object);
        const auto& entries = planet->GetProductionTable().GetEntries();
        ASSERT_EQ(entries.size(), c.values.size()) << c.kind;
        for (size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(entries[i].value == nullptr, c.values[i] == nullptr);
            if (c.values[i] != nullptr) {
                EXPECT_STREQ(entries[i].value, c.values[i]);
            }
            EXPECT_FLOAT_EQ(entries[i].weight, c.weights[i]);
        }
        EXPECT_EQ(planet->GetProductionBudget(), c.budget);
        if (std::string(c.kind) == "ABANDONED") {
            EXPECT_EQ(dynamic_cast<Model*>(object->GetComponent("Model"))->textureName_,
                      "abandoned");
            EXPECT_EQ(
                dynamic_cast<Model*>(planet->GetOzone().Get()->GetComponent("Model"))->textureName_,
                "dirtysky");
        }
    }
}

}  // namespace
}  // namespace Vantorin
