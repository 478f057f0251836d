#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "AssertRecorder.h"
#include "FakeClock.h"
#include "PhysicsScene.h"
#include "core/ComponentNames.h"
#include "core/DataStream.h"
#include "core/Math.h"
#include "core/Stream.h"
#include "network/TestMessage.h"
#include "physics/CollisionCheck.h"
#include "physics/GravityZoneGenerator.h"

namespace Vantorin {
namespace {

using Received = CollisionRecorder::Received;

class PhysicsWorldTest : public ::testing::Test {
protected:
    PhysicsScene scene_;
};

TEST_F(PhysicsWorldTest, NameAndCreators) {
    EXPECT_STREQ(scene_.world_.GetName(), "Physics");
    DataFile* file = scene_.cache_.CreateFile("Components/Bodys/Ball.kvd");
    file->ints_ = {0, 0, 1, 0};
    file->floats_ = {1, 1, 0, 1, 2.5f};
    file->strings_ = {"SPHERE"};
    Component* created = scene_.factory_.CreateComponent("Body", "Components/Bodys/Ball.kvd");
    Body* body = dynamic_cast<Body*>(created);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->GetShape()->GetSize(0), 2.5f);
    delete created;
    GravityZoneGenerator* zone = dynamic_cast<GravityZoneGenerator*>(
        scene_.factory_.CreateComponent("GravityZoneGenerator", "Components/Bodys/Ball.kvd"));
    EXPECT_NE(zone, nullptr);
    delete zone;
}

TEST(CollisionMessageTest, HeaderOfANetworkMessage) {
    CollisionMessage message;
    EXPECT_EQ(message.type_, MessageType::Collision);
    EXPECT_TRUE(message.reliable_);
    EXPECT_EQ(message.ordering_, 100);
    EXPECT_EQ(message.lifetime_, 1.0f);
    EXPECT_EQ(message.handles_[0].GetId(), 0u);
    EXPECT_EQ(message.handles_[1].GetId(), 0u);
}

// A physics step makes two collision messages for every contact; only
// messages that may wait in a network queue are stamped.
TEST(CollisionMessageTest, MadeWithoutReadingTheClock) {
    FakeClock clock;
    clock.autoAdvance_ = 1;
    CollisionMessage local;
    EXPECT_EQ(clock.now_.load(), 1000);
    EXPECT_EQ(local.timestamp_.GetStart(), 0);
    TestMessage travelling;
    EXPECT_EQ(travelling.timestamp_.GetStart(), 1001);
}

TEST_F(PhysicsWorldTest, EveryComponentOfBothObjectsIsTold) {
    GameObject* a = scene_.AddSphere(Vector3(0, 0, 0), 1.0f);
    GameObject* b = scene_.AddSphere(Vector3(1.5f, 0, 0), 1.0f);
    // A second recorder on b: every component hears it.
    auto* second = new CollisionRecorder();
    b->AddComponent("Recorder2", second);
    scene_.AddSphere(Vector3(50, 50, 0), 1.0f);

    scene_.world_.Step(0.0f);
    const std::vector<Received> toA = {{a->GetId(), b->GetId()}};
    const std::vector<Received> toB = {{b->GetId(), a->GetId()}};
    EXPECT_EQ(PhysicsScene::Received(a), toA);
    EXPECT_EQ(PhysicsScene::Received(b), toB);
    EXPECT_EQ(second->received_, toB);

    // Still overlapping: told again in the next step, and nothing moved apart.
    scene_.world_.Step(0.0f);
    EXPECT_EQ(PhysicsScene::Received(a).size(), 2u);
    EXPECT_EQ(PhysicsScene::BodyOf(a)->position_, Vector3(0, 0, 0));
}

TEST_F(PhysicsWorldTest, WhoIsToldFirst) {
    std::vector<uint32_t> order;
    auto listen = [&](GameObject* object) {
        PhysicsScene::RecorderOf(object)->onMessage_ = [&order](const CollisionMessage& m) {
            order.push_back(m.handles_[0].GetId());
        };
    };
    // The line is told first, whichever order the pair is checked in.
    GameObject* sphere = scene_.AddSphere(Vector3(0, 0, 0), 1.0f);
    GameObject* line = scene_.Add(ShapeLine, new Line(Vector3(1, 0, 0), 0.0f), Vector3(-10, 0, 0));
    listen(sphere);
    listen(line);
    EXPECT_TRUE(CheckCollision(PhysicsScene::BodyOf(sphere), PhysicsScene::BodyOf(line), 0.0f));
    EXPECT_TRUE(CheckCollision(PhysicsScene::BodyOf(line), PhysicsScene::BodyOf(sphere), 0.0f));
    const std::vector<uint32_t> expected = {line->GetId(), sphere->GetId(), line->GetId(),
                                            sphere->GetId()};
    EXPECT_EQ(order, expected);
}

TEST_F(PhysicsWorldTest, PlaneIsToldOfTheSphere) {
    GameObject* plane = scene_.AddPlane(Vector3(0, 1, 0), 0.0f);
    GameObject* sphere = scene_.AddSphere(Vector3(0, 0.5f, 0), 1.0f);
    GameObject* cube = scene_.AddCube(Vector3(5, 0, 0), Vector3(2, 2, 2));
    scene_.world_.Step(0.0f);
    EXPECT_EQ(PhysicsScene::Received(sphere),
              (std::vector<Received>{{sphere->GetId(), plane->GetId()}}));
    // The cube through the plane is a hit that nobody hears.
    EXPECT_EQ(PhysicsScene::Received(plane),
              (std::vector<Received>{{plane->GetId(), sphere->GetId()}}));
    EXPECT_TRUE(PhysicsScene::Received(cube).empty());
    EXPECT_TRUE(CheckCollision(PhysicsScene::BodyOf(cube), PhysicsScene::BodyOf(plane), 0.0f));
}

TEST_F(PhysicsWorldTest, NothingToStep) {
    scene_.world_.Step(1.0f);
    GameObject* only = scene_.AddSphere(Vector3(), 1.0f);
    PhysicsScene::BodyOf(only)->velocity_ = Vector3(2, 0, 0);
    scene_.world_.Step(1.0f);
    EXPECT_EQ(PhysicsScene::BodyOf(only)->position_, Vector3(2, 0, 0));
    EXPECT_EQ(scene_.world_.GetLastPairCount(), 0u);
}

TEST_F(PhysicsWorldTest, TriangleBodyIsReportedOncePerBody) {
    REQUIRE_ASSERTIONS();
    AssertRecorder recorder;
    scene_.Add(ShapeTriangle, new Triangle(Vector3(-1, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0)),
               Vector3());
    scene_.Add(ShapeTriangle, new Triangle(Vector3(-1, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0)),
               Vector3(500, 500, 0));
    for (int i = 0; i < 5; ++i) scene_.world_.Step(1.0f / 60.0f);
    EXPECT_EQ(recorder.Count(), 2u);
}

TEST_F(PhysicsWorldTest, HandlerMayDestroyABodyDuringTheStep) {
    GameObject* a = scene_.AddSphere(Vector3(0, 0, 0), 1.0f);
    GameObject* b = scene_.AddSphere(Vector3(1, 0, 0), 1.0f);
    GameObject* c = scene_.AddSphere(Vector3(0, 1, 0), 1.0f);
    // The first message a hears strips c of its body and deletes it.
    PhysicsScene::RecorderOf(a)->onMessage_ = [c](const CollisionMessage&) {
        if (Component* body = c->RemoveComponent("Body")) delete body;
    };
    scene_.world_.Step(0.0f);
    EXPECT_FALSE(PhysicsScene::Received(b).empty());
    EXPECT_EQ(scene_.world_.GetBodies().Size(), 2);
    scene_.world_.Step(0.0f);
}

TEST_F(PhysicsWorldTest, TouchingAPlanetGroundsTheBody) {
    GameObject* planet = scene_.AddSphere(Vector3(0, 0, 0), 10.0f, {"Planet"});
    GameObject* walker = scene_.AddSphere(Vector3(10.5f, 0, 0), 1.0f);
    GameObject* flyer = scene_.AddSphere(Vector3(0, 30, 0), 1.0f);
    scene_.world_.Step(0.0f);
    EXPECT_FALSE(PhysicsScene::BodyOf(walker)->airborne_);
    EXPECT_TRUE(PhysicsScene::BodyOf(flyer)->airborne_);
    EXPECT_TRUE(PhysicsScene::BodyOf(planet)->airborne_);
}

// Each contact asks the planet as it is now: one that stopped being a planet
// grounds the body no more, and grounds it again once it is one again.
TEST_F(PhysicsWorldTest, APlanetGroundsTheBodyOnlyWhileItIsOne) {
    GameObject* planet = scene_.AddSphere(Vector3(0, 0, 0), 10.0f, {"Planet"});
    Body* walker = PhysicsScene::BodyOf(scene_.AddSphere(Vector3(10.5f, 0, 0), 1.0f));
    scene_.world_.Step(0.0f);
    ASSERT_FALSE(walker->airborne_);
    EXPECT_EQ(walker->planet_.GetId(), planet->GetId());

    delete planet->RemoveComponent("Planet");
    scene_.world_.Step(0.0f);
    EXPECT_TRUE(walker->airborne_);
    EXPECT_EQ(walker->planet_.GetId(), planet->GetId());

    planet->AddComponent("Planet", new Tag());
    scene_.world_.Step(0.0f);
    EXPECT_FALSE(walker->airborne_);
    EXPECT_EQ(walker->planet_.GetId(), planet->GetId());
}

// A contact reaches an object only when one of its components may act on it
// (the body itself acts only on planets): an object whose components all
// want a partner the other lacks is passed over, while the other one is
// still told; a contact neither object may act on tells no one. Whatever may
// act is told as before.
TEST_F(PhysicsWorldTest, ContactsReachOnlyObjectsThatMayActOnThem) {
    const uint64_t planets = GameObject::NameBitOf(ComponentName::Planet);
    const uint64_t any = ~uint64_t(0);
    struct Case {
        const char* what;
        uint64_t partnersA;
        uint64_t partnersB;
        std::vector<std::string> extrasB;
        bool toldA;
        bool toldB;
    };
    const Case cases[] = {
        {"both act on any contact", any, any, {}, true, true},
        {"a acts only on planets", planets, any, {}, false, true},
        {"both act only on planets", planets, planets, {}, false, false},
        {"a acts only on planets, b is one", planets, planets, {"Planet"}, true, true},
    };
    float x = 0.0f;
    for (const Case& c : cases) {
        GameObject* a = scene_.AddSphere(Vector3(x, 0, 0), 1.0f);
        GameObject* b = scene_.AddSphere(Vector3(x + 1.5f, 0, 0), 1.0f, c.extrasB);
        x += 100.0f;
        PhysicsScene::RecorderOf(a)->partners_ = c.partnersA;
        PhysicsScene::RecorderOf(b)->partners_ = c.partnersB;
        scene_.world_.Step(0.0f);
        EXPECT_EQ(PhysicsScene::Received(a).size(), c.toldA ? 1u : 0u) << c.what;
        EXPECT_EQ(PhysicsScene::Received(b).size(), c.toldB ? 1u : 0u) << c.what;
        // Only a planet grounds the body.
        EXPECT_EQ(PhysicsScene::BodyOf(a)->airborne_, c.extrasB.empty()) << c.what;
    }
}

// The step tells which contacts no one would act on from what it noted of the
// objects before its pairs: a handler that gives an object a component that
// acts on everything has that object told of its later contacts in the same
// step.
TEST_F(PhysicsWorldTest, AHandlersNewListenerHearsTheRestOfTheStep) {
    const uint64_t planets = GameObject::NameBitOf(ComponentName::Planet);
    // a and b touch and come first; c and d touch and act only on planets.
    GameObject* a = scene_.AddSphere(Vector3(0, 0, 0), 1.0f);
    GameObject* b = scene_.AddSphere(Vector3(1.5f, 0, 0), 1.0f);
    GameObject* c = scene_.AddSphere(Vector3(30, 0, 0), 1.0f);
    GameObject* d = scene_.AddSphere(Vector3(31.5f, 0, 0), 1.0f);
    PhysicsScene::RecorderOf(c)->partners_ = planets;
    PhysicsScene::RecorderOf(d)->partners_ = planets;
    auto* listener = new CollisionRecorder();
    bool added = false;
    PhysicsScene::RecorderOf(a)->onMessage_ = [&](const CollisionMessage&) {
        if (!added) c->AddComponent("Listener", listener);
        added = true;
    };
    scene_.world_.Step(0.0f);
    EXPECT_EQ(PhysicsScene::Received(b).size(), 1u);
    // Every component of c that hears messages is told, d still is not.
    const std::vector<Received> cAndD = {Received(c->GetId(), d->GetId())};
    EXPECT_EQ(listener->received_, cAndD);
    EXPECT_EQ(PhysicsScene::Received(c), cAndD);
    EXPECT_TRUE(PhysicsScene::Received(d).empty());
}

// The quick answer for crowded pairs never calls off a contact the exact test
// would report, and does call off clear misses.
TEST_F(PhysicsWorldTest, SpheresSurelyApartOnlyWhenTheExactTestMisses) {
    struct Case {
        const char* what;
        float radiusA, radiusB;
        Vector3 b;
        bool inPlane;
        bool apart;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"overlapping", 6, 6, Vector3(11, 0, 0), false, false},
        {"exactly at the sum of the radii", 6, 6, Vector3(12, 0, 0), false, false},
        {"just beyond the sum: within the rounding margin", 6, 6, Vector3(12.0001f, 0, 0), false,
         false},
        {"a little further", 6, 6, Vector3(0, 12.01f, 0), false, true},
        {"far apart", 6, 10, Vector3(150, -90, 0), false, true},
        {"apart in depth only", 1, 1, Vector3(0, 0, 5), false, true},
        {"apart in depth but meeting in the plane", 1, 1, Vector3(0, 0, 5), true, false},
        {"not a number", 6, 6, Vector3(nan, 0, 0), false, false},
        {"radii without extent", 0, 0, Vector3(1, 0, 0), false, false},
        {"radii summing to nothing", 5, -5, Vector3(30, 0, 0), false, false},
    };
    for (const Case& c : cases) {
        PhysicsScene scene;
        Body* a = PhysicsScene::BodyOf(scene.AddSphere(Vector3(), c.radiusA));
        Body* b = PhysicsScene::BodyOf(scene.AddSphere(c.b, c.radiusB));
        a->contactsInPlane_ = c.inPlane;
        EXPECT_EQ(SpheresSurelyApart(*a, *b), c.apart) << c.what;
        EXPECT_EQ(SpheresSurelyApart(*b, *a), c.apart) << c.what;
        if (c.apart) {
            EXPECT_FALSE(CheckCollision(a, b, 0.0f)) << c.what;
        }
    }

