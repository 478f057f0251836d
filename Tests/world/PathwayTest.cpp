#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "AssertRecorder.h"
#include "WorldFixture.h"
#include "core/Math.h"
#include "core/Transform.h"
#include "physics/Body.h"
#include "rendering/Model.h"
#include "world/CircleTangentPoints.h"
#include "world/Pathway.h"

namespace Vantorin {
namespace {

class PathwayTest : public WorldFixture {
protected:
    PathwayTest() { recorder_ = std::make_unique<AssertRecorder>(); }
    // Without Graphics an arch has no width, which every pathway reports.
    std::unique_ptr<AssertRecorder> recorder_;
};

TEST(CircleTangentPointsTest, OuterTangentsAndDegenerateCircles) {
    struct Case {
        Circle c1, c2;
        Vector2 onSecond, onFirst;
    };
    const Case cases[] = {
        // Equal radii: the tangent runs parallel to the centre line, one radius off.
        {{100, 0, 10}, {0, 0, 10}, {0, 10}, {100, 10}},
        {{0, 0, 10}, {100, 0, 10}, {100, -10}, {0, -10}},
        // Same centre.
        {{5, 5, 3}, {5, 5, 7}, {12, 5}, {12, 5}},
    };
    for (const Case& c : cases) {
        const TangentPoints points = CircleTangentPoints(c.c1, c.c2);
        EXPECT_NEAR(points.onSecond.x, c.onSecond.x, 1e-3f);
        EXPECT_NEAR(points.onSecond.y, c.onSecond.y, 1e-3f);
        EXPECT_NEAR(points.onFirst.x, c.onFirst.x, 1e-3f);
        EXPECT_NEAR(points.onFirst.y, c.onFirst.y, 1e-3f);
    }
    // One circle inside the other: no outer tangent, but finite points on
    // both rims.
    const TangentPoints inside = CircleTangentPoints({10, 0, 5}, {0, 0, 100});
    for (float v : {inside.onSecond.x, inside.onSecond.y, inside.onFirst.x, inside.onFirst.y})
        EXPECT_TRUE(std::isfinite(v));
    EXPECT_NEAR(std::hypot(inside.onSecond.x, inside.onSecond.y), 100.0f, 1e-3f);
}

TEST(ArchPairsTest, OneMiddleArchAndAsManyPairsAsFit) {
    struct Case {
        float length, width, reach;
        int pairs;
    };
    // K = (length - width - reach) / 2; 1 + 2 floor(K / W) arches, none for K < 0.
    const Case cases[] = {
        {100, 10, 100, -1},  // K = -5
        {110, 10, 100, 0},   // K = 0: the middle one only
        {128, 10, 100, 0},   // K = 9
        {130, 10, 100, 1},   // K = 10
        {190, 10, 100, 4},   // K = 40
        {1000, 0, 100, -1},  // no width: none, and no endless walk
        {1000, -5, 100, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Pathway::ArchPairs(c.length, c.width, c.reach), c.pairs)
            << c.length << " " << c.width;
}

// An arch model far narrower than the rail (a broken size in its data file)
// would stand in millions of pairs, or in pairs the count never finishes: a
// width under about a ten-millionth of the room no longer shortens it. The
// count stops one past the most a rail takes.
TEST(ArchPairsTest, TheCountStopsOnePastTheMostPairs) {
    struct Case {
        float length, width, reach;
        int pairs;
    };
    const int most = Pathway::kMostArchPairs;
    const Case cases[] = {
        {2149, 1, 100, most},  // K = 1024: the most, all standing
        {2151, 1, 100, most + 1},
        {1e6f, 1, 100, most + 1},
        {10, 1e-6f, 0, most + 1},
    };
    // These walks end even unbounded (after up to millions of steps), so a
    // count without its bound fails here, before the walks below that never
    // would.
    for (const Case& c : cases)
        ASSERT_EQ(Pathway::ArchPairs(c.length, c.width, c.reach), c.pairs)
            << c.length << " " << c.width;
    for (const float width : {1e-5f, 1e-9f})
        EXPECT_EQ(Pathway::ArchPairs(1000, width, 100), most + 1) << width;
    EXPECT_EQ(Pathway::ArchPairs(1e9f, 1, 0), most + 1);
}

// A pathway's circle is centred on the planet's Transform, or on its body's
// position when it has none, with the body's radius; an object that went
// gives no circle.
TEST_F(PathwayTest, APlanetsCircleIsItsTransformElseItsBodyWithTheBodysRadius) {
    GameObject* planet = Make(300, -40, 50);
    planet->GetComponent<Body>()->position_ = Vector3(7, 8, 0);
    const Circle ofPlanet = Pathway::CircleOfPlanet(planet->GetHandle());
    EXPECT_EQ(ofPlanet.x, 300.0f);
    EXPECT_EQ(ofPlanet.y, -40.0f);
    EXPECT_EQ(ofPlanet.radius, 50.0f);

    folder_.Write("Objects/BodyOnly.kvd", "Body R50.kvd");
    GameObject* bare = factory_.CreateObject("Objects/BodyOnly.kvd", false).Get();
    ASSERT_NE(bare, nullptr);
    ASSERT_EQ(bare->GetComponent<Transform>(), nullptr);
    bare->GetComponent<Body>()->position_ = Vector3(-120, 65, 0);
    const Circle ofBody = Pathway::CircleOfPlanet(bare->GetHandle());
    EXPECT_EQ(ofBody.x, -120.0f);
    EXPECT_EQ(ofBody.y, 65.0f);
    EXPECT_EQ(ofBody.radius, 50.0f);

    const Handle<GameObject> gone = bare->GetHandle();
    factory_.DestroyAll();
    const Circle none = Pathway::CircleOfPlanet(gone);
    EXPECT_EQ(none.x, 0.0f);
    EXPECT_EQ(none.y, 0.0f);
    EXPECT_EQ(none.radius, 0.0f);
}

TEST_F(PathwayTest, RailsLieOnTheOuterTangents) {
    GameObject* a = Make(0, 0, 50);
    GameObject* b = Make(1000, 0, 50);
    GameObject* c = Make(0, 1000, 25);
    {
        Pathway equal(a->GetHandle(), b->GetHandle());
        const Pathway::Side& side0 = equal.GetSide(0);
        const Pathway::Side& side1 = equal.GetSide(1);
        // One radius off the centre line on each side, running A to B and B to A.
        EXPECT_NEAR(side0.x1, 0, 1e-3f);
        EXPECT_NEAR(side0.y1, 50, 1e-3f);
        EXPECT_NEAR(side0.x2, 1000, 1e-3f);
        EXPECT_NEAR(side0.y2, 50, 1e-3f);
        EXPECT_NEAR(side1.x1, 1000, 1e-3f);
        EXPECT_NEAR(side1.y1, -50, 1e-3f);
        EXPECT_NEAR(side1.x2, 0, 1e-3f);
        EXPECT_NEAR(side1.y2, -50, 1e-3f);
        EXPECT_NEAR(side0.dx, 1000, 1e-3f);
        for (int side = 0; side < 2; ++side) {
            GameObject* link = equal.GetLink(side).Get();
            ASSERT_NE(link, nullptr);
            const Model* model = dynamic_cast<Model*>(link->GetComponent("Model"));
            EXPECT_NEAR(model->size_.x, 1000.0f, 1e-2f);
            EXPECT_EQ(model->size_.y, 3.0f);
            EXPECT_EQ(model->size_.z, 10.0f);
            EXPECT_NEAR(link->GetComponent<Transform>()->position_.x, 500.0f, 1e-3f);
        }
    }
    {
        // Towards the smaller planet the rails close in.
        Pathway narrowing(a->GetHandle(), c->GetHandle());
        const Pathway::Side& side0 = narrowing.GetSide(0);
        const Pathway::Side& side1 = narrowing.GetSide(1);
        const float startGap = std::fabs(side0.x1 - side1.x2);
        const float endGap = std::fabs(side0.x2 - side1.x1);
        EXPECT_NEAR(startGap, 100.0f, 1.0f);
        EXPECT_NEAR(endGap, 50.0f, 1.0f);
    }
}

TEST_F(PathwayTest, ALoopPathMakesNoObjectsAndWidthlessArchesNone) {
    GameObject* a = Make(0, 0, 50);
    GameObject* b = Make(1000, 0, 50);
    const size_t objects = factory_.GetObjects().size();
    Pathway loop(a->GetHandle(), a->GetHandle());
    EXPECT_EQ(factory_.GetObjects().size(), objects);
    EXPECT_FALSE(loop.GetLink(0).IsValid());
    EXPECT_TRUE(loop.GetArches(0).empty());

    recorder_->Clear();
    Pathway rail(a->GetHandle(), b->GetHandle());
    if (VANTORIN_DEVELOPMENT) {
        EXPECT_TRUE(recorder_->Saw("no width"));
    }
    factory_.Update();
    for (int side = 0; side < 2; ++side) {
        // The middle arch was tried and taken away again.
        ASSERT_EQ(rail.GetArches(side).size(), 1u);
        EXPECT_FALSE(rail.GetArches(side)[0].IsValid());
    }
}

TEST_F(PathwayTest, CreatePathRefusesRepeatsAndNearbyDirectionsAndLinksRegions) {
    GameObject* home = Make(0, 0, 50);
    Planet* planet = PlanetOf(home);
    struct Case {
        float degrees;
        int result;
    };
    // The first path leaves along 0 degrees; 45 is within 50 of it, 55 is not.
    const Case cases[] = {{0, 0}, {45, 4}, {-49, 4}, {55, 0}, {100, 4}, {180, 0}};
    std::vector<GameObject*> made;
    for (const Case& c : cases) {
        const float a = c.degrees * kPi / 180.0f;
        GameObject* far = Make(1000 * std::cos(a), 1000 * std::sin(a), 50);
        const size_t objects = factory_.GetObjects().size();
        EXPECT_EQ(planet->CreatePath(PlanetOf(far)), c.result) << c.degrees;
        if (c.result == 0) {
            made.push_back(far);
        } else {
            EXPECT_EQ(factory_.GetObjects().size(), objects) << c.degrees;
        }
    }
    // Again to the first: it has an entry already; and to itself (the loop path).
    const size_t objects = factory_.GetObjects().size();
    EXPECT_EQ(planet->CreatePath(PlanetOf(made[0])), 1);
    EXPECT_EQ(planet->CreatePath(planet), 1);
    EXPECT_EQ(PlanetOf(made[0])->CreatePath(planet), 1);
    EXPECT_EQ(factory_.GetObjects().size(), objects);

    // Both ends know the path, the far one reversed, and share the pathway.
    const PathInfo* there = planet->GetPath(made[1]->GetHandle());
    const PathInfo* back = PlanetOf(made[1])->GetPath(home->GetHandle());
    ASSERT_NE(there, nullptr);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(there->reversed, 0);
    EXPECT_EQ(back->reversed, 1);
    EXPECT_EQ(there->pathway, back->pathway);
    EXPECT_EQ(there->pathway->GetPlanetB(), made[1]->GetHandle());

    // Region pathway links by the centres' distance, both ways.
    const RegionLinkMap& links = RegionOf(home)->GetPathways();
    ASSERT_EQ(links.size(), made.size());
    for (const RegionLink& link : links) {
        EXPECT_NEAR(link.first, 1000.0f, 1e-2f);
        EXPECT_EQ(link.second.point, Vector3());
    }
    EXPECT_EQ(RegionOf(made[2])->GetPathways().begin()->second.region, RegionOf(home));

    // No entry: reported, none.
    GameObject* stranger = Make(5000, 5000, 50);
    recorder_->Clear();
    EXPECT_EQ(planet->GetPath(stranger->GetHandle()), nullptr);
    if (VANTORIN_DEVELOPMENT) {
        EXPECT_TRUE(recorder_->Saw("You got shat on."));
    }
}

// Four planets joined in a ring, A-B-C the short way round, A-D-C the long
// one, and E joined to none: a train heading for `next` is sent on to the
// clicked planet along the cheapest pathways, or the clicked planet flashes.
TEST_F(PathwayTest, ATrainIsRoutedTheCheapestWayOrThePlanetFlashes) {
    GameObject* a = Make(0, 0, 50);
    GameObject* b = Make(400, 0, 50);
    GameObject* c = Make(800, 0, 50);
    GameObject* d = Make(400, 500, 50);
    GameObject* e = Make(0, -900, 50);
    ASSERT_EQ(PlanetOf(a)->CreatePath(PlanetOf(b)), 0);
    ASSERT_EQ(PlanetOf(b)->CreatePath(PlanetOf(c)), 0);
    ASSERT_EQ(PlanetOf(a)->CreatePath(PlanetOf(d)), 0);
    ASSERT_EQ(PlanetOf(d)->CreatePath(PlanetOf(c)), 0);
    struct Case {
        const char* name;
        GameObject* next;  // the planet the train heads for (null: none)
        GameObject* clicked;
        std::vector<GameObject*> destinations;
    };
    const Case cases[] = {
        {"two legs, the short way", a, c, {b, c}},
        {"one leg back", c, b, {b}},
        {"one leg across", d, a, {a}},
        {"already heading there", c, c, {}},
        {"joined to nothing", a, e, {}},
        {"from a planet joined to nothing", e, a, {}},
        {"no planet to start from", nullptr, c, {}},
    };
    const float red[4] = {3.0f, 1.0f, 1.0f, 1.0f};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Model* model = test.clicked->GetComponent<Model>();
        model->StopGlow();
        std::vector<uint32_t> added;
        const bool routed =
            PlanetOf(test.clicked)
                ->RouteHere(test.next != nullptr ? PlanetOf(test.next) : nullptr,
                            [&added](const std::vector<Handle<GameObject>>& planets) {
                                for (const Handle<GameObject>& planet : planets)
                                    added.push_back(planet.GetId());
                                return true;
                            });
        std::vector<uint32_t> expected;
        for (GameObject* planet : test.destinations) expected.push_back(planet->GetId());
        EXPECT_EQ(added, expected);
        EXPECT_EQ(routed, !expected.empty());
        EXPECT_FLOAT_EQ(model->glowRemaining_, Planet::kRouteGlowTime);
        for (int channel = 0; channel < 4; ++channel)
            EXPECT_FLOAT_EQ(model->glowTarget_[channel],
                            routed ? model->glowColour_[channel] : red[channel]);
    }
    // A way the train cannot take is refused with the flash as well.
    Model* model = c->GetComponent<Model>();
    model->StopGlow();
    EXPECT_FALSE(PlanetOf(c)->RouteHere(
        PlanetOf(a), [](const std::vector<Handle<GameObject>>&) { return false; }));
    for (int channel = 0; channel < 4; ++channel)
        EXPECT_FLOAT_EQ(model->glowTarget_[channel], red[channel]);
}

TEST_F(PathwayTest, ADestroyedPlanetLeavesKeysWithoutPathways) {
    GameObject* a = Make(0, 0, 50);
    GameObject* b = Make(1000, 0, 50);
    GameObject* c = Make(0, 1000, 50);
    ASSERT_EQ(PlanetOf(a)->CreatePath(PlanetOf(b)), 0);
    ASSERT_EQ(PlanetOf(c)->CreatePath(PlanetOf(a)), 0);
    const int id = PlanetOf(a)->GetId();
    const uint32_t ozone = PlanetOf(a)->GetOzone().GetId();
    factory_.Destroy(a);
    factory_.Update();
    for (GameObject* far : {b, c}) {
        const auto& paths = PlanetOf(far)->GetPaths();
        ASSERT_EQ(paths.count(id), 1u);
        EXPECT_EQ(paths.at(id).pathway, nullptr);
        // The loop path stays.
        EXPECT_NE(paths.at(PlanetOf(far)->GetId()).pathway, nullptr);
        // The region link to the destroyed planet's region is gone.
        EXPECT_TRUE(RegionOf(far)->GetPathways().empty());
    }
    EXPECT_EQ(factory_.Find(ozone), nullptr);  // decorations go with it
    EXPECT_EQ(logic_.GetWorld().FindPlanet(id), nullptr);
}

TEST_F(PathwayTest, DestroyAllOfLinkedPlanetsInAnyOrder) {
    // Under the sanitizers: each pathway deleted once, nothing freed touched.
    for (int order = 0; order < 3; ++order) {
        std::vector<GameObject*> planets = {Make(0, 0, 50), Make(1000, 0, 50), Make(500, 900, 50),
                                            Make(-900, 300, 40)};
        for (size_t i = 0; i < planets.size(); ++i)
            for (size_t j = i + 1; j < planets.size(); ++j)
                PlanetOf(planets[i])->CreatePath(PlanetOf(planets[j]));
        // Some decorations already gone.
        factory_.Destroy(PlanetOf(planets[1])->GetClouds()[0].Object().Get());
        factory_.Destroy(PlanetOf(planets[2])->GetOzone().Get());
        if (order == 1) factory_.Update();
        if (order == 2) {
            factory_.Destroy(planets[3]);
            factory_.Destroy(planets[0]);
            factory_.Update();
        }
        factory_.DestroyAll();
        EXPECT_TRUE(factory_.GetObjects().empty());
        EXPECT_TRUE(logic_.GetWorld().GetPlanets().empty());
        EXPECT_TRUE(logic_.GetWorld().GetRegions().empty());
    }
}

}  // namespace
}  // namespace Vantorin