    // Around the touching distance, at every scale: whenever the quick answer
    // says apart, the exact test misses.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    PhysicsScene scene;
    Body* a = PhysicsScene::BodyOf(scene.AddSphere(Vector3(), 1.0f));
    Body* b = PhysicsScene::BodyOf(scene.AddSphere(Vector3(), 1.0f));
    int apart = 0;
    for (int i = 0; i < 20000; ++i) {
        const float scale = std::pow(10.0f, unit(random) * 8.0f - 3.0f);
        const float ra = scale * (0.1f + unit(random));
        const float rb = scale * (0.1f + unit(random));
        a->GetShape()->SetSize(0, ra);
        b->GetShape()->SetSize(0, rb);
        const float angle = unit(random) * kTwoPi;
        const float distance = (ra + rb) * (1.0f + (unit(random) - 0.5f) * 2e-3f);
        a->position_ = Vector3(unit(random), unit(random), 0) * scale;
        b->position_ = a->position_ + Vector3(std::cos(angle), std::sin(angle), 0) * distance;
        if (!SpheresSurelyApart(*a, *b)) continue;
        ++apart;
        ASSERT_FALSE(CheckCollision(a, b, 0.0f)) << "radii " << ra << ", " << rb;
    }
    EXPECT_GT(apart, 5000);

    // Only spheres are answered.
    GameObject* cube = scene.AddCube(Vector3(500, 0, 0), Vector3(1, 1, 1));
    EXPECT_FALSE(SpheresSurelyApart(*a, *PhysicsScene::BodyOf(cube)));
}

// A body that meets others in their plane (the cursor) touches what lies
// under it at any depth, in the step as in the exact test.
TEST(PhysicsStepTest, BodiesMeetingInThePlaneTouchAtAnyDepth) {
    struct Case {
        const char* what;
        Vector3 b;
        bool inPlane;
        bool heard;
    };
    const Case cases[] = {
        {"in the plane, over it", {1, 0, 0}, true, true},
        {"at another depth", {1, 0, 0}, false, false},
        {"in the plane, beside it", {2.5f, 0, 0}, true, false},
    };
    for (bool tight : {true, false}) {
        for (const Case& c : cases) {
            PhysicsScene scene;
            scene.world_.SetTightPairs(tight);
            GameObject* a = scene.AddSphere({0, 0, 0}, 1.0f);
            GameObject* b = scene.AddSphere(c.b, 1.0f);
            PhysicsScene::BodyOf(b)->fixedZ_ = 50.0f;
            PhysicsScene::BodyOf(b)->contactsInPlane_ = c.inPlane;
            scene.world_.Step(0.0f);
            EXPECT_EQ(!PhysicsScene::Received(a).empty(), c.heard) << c.what;
            EXPECT_EQ(!PhysicsScene::Received(b).empty(), c.heard) << c.what;
        }
    }
}

class ZoneTest : public PhysicsWorldTest {
protected:
    GameObject* AddPlanet(const Vector3& p, float radius, bool initialize = true) {
        GameObject* planet = scene_.Add(ShapeSphere, new Sphere(radius), p, {"Planet"}, false);
        planet->AddComponent(new GravityZoneGenerator());
        if (initialize) planet->Initialize();
        return planet;
    }
    GameObject* AddAttenuating(const Vector3& p) {
        GameObject* object = scene_.Add(ShapeSphere, new Sphere(1.0f), p, {}, false);
        PhysicsScene::BodyOf(object)->attenuate_ = true;
        object->Initialize();
        return object;
    }
    static GravityZoneGenerator* Zone(GameObject* planet) {
        return planet->GetComponent<GravityZoneGenerator>();
    }
    // Steps once, with `act` done by the body's handler as it hears of its
    // contact with `planet` (in the middle of the step's pair loop).
    void StepActingOnContact(GameObject* body, GameObject* planet, std::function<void()> act) {
        PhysicsScene::RecorderOf(body)->onMessage_ = [planet,
                                                      act](const CollisionMessage& message) {
            if (message.handles_[1].GetId() == planet->GetId()) act();
        };
        scene_.world_.Step(0.0f);
    }
};

TEST_F(ZoneTest, PairsAreAddedAndRemoved) {
    GameObject* planet = AddPlanet(Vector3(), 10.0f);
    // Paired with the existing zone when it joins the world.
    GameObject* ship = AddAttenuating(Vector3(500, 0, 0));
    Body* shipBody = PhysicsScene::BodyOf(ship);
    EXPECT_TRUE(scene_.world_.HasZonePair(shipBody, Zone(planet)));
    // A body that does not attenuate is not.
    GameObject* rock = scene_.AddSphere(Vector3(900, 0, 0), 1.0f);
    EXPECT_FALSE(scene_.world_.HasZonePair(PhysicsScene::BodyOf(rock), Zone(planet)));

    // A planet made later pairs its zone with the bodies already there.
    GameObject* second = AddPlanet(Vector3(0, 800, 0), 10.0f);
    EXPECT_TRUE(scene_.world_.HasZonePair(shipBody, Zone(second)));
    EXPECT_FALSE(scene_.world_.HasZonePair(PhysicsScene::BodyOf(planet), Zone(second)));

    // A miss against the planet removes the pair, a hit adds it, once.
    EXPECT_FALSE(CheckCollision(shipBody, PhysicsScene::BodyOf(planet), 0.0f));
    EXPECT_FALSE(scene_.world_.HasZonePair(shipBody, Zone(planet)));
    shipBody->position_ = Vector3(10.5f, 0, 0);
    EXPECT_TRUE(CheckCollision(PhysicsScene::BodyOf(planet), shipBody, 0.0f));
    EXPECT_TRUE(CheckCollision(shipBody, PhysicsScene::BodyOf(planet), 0.0f));
    EXPECT_TRUE(scene_.world_.HasZonePair(shipBody, Zone(planet)));
    const size_t pairs = scene_.world_.GetZonePairs().size();
    EXPECT_EQ(std::count(scene_.world_.GetZonePairs().begin(), scene_.world_.GetZonePairs().end(),
                         PhysicsWorld::ZonePair(shipBody, Zone(planet))),
              1);

    // Destroying the ship removes its pairs; destroying a planet removes its zone's.
    scene_.factory_.Destroy(ship);
    scene_.factory_.Update();
    EXPECT_LT(scene_.world_.GetZonePairs().size(), pairs);
    for (const auto& pair : scene_.world_.GetZonePairs()) EXPECT_NE(pair.first, shipBody);
    GameObject* third = AddAttenuating(Vector3(0, -900, 0));
    scene_.factory_.Destroy(second);
    scene_.factory_.Update();
    for (const auto& pair : scene_.world_.GetZonePairs()) EXPECT_NE(pair.first, nullptr);
    EXPECT_EQ(scene_.world_.GetZonePairs().size(), 1u);
    EXPECT_TRUE(scene_.world_.HasZonePair(PhysicsScene::BodyOf(third), Zone(planet)));
}

TEST_F(ZoneTest, AStepKeepsThePairsOfBodiesTouchingAPlanet) {
    GameObject* planet = AddPlanet(Vector3(), 10.0f);
    // Both share the planet's x, so both are paired with it for the exact
    // test; one of them touches it, the other is far along y.
    GameObject* touching = AddAttenuating(Vector3(0, 10.5f, 0));
    GameObject* far = AddAttenuating(Vector3(0, 500, 0));
    GameObject* farBelow = AddAttenuating(Vector3(0, -500, 0));
    scene_.world_.Step(0.0f);
    EXPECT_TRUE(scene_.world_.HasZonePair(PhysicsScene::BodyOf(touching), Zone(planet)));
    EXPECT_FALSE(scene_.world_.HasZonePair(PhysicsScene::BodyOf(far), Zone(planet)));
    EXPECT_FALSE(scene_.world_.HasZonePair(PhysicsScene::BodyOf(farBelow), Zone(planet)));
    EXPECT_EQ(scene_.world_.GetZonePairs().size(), 1u);
}

// A handler that pairs a body with a zone in the middle of a step: a later
// miss against that zone's planet in the same step still ends the pair.
TEST_F(ZoneTest, AMissEndsAPairMadeEarlierInTheSameStep) {
    GameObject* near = AddPlanet(Vector3(), 10.0f);
    // Sharing the body's x, far along y: paired for the exact test, a miss.
    GameObject* far = AddPlanet(Vector3(20, 300, 0), 10.0f);
    GameObject* ship = AddAttenuating(Vector3(10.5f, 0, 0));
    Body* shipBody = PhysicsScene::BodyOf(ship);
    scene_.world_.Step(0.0f);
    ASSERT_TRUE(scene_.world_.HasZonePair(shipBody, Zone(near)));
    ASSERT_FALSE(scene_.world_.HasZonePair(shipBody, Zone(far)));

    // The pair with the near planet comes first in the sweep order.
    StepActingOnContact(ship, near, [&] { scene_.world_.AddZonePair(shipBody, Zone(far)); });
    EXPECT_TRUE(scene_.world_.HasZonePair(shipBody, Zone(near)));
    EXPECT_FALSE(scene_.world_.HasZonePair(shipBody, Zone(far)));
}

// A handler that ends a body's pair with a zone in the middle of a step: a
// later hit on that zone's planet in the same step pairs them again, though
// the pair headed the body's list when the step began.
TEST_F(ZoneTest, AHitPairsAgainWhatAHandlerEndedEarlierInTheSameStep) {
    // Made first, so the ship's list holds its zone first.
    GameObject* right = AddPlanet(Vector3(21.5f, 0, 0), 10.0f);
    GameObject* left = AddPlanet(Vector3(), 10.0f);
    // Touching both; the pair with the left planet comes first in the sweep order.
    GameObject* ship = AddAttenuating(Vector3(10.75f, 0, 0));
    Body* shipBody = PhysicsScene::BodyOf(ship);
    scene_.world_.Step(0.0f);
    ASSERT_TRUE(scene_.world_.HasZonePair(shipBody, Zone(right)));
    ASSERT_TRUE(scene_.world_.HasZonePair(shipBody, Zone(left)));
    ASSERT_EQ(scene_.world_.GetZonePairs().front(), PhysicsWorld::ZonePair(shipBody, Zone(right)));

    StepActingOnContact(ship, left, [&] { scene_.world_.RemoveZonePair(shipBody, Zone(right)); });
    EXPECT_TRUE(scene_.world_.HasZonePair(shipBody, Zone(right)));
    EXPECT_TRUE(scene_.world_.HasZonePair(shipBody, Zone(left)));
}

TEST_F(ZoneTest, PairsMadeBeforeTheBodyJoinsStayOnce) {
    GameObject* planet = AddPlanet(Vector3(), 10.0f);
    GameObject* other = AddPlanet(Vector3(0, 800, 0), 10.0f);
    Body outside;
    scene_.world_.AddZonePair(&outside, Zone(planet));
    scene_.world_.AddZonePair(&outside, Zone(other));
    // Joining pairs it with every zone again: each pair is still there once.
    scene_.world_.AddBody(&outside);
    const auto count = [&](GravityZoneGenerator* zone) {
        return std::count(scene_.world_.GetZonePairs().begin(), scene_.world_.GetZonePairs().end(),
                          PhysicsWorld::ZonePair(&outside, zone));
    };
    EXPECT_EQ(count(Zone(planet)), 1);
    EXPECT_EQ(count(Zone(other)), 1);
    scene_.world_.RemoveZonePair(&outside, Zone(planet));
    EXPECT_FALSE(scene_.world_.HasZonePair(&outside, Zone(planet)));
    EXPECT_TRUE(scene_.world_.HasZonePair(&outside, Zone(other)));
    scene_.world_.RemoveBody(&outside);
    EXPECT_TRUE(scene_.world_.GetZonePairs().empty());
}

// The world's list is made from each body's own record of its pairs:
// a read after any change sees that change, and every pair once.
TEST_F(ZoneTest, TheListFollowsEveryChange) {
    using Pairs = std::set<PhysicsWorld::ZonePair>;
    GameObject* planet = AddPlanet(Vector3(), 10.0f);
    GameObject* ship = AddAttenuating(Vector3(0, 500, 0));
    Body* shipBody = PhysicsScene::BodyOf(ship);
    Body outside;
    GameObject* second = nullptr;
    const auto first = [&](Body* body) { return PhysicsWorld::ZonePair(body, Zone(planet)); };
    const auto other = [&](Body* body) { return PhysicsWorld::ZonePair(body, Zone(second)); };
    struct Change {
        const char* what;
        std::function<void()> change;
        std::function<Pairs()> expected;
    };
    const Change changes[] = {
        {"a body joins", [] {}, [&] { return Pairs{first(shipBody)}; }},
        {"a pair before joining", [&] { scene_.world_.AddZonePair(&outside, Zone(planet)); },
         [&] {
             return Pairs{first(shipBody), first(&outside)};
         }},
        {"a step's miss", [&] { scene_.world_.Step(0.0f); },
         [&] { return Pairs{first(&outside)}; }},
        {"a hit",
         [&] {
             shipBody->position_ = Vector3(10.5f, 0, 0);
             CheckCollision(shipBody, PhysicsScene::BodyOf(planet), 0.0f);
         },
         [&] {
             return Pairs{first(shipBody), first(&outside)};
         }},
        {"the paired body joins", [&] { scene_.world_.AddBody(&outside); },
         [&] {
             return Pairs{first(shipBody), first(&outside)};
         }},
        {"a second planet", [&] { second = AddPlanet(Vector3(0, 800, 0), 10.0f); },
         [&] {
             return Pairs{first(shipBody), first(&outside), other(shipBody), other(&outside)};
         }},
        {"the second planet goes",
         [&] {
             scene_.factory_.Destroy(second);
             scene_.factory_.Update();
         },
         [&] {
             return Pairs{first(shipBody), first(&outside)};
         }},
        {"a body leaves", [&] { scene_.world_.RemoveBody(&outside); },
         [&] { return Pairs{first(shipBody)}; }},
        {"a body goes",
         [&] {
             scene_.factory_.Destroy(ship);
             scene_.factory_.Update();
         },
         [] { return Pairs{}; }},
    };
    for (const Change& c : changes) {
        c.change();
        const std::vector<PhysicsWorld::ZonePair>& list = scene_.world_.GetZonePairs();
        EXPECT_EQ(Pairs(list.begin(), list.end()), c.expected()) << c.what;
        EXPECT_EQ(list.size(), c.expected().size()) << c.what;
        for (const PhysicsWorld::ZonePair& pair : c.expected())
            EXPECT_TRUE(scene_.world_.HasZonePair(pair.first, pair.second)) << c.what;
    }
}

TEST_F(ZoneTest, ZoneWithoutAPlanetPairsWithNothing) {
    AddAttenuating(Vector3());
    GameObject* moon = scene_.Add(ShapeSphere, new Sphere(5.0f), Vector3(100, 0, 0), {}, false);
    moon->AddComponent(new GravityZoneGenerator());
    moon->Initialize();
    EXPECT_TRUE(scene_.world_.GetZonePairs().empty());
}

TEST_F(ZoneTest, ZoneData) {
    GravityZoneGenerator zone;
    zone.center_ = true;
    DataFile* file = scene_.cache_.CreateFile("Components/GravityZoneGenerators/Test.kvd");
    file->floats_ = {1, 2, 3, 9.5f};
    file->ints_ = {2};
    DataStream in;
    ASSERT_TRUE(in.Open(Stream::READ, "Components/GravityZoneGenerators/Test.kvd"));
    zone.Deserialize(in);
    EXPECT_EQ(zone.direction_, Vector3(1, 2, 3));
    EXPECT_EQ(zone.strength_, 9.5f);
    EXPECT_TRUE(zone.center_);  // 2 leaves the flag as it was

    DataStream out;
    ASSERT_TRUE(out.Open(Stream::CREATE, "Components/GravityZoneGenerators/Out.kvd"));
    zone.Serialize(out);
    const DataFile* written = scene_.cache_.GetFile("Components/GravityZoneGenerators/Out.kvd");
    EXPECT_EQ(written->floats_, (std::vector<float>{1, 2, 3, 9.5f}));
    EXPECT_EQ(written->ints_, (std::vector<int>{1}));
}

// The pairs that hear of a collision in one step, each as (smaller id, larger id).
std::set<std::pair<uint32_t, uint32_t>> HeardPairs(const std::vector<GameObject*>& objects) {
    std::set<std::pair<uint32_t, uint32_t>> heard;
    for (GameObject* object : objects)
        for (const Received& r : PhysicsScene::Received(object))
            heard.emplace(std::min(r.first, r.second), std::max(r.first, r.second));
    return heard;
}

// Seeded scenes of spheres, cubes and planes whose bodies move less than the
// box margin per step: the step must report exactly the pairs that testing
// every pair of shapes reports.
TEST_F(PhysicsWorldTest, StepMatchesAllPairsOnRandomScenes) {
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        PhysicsScene scene;
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        std::vector<GameObject*> objects;
        const int count = 30 + static_cast<int>(random() % 120);
        const float side = 100.0f + unit(random) * 1500.0f;
        for (int i = 0; i < count; ++i) {
            const Vector3 p(unit(random) * side, unit(random) * side, 0);
            const float size = unit(random) < 0.05f ? 60.0f : 2.0f + unit(random) * 15.0f;
            GameObject* object = unit(random) < 0.5f
                                     ? scene.AddSphere(p, size)
                                     : scene.AddCube(p, Vector3(size, size * 2, size));
            Body* body = PhysicsScene::BodyOf(object);
            body->velocity_ = Vector3(unit(random) - 0.5f, unit(random) - 0.5f, 0) * 3000.0f;
            if (unit(random) < 0.3f)
                object->GetComponent<Transform>()->rotation_ =
                    QuaternionRotationAxis(Vector3(0, 0, 1), unit(random) * 6.0f);
            objects.push_back(object);
        }
        for (int i = 0; i < static_cast<int>(random() % 3); ++i)
            objects.push_back(
                scene.AddPlane(i ? Vector3(1, 0, 0) : Vector3(0, 1, 0), unit(random) * side));

        const float dt = 1.0f / 60.0f;  // at most 25 units per step: inside the margin
        scene.world_.Step(dt);
        std::set<std::pair<uint32_t, uint32_t>> expected;
        for (size_t i = 0; i < objects.size(); ++i)
            for (size_t j = i + 1; j < objects.size(); ++j) {
                auto input = [](GameObject* object) {
                    Body* body = PhysicsScene::BodyOf(object);
                    CollisionInput in;
                    in.type = body->GetShapeType();
                    in.shape = body->GetShape();
                    in.position = body->position_;
                    in.rotation = body->GetTransform()->rotation_;
                    in.velocity = body->velocity_;
                    return in;
                };
                const NarrowResult result = TestShapes(input(objects[i]), input(objects[j]), dt);
                if (result.hit && result.toldFirst != NarrowResult::NoOne)
                    expected.emplace(objects[i]->GetId(), objects[j]->GetId());
            }
        EXPECT_EQ(HeardPairs(objects), expected) << "seed " << seed;
        // Each hit is heard exactly once by each of its two objects.
        size_t messages = 0;
        for (GameObject* object : objects) messages += PhysicsScene::Received(object).size();
        EXPECT_EQ(messages, 2 * expected.size()) << "seed " << seed;
    }
}

// Every collision message of a scene, in the order they are heard, as
// (receiver, other) places in the scene's list of objects.
class HeardLog {
public:
    void Listen(const std::vector<GameObject*>& objects) {
        for (size_t i = 0; i < objects.size(); ++i) {
            place_[objects[i]->GetId()] = int(i);
            PhysicsScene::RecorderOf(objects[i])->onMessage_ = [this](const CollisionMessage& m) {
                heard_.emplace_back(PlaceOf(m.handles_[0].GetId()), PlaceOf(m.handles_[1].GetId()));
            };
        }
    }
    const std::vector<std::pair<int, int>>& Heard() const { return heard_; }
    bool Heard(int a, int b) const {
        return std::find(heard_.begin(), heard_.end(), std::make_pair(a, b)) != heard_.end();
    }

private:
    int PlaceOf(uint32_t id) const {
        auto found = place_.find(id);
        return found == place_.end() ? -1 : found->second;
    }
    std::map<uint32_t, int> place_;
    std::vector<std::pair<int, int>> heard_;
};

// A seeded scene: crowds of small spheres on the rims of a few planets (as
// alien ships crowd), some cubes, a line, a triangle, sometimes a plane,
// bodies far from the origin and one at a place that is not a number; each
// body moves up to a little beyond the box margin per step.
std::vector<GameObject*> MakeCrowd(PhysicsScene& scene, uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<GameObject*> objects;
    const Vector3 origin = seed % 3 == 0 ? Vector3(40000, -30000, 0) : Vector3();
    const int planets = 1 + int(random() % 4);
    for (int p = 0; p < planets; ++p) {
        const Vector3 centre = origin + Vector3(p * 300.0f, (p % 2) * 200.0f, 0);
        objects.push_back(scene.AddSphere(centre, 70.0f, {"Planet"}));
        const int ships = 10 + int(random() % 50);
        for (int i = 0; i < ships; ++i) {
            const float angle = unit(random) * kTwoPi;
            const float height = 70.0f + unit(random) * 25.0f;
            const Vector3 at = centre + Vector3(std::cos(angle), std::sin(angle), 0) * height;
            objects.push_back(scene.AddSphere(at, unit(random) < 0.5f ? 6.0f : 10.0f));
        }
    }
    for (int i = 0; i < 4; ++i)
        objects.push_back(scene.AddCube(origin + Vector3(unit(random) * 600, unit(random) * 300, 0),
                                        Vector3(8, 20, 8)));
    objects.push_back(scene.Add(ShapeLine, new Line(Vector3(1, 0, 0), 150.0f),
                                origin + Vector3(unit(random) * 300, 60, 0)));
    objects.push_back(scene.Add(ShapeTriangle,
                                new Triangle(Vector3(-9, 0, 0), Vector3(9, 0, 0), Vector3(0, 9, 0)),
                                origin + Vector3(unit(random) * 300, -60, 0)));
    if (random() % 2) objects.push_back(scene.AddPlane(Vector3(0, 1, 0), origin.y - 90.0f));
    objects.push_back(
        scene.AddSphere(Vector3(std::numeric_limits<float>::quiet_NaN(), 0, 0), 6.0f));
    for (GameObject* object : objects) {
        Body* body = PhysicsScene::BodyOf(object);
        if (object->GetComponent("Planet") != nullptr) continue;
        // Up to 110 units in a step of 1/60 s: some bodies beyond the margin.
        const float speed = unit(random) < 0.8f ? unit(random) * 600.0f : unit(random) * 6600.0f;
        const float heading = unit(random) * kTwoPi;
        body->velocity_ = Vector3(std::cos(heading), std::sin(heading), 0) * speed;
    }
    return objects;
}

// Pairs of compact spheres that cannot touch are left out of the step's
// pairs: every contact of the wide rule is still found, in the same order.
TEST(TightPairsTest, TheWideRulesContactsInTheirOrder) {
    AssertRecorder reports;  // the triangles' report
    for (uint32_t seed = 1; seed <= 16; ++seed) {
        std::vector<std::pair<int, int>> heard[2];
        size_t pairs[2] = {0, 0};
        for (int wide = 0; wide < 2; ++wide) {
            PhysicsScene scene;
            scene.world_.SetTightPairs(wide == 0);
            HeardLog log;
            log.Listen(MakeCrowd(scene, seed));
            for (int step = 0; step < 4; ++step) {
                scene.world_.Step(1.0f / 60.0f);
                pairs[wide] += scene.world_.GetLastPairCount();
            }
            heard[wide] = log.Heard();
        }
        EXPECT_FALSE(heard[1].empty()) << "seed " << seed;
        EXPECT_EQ(heard[0], heard[1]) << "seed " << seed;
        EXPECT_LT(pairs[0], pairs[1]) << "seed " << seed;
    }
}

// A collision handler that moves or reshapes a body can bring it into touch
// with a body its tight box was apart from: the rest of the step takes the
// wide rule's pairs, so the contact is heard where it always was.
TEST(TightPairsTest, AHandlersChangeBringsBackTheWidePairs) {
    struct Case {
        const char* what;
        std::function<void(GameObject* c, GameObject* d)> change;
        bool cMeetsD;
    };
    const Case cases[] = {
        {"placed",
         [](GameObject* c, GameObject*) {
             PhysicsScene::BodyOf(c)->SetPosition({59, 0, 0});
         },
         true},
        {"resized",
         [](GameObject* c, GameObject*) { PhysicsScene::BodyOf(c)->GetShape()->SetSize(0, 35.0f); },
         true},
        {"given another shape",
         [](GameObject* c, GameObject*) {
             PhysicsScene::BodyOf(c)->SetShape(new Sphere(35.0f), ShapeSphere);
         },
         true},
        {"read from its moved transform",
         [](GameObject* c, GameObject*) {
             c->GetComponent<Transform>()->position_ = Vector3(59, 0, 0);
             PhysicsScene::BodyOf(c)->ReadTransform();
         },
         true},
        {"placed beside a body that goes",
         [](GameObject* c, GameObject* d) {
             PhysicsScene::BodyOf(c)->SetPosition({59, 0, 0});
             delete d->RemoveComponent("Body");
         },
         false},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<int, int>> heard[2];
        for (bool tight : {true, false}) {
            PhysicsScene scene;
            scene.world_.SetTightPairs(tight);
            // a and b touch and come first; c and d are apart, their boxes not.
            GameObject* a = scene.AddSphere({0, 0, 0}, 1);
            GameObject* b = scene.AddSphere({1.5f, 0, 0}, 1);
            GameObject* cObject = scene.AddSphere({30, 0, 0}, 1);
            GameObject* d = scene.AddSphere({60, 0, 0}, 1);
            HeardLog log;
            log.Listen({a, b, cObject, d});
            bool changed = false;
            PhysicsScene::RecorderOf(a)->onMessage_ = [&](const CollisionMessage&) {
                if (!changed) c.change(cObject, d);
                changed = true;
            };
            scene.world_.Step(0.0f);
            EXPECT_TRUE(changed) << c.what;
            EXPECT_EQ(log.Heard(2, 3), c.cMeetsD) << c.what << (tight ? ", tight" : ", wide");
            heard[tight ? 0 : 1] = log.Heard();
            // The next step starts from the boxes left.
            scene.world_.Step(0.0f);
        }
        EXPECT_EQ(heard[0], heard[1]) << c.what;
    }
}

// A ball pushed by game code every frame (after the physics step, as game
// logic runs) while it brushes past another, for `frames` frames of 1/60 s.
// With a pause after frame `pauseAt`: 30 steps of no time with the objects
// made so far held, in which game code pushes and clears, and the pause
// menu's two bodies, made in the pause, lie on the ball and on each other.
struct PushedBall {
    Vector3 position;
    Vector3 velocity;
    size_t touches = 0;
    uint32_t ballId = 0;
    std::vector<Received> menuTold;
};

PushedBall PushBall(int frames, int pauseAt) {
    constexpr float kFrame = 1.0f / 60.0f;
    constexpr int kHeldSteps = 30;
    PhysicsScene scene;
    GameObject* ball = scene.AddSphere(Vector3(0, 0, 0), 1.0f);
    scene.AddSphere(Vector3(1.5f, 0, 0), 1.0f);
    Body* body = PhysicsScene::BodyOf(ball);
    const Vector3 push(0.0f, 60.0f, 0.0f);
    PushedBall result;
    result.ballId = ball->GetId();
    for (int frame = 0; frame < frames; ++frame) {
        scene.world_.Step(kFrame);
        body->AddForce(push);
        if (frame != pauseAt) continue;
        scene.world_.HoldObjectsUpTo(scene.factory_.GetLastId());
        GameObject* menu = scene.AddSphere(body->position_, 1.0f);
        GameObject* item = scene.AddSphere(body->position_ + Vector3(0.5f, 0, 0), 1.0f);
        for (int held = 0; held < kHeldSteps; ++held) {
            scene.world_.Step(0.0f);
            // Game code that acts in frames of no time: it pushes in all
            // but the last and clears the forces once.
            if (held + 1 < kHeldSteps) body->AddForce(push);
            if (held == kHeldSteps / 3) body->ClearForces();
        }
        EXPECT_TRUE(body->IsHeld());
        scene.world_.HoldObjectsUpTo(0);
        result.menuTold = PhysicsScene::Received(menu);
        // The menu closes: its bodies go out of play.
        PhysicsScene::BodyOf(menu)->collidable_ = false;
        PhysicsScene::BodyOf(item)->collidable_ = false;
    }
    result.position = body->position_;
    result.velocity = body->velocity_;
    result.touches = PhysicsScene::Received(ball).size();
    return result;
}

TEST(PhysicsHoldTest, HeldBodiesStandStillInStepsOfNoTimeWhileTheNewOnesMeet) {
    const PushedBall plain = PushBall(20, -1);
    const PushedBall paused = PushBall(20, 5);
    EXPECT_GT(plain.touches, 5u);
    EXPECT_LT(plain.touches, 20u);
    // The push of the frame before the pause is neither cleared nor added
    // to, and no held step pairs the ball: bit for bit the plain run.
    EXPECT_EQ(paused.position, plain.position);
    EXPECT_EQ(paused.velocity, plain.velocity);
    EXPECT_EQ(paused.touches, plain.touches);
    // The menu's body meets the other body made in the pause at every held
    // step, never the held ball under it.
    ASSERT_EQ(paused.menuTold.size(), 30u);
    for (const Received& told : paused.menuTold) EXPECT_NE(told.second, paused.ballId);
}

TEST_F(PhysicsWorldTest, AStepThatTakesTimeHoldsNothing) {
    // The frame that opens a pause takes time: every body steps in it.
    GameObject* ball = scene_.AddSphere(Vector3(0, 0, 0), 1.0f);
    scene_.world_.HoldObjectsUpTo(scene_.factory_.GetLastId());
    PhysicsScene::BodyOf(ball)->AddForce(Vector3(60.0f, 0, 0));
    scene_.world_.Step(1.0f / 60.0f);
    EXPECT_FALSE(PhysicsScene::BodyOf(ball)->IsHeld());
    EXPECT_GT(PhysicsScene::BodyOf(ball)->position_.x, 0.0f);
}

}  // namespace
}  // namespace Vantorin
