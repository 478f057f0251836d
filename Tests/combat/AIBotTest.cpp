#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "CombatFixture.h"
#include "CombatScene.h"
#include "combat/AIBot.h"
#include "combat/GenericAIStates/PathFindingState.h"
#include "combat/Health.h"
#include "core/Connector.h"
#include "core/Random.h"
#include "core/StateMachine.h"
#include "physics/CollisionMessage.h"
#include "rendering/DebugDraw.h"
#include "world/Region.h"

namespace Vantorin {
namespace {

// A state that waits for whoever changes the machine.
class Waiting : public State {};

// Bots among shipped planets of radius 70.
class AIBotTest : public CombatScene {
protected:
    Region* PlanetAt(const Vector3& at) {
        return Make("Objects/RegularPlanet.kvd", at)->GetComponent<Region>();
    }
    AIBot* Bot(const Vector3& at) { return Make("Objects/Bot.kvd", at)->GetComponent<AIBot>(); }
    static void Touch(AIBot* bot, const Handle<GameObject>& other) {
        CollisionMessage contact;
        contact.handles_[0] = bot->GetOwner()->GetHandle();
        contact.handles_[1] = other;
        bot->HandleMessage(&contact);
    }
    static std::vector<std::pair<Region*, Region*>> Legs(const AIBot* bot) {
        std::vector<std::pair<Region*, Region*>> legs;
        for (const PathLeg& leg : bot->GetPath()) legs.emplace_back(leg.from, leg.to);
        return legs;
    }
};

TEST_F(AIBotTest, OnlyARegionBecomesTheBotsRegion) {
    Region* first = PlanetAt(Vector3(0, 0, 0));
    Region* second = PlanetAt(Vector3(500, 0, 0));
    AIBot* bot = Bot(Vector3(0, 75, 0));
    EXPECT_EQ(bot->GetRegion(), nullptr);
    // Resting on the first planet, through the physics step.
    Run(1);
    EXPECT_EQ(bot->GetRegion(), first);

    Touch(bot, Make("Objects/Crate.kvd")->GetHandle());
    EXPECT_EQ(bot->GetRegion(), first);
    GameObject* gone = Make("Objects/Crate.kvd");
    const Handle<GameObject> goneHandle = gone->GetHandle();
    factory_.Destroy(gone);
    factory_.Update();
    quiet_.Clear();
    Touch(bot, goneHandle);
    EXPECT_EQ(bot->GetRegion(), first);
    if (VANTORIN_DEVELOPMENT) {
        EXPECT_TRUE(quiet_.Saw("Cannot dereference handle, invalid data."));
    }
    Touch(bot, second->GetOwner()->GetHandle());
    EXPECT_EQ(bot->GetRegion(), second);

    // A region whose planet goes is forgotten, with the route through it.
    bot->SetTargetRegion(first);
    ASSERT_TRUE(bot->FindPath());
    EXPECT_EQ(bot->GetPath().Size(), 1);
    factory_.Destroy(first->GetOwner());
    factory_.Update();
    EXPECT_EQ(bot->GetTargetRegion(), nullptr);
    bot->Update();
    EXPECT_TRUE(bot->GetPath().Empty());
}

// The planet below is touched every frame; once its Region was swapped for
// another, the next contact finds the new one, and a region set by hand
// gives way to the planet's at the next contact.
TEST_F(AIBotTest, AContactFindsThePlanetsRegionAsItIsNow) {
    Region* old = PlanetAt(Vector3(0, 0, 0));
    Region* elsewhere = PlanetAt(Vector3(500, 0, 0));
    GameObject* planet = old->GetOwner();
    AIBot* bot = Bot(Vector3(0, 75, 0));
    Touch(bot, planet->GetHandle());
    Touch(bot, planet->GetHandle());
    EXPECT_EQ(bot->GetRegion(), old);

    Component* takenOff = planet->RemoveComponent(Region::kTypeName);
    auto* fresh = new Region;
    fresh->SetOwner(planet);
    ASSERT_TRUE(planet->AddComponent(fresh));
    Touch(bot, planet->GetHandle());
    EXPECT_EQ(bot->GetRegion(), fresh);

    bot->SetRegion(elsewhere);
    Touch(bot, planet->GetHandle());
    EXPECT_EQ(bot->GetRegion(), fresh);
    delete takenOff;
}

TEST_F(AIBotTest, NearTheRoutesFirstRegionWithinTheSquareRootOfForty) {
    Region* start = PlanetAt(Vector3(0, 0, 0));
    Region* goal = PlanetAt(Vector3(400, 0, 0));
    AIBot* bot = Bot(Vector3(0, -300, 0));
    Transform* transform = bot->GetOwner()->GetComponent<Transform>();
    bot->SetRegion(start);
    bot->SetTargetRegion(goal);
    ASSERT_TRUE(bot->FindPath());
    EXPECT_EQ(Legs(bot), (std::vector<std::pair<Region*, Region*>>{{start, goal}}));

    struct Case {
        float distanceSquared;
        bool near;
    };
    for (const Case& c : {Case{39.9f, true}, Case{40.1f, false}, Case{0.0f, true}}) {
        transform->position_ = Vector3(0, std::sqrt(c.distanceSquared), 0);
        bot->Update();
        EXPECT_EQ(bot->isNear_, c.near) << c.distanceSquared;
    }
    // Without a route it is left as it was.
    bot->ClearPath();
    transform->position_ = Vector3(0, -300, 0);
    bot->Update();
    EXPECT_TRUE(bot->isNear_);
}

// Without a route the update has nothing to step: the bot rests, and the
// walk steps it again from the frame a route is found.
TEST_F(AIBotTest, WithoutARouteTheBotRestsUntilOneIsFound) {
    Region* start = PlanetAt(Vector3(0, 0, 0));
    Region* goal = PlanetAt(Vector3(400, 0, 0));
    AIBot* bot = Bot(Vector3(0, 75, 0));
    Run(1);
    EXPECT_TRUE(bot->IsResting());

    // A search without a target region finds nothing and leaves it resting.
    bot->SetRegion(start);
    EXPECT_FALSE(bot->FindPath());
    EXPECT_TRUE(bot->IsResting());

    // Standing on the rim, far from the first region's centre: the walk
    // steps it once the route is there.
    bot->isNear_ = true;
    bot->SetTargetRegion(goal);
    ASSERT_TRUE(bot->FindPath());
    EXPECT_FALSE(bot->IsResting());
    Run(1);
    EXPECT_FALSE(bot->IsResting());
    EXPECT_FALSE(bot->isNear_);

    struct Case {
        const char* what;
        void (*drop)(AIBot*);
    };
    const Case cases[] = {{"cleared", [](AIBot* b) { b->ClearPath(); }},
                          {"last leg travelled", [](AIBot* b) { b->DropFirstLeg(); }}};
    for (const Case& c : cases) {
        ASSERT_TRUE(bot->FindPath()) << c.what;
        Run(1);
        EXPECT_FALSE(bot->IsResting()) << c.what;
        c.drop(bot);
        Run(1);
        EXPECT_TRUE(bot->IsResting()) << c.what;
    }
}

// The regions and route are checked only when an object that held a region
// went since the last check found them alive: whichever planet goes between
// two asks, the next ask forgets it (and a route through it) as a fresh
// check would, also a planet that gave its Region away before it went.
TEST_F(AIBotTest, APlanetGoingBetweenTwoAsksIsForgottenAtTheNext) {
    enum Which { None, Current, Target, OnTheRoute, Elsewhere };
    struct Case {
        const char* what;
        Which gone;
        bool keepsRegion, keepsTarget, keepsRoute;
        bool regionTakenOffFirst;
    };
    const Case cases[] = {
        {"nothing goes", None, true, true, true, false},
        {"the bot's region", Current, false, true, false, false},
        {"the target's", Target, true, false, false, false},
        {"one the route only passes", OnTheRoute, true, true, false, false},
        {"a planet off the route", Elsewhere, true, true, true, false},
        {"one the route passes, without its Region", OnTheRoute, true, true, false, true},
    };
    // Each case far from the others, out of its regions' reach.
    float x = 0.0f;
    for (const Case& c : cases) {
        x += 10000.0f;
        std::vector<Region*> row;
        for (int i = 0; i < 3; ++i) row.push_back(PlanetAt(Vector3(x + 300.0f * i, 0, 0)));
        Region* off = PlanetAt(Vector3(x, 2000, 0));
        logic_.GetWorld().ComputeRegionDistances();
        AIBot* bot = Bot(Vector3(x, -400, 0));
        bot->SetRegion(row[0]);
        bot->SetTargetRegion(row[2]);
        ASSERT_TRUE(bot->FindPath()) << c.what;
        ASSERT_EQ(bot->GetPath().Size(), 2) << c.what;
        // Everything alive: the next asks may skip the check.
        EXPECT_EQ(bot->GetRegion(), row[0]) << c.what;
        EXPECT_EQ(bot->GetTargetRegion(), row[2]) << c.what;
        // The planet below touched again, as it is every frame, changes
        // nothing: the region stays and what goes is still forgotten.
        Touch(bot, row[0]->GetOwner()->GetHandle());
        EXPECT_EQ(bot->GetRegion(), row[0]) << c.what;
        EXPECT_EQ(bot->GetPath().Size(), 2) << c.what;
        const Which gone = c.gone;
        Region* goes = gone == Current      ? row[0]
                       : gone == Target     ? row[2]
                       : gone == OnTheRoute ? row[1]
                       : gone == Elsewhere  ? off
                                            : nullptr;
        // A shot or a crate going in between changes nothing.
        factory_.Destroy(Make("Objects/Crate.kvd"));
        factory_.Update();
        EXPECT_EQ(bot->GetPath().Size(), 2) << c.what;
        Component* takenOff = nullptr;
        if (goes != nullptr && c.regionTakenOffFirst)
            takenOff = goes->GetOwner()->RemoveComponent(Region::kTypeName);
        if (goes != nullptr) factory_.Destroy(goes->GetOwner());
        factory_.Update();
        EXPECT_EQ(bot->GetRegion(), c.keepsRegion ? row[0] : nullptr) << c.what;
        EXPECT_EQ(bot->GetTargetRegion(), c.keepsTarget ? row[2] : nullptr) << c.what;
        EXPECT_EQ(bot->GetPath().Empty(), !c.keepsRoute) << c.what;
        delete takenOff;
    }
}

// Regions in a row, 300 apart (gaps of 160): the first region's neighbours
// within reach are the next two.
TEST_F(AIBotTest, PathFindingPicksATargetSearchesAndHandsBack) {
    std::vector<Region*> row;
    for (int i = 0; i < 5; ++i) row.push_back(PlanetAt(Vector3(300.0f * i, 0, 0)));
    // Each region linked where it stands (a region is linked when it joins,
    // before Make places it).
    logic_.GetWorld().ComputeRegionDistances();
    GameObject* object = Make("Objects/Bot.kvd", Vector3(0, -400, 0));
    AIBot* bot = object->GetComponent<AIBot>();
    auto* machine = object->GetComponent<StateMachine>();
    machine->AddState(new Waiting);
    machine->AddState(new GenericAIStates::PathFindingState);
    machine->SetInitialState(0);

    int draws = 0;
    const RandomSource previous = SetRandomSource([&draws] {
        ++draws;
        return 8;  // 8 % 5: the fourth region
    });
    // No region yet: no target, no search. (The planets draw in their updates.)
    machine->ChangeState(1);
    EXPECT_EQ(draws, 0);
    EXPECT_EQ(bot->GetTargetRegion(), nullptr);
    Run(1);
    EXPECT_EQ(machine->GetCurrentState(), 0);

    bot->SetRegion(row[0]);
    draws = 0;
    machine->ChangeState(1);
    EXPECT_EQ(draws, 1);
    EXPECT_EQ(bot->GetTargetRegion(), row[3]);
    const std::vector<std::pair<Region*, Region*>> route = {
        {row[0], row[1]}, {row[1], row[2]}, {row[2], row[3]}};
    EXPECT_EQ(Legs(bot), route);
    EXPECT_EQ(machine->GetCurrentState(), 1);
    Run(1);
    EXPECT_EQ(machine->GetCurrentState(), 0);

    // A held route is dropped and searched again towards the bot's target
    // (moved on here, so the new route shows), drawing nothing.
    bot->SetTargetRegion(row[4]);
    draws = 0;
    machine->ChangeState(1);
    EXPECT_EQ(draws, 0);
    std::vector<std::pair<Region*, Region*>> further = route;
    further.emplace_back(row[3], row[4]);
    EXPECT_EQ(Legs(bot), further);
    Run(1);
    EXPECT_EQ(machine->GetCurrentState(), 0);
    SetRandomSource(previous);
}

// With debug lines on, the update draws the route: a magenta circle round
// the first leg's end, a yellow one round the last leg's start, and a white
// line along each leg from centre to centre.
TEST_F(AIBotTest, TheRouteIsDrawnBetweenTheRegionsCentres) {
    std::vector<Vector3> centres;
    std::vector<Region*> row;
    for (int i = 0; i < 4; ++i) {
        centres.emplace_back(300.0f * i, 10.0f * i, 0.0f);
        row.push_back(PlanetAt(centres.back()));
    }
    logic_.GetWorld().ComputeRegionDistances();
    AIBot* bot = Bot(Vector3(0, -400, 0));
    bot->SetRegion(row[0]);
    bot->SetTargetRegion(row[3]);
    ASSERT_TRUE(bot->FindPath());
    ASSERT_EQ(bot->GetPath().Size(), 3);

    bool on = true;
    DebugDraw::SetSwitch(&on);
    DebugDraw::Clear();
    bot->Update();
    DebugDraw::CloseStrip();
    const std::vector<DebugDraw::Strip> strips = DebugDraw::GetStrips();
    const std::vector<DebugDraw::Segment> segments = DebugDraw::GetSegments();
    DebugDraw::Clear();
    DebugDraw::SetSwitch(nullptr);

    struct Drawn {
        float r, g, b;
        uint32_t count;
    };
    const Drawn expected[] = {{1, 0, 1, 16}, {1, 1, 0, 16}, {1, 1, 1, 3}};
    ASSERT_EQ(strips.size(), 3u);
    for (size_t i = 0; i < strips.size(); ++i) {
        EXPECT_EQ(strips[i].colour[0], expected[i].r) << i;
        EXPECT_EQ(strips[i].colour[1], expected[i].g) << i;
        EXPECT_EQ(strips[i].colour[2], expected[i].b) << i;
        EXPECT_EQ(strips[i].count, expected[i].count) << i;
    }
    ASSERT_EQ(segments.size(), 35u);
    // A circle's 16 points lie evenly round its centre.
    const Vector3 circleCentres[] = {centres[1], centres[2]};
    for (size_t circle = 0; circle < 2; ++circle) {
        Vector3 sum;
        for (size_t i = 0; i < 16; ++i) sum = sum + segments[16 * circle + i].from;
        const Vector3 centre = sum * (1.0f / 16.0f);
        EXPECT_NEAR(centre.x, circleCentres[circle].x, 1e-3f) << circle;
        EXPECT_NEAR(centre.y, circleCentres[circle].y, 1e-3f) << circle;
    }
    for (size_t leg = 0; leg < 3; ++leg) {
        EXPECT_EQ(segments[32 + leg].from, centres[leg]) << leg;
        EXPECT_EQ(segments[32 + leg].to, centres[leg + 1]) << leg;
    }
}

// A two-object bot: the logic half (Health, StateMachine, Connector) hands
// its Health to the visible half it owns.
class SharedHealthTest : public CombatFixture {
protected:
    SharedHealthTest() {
        folder_.Write("Objects/Logic.kvd",
                      "Transform T.kvd\nAIBot A.kvd\nHealth H.kvd\nStateMachine S.kvd\n"
                      "Connector C.kvd\n");
        folder_.Write("Objects/Ship.kvd", "Transform T.kvd\nAIBot A.kvd\n");
        folder_.Write("Objects/Lone.kvd", "Transform T.kvd\nAIBot A.kvd\nHealth H.kvd\n");
        folder_.Write("Components/Transforms/T.kvd", "0 , 0 , 0 0 , 0 , 0\n");
        folder_.Write("Components/AIBots/A.kvd", "");
        folder_.Write("Components/StateMachines/S.kvd", "");
        folder_.Write("Components/Healths/H.kvd", "[Health] 100 [InvulnTime] 0");
        folder_.Write("Components/Connectors/C.kvd",
                      "[NumberOfObjects] 1 [ObjectName] Ship.kvd [OffsetPosition] 0 , 0 , 0 "
                      "[OffsetRotation] 0 , 0 , 0\n");
    }
};

TEST_F(SharedHealthTest, DamageToEitherHalfLandsOnOneHealthWhileItsOwnerLives) {
    GameObject* logic = Make("Objects/Logic.kvd");
    Health* health = logic->GetComponent<Health>();
    GameObject* ship = logic->GetComponent<Connector>()->GetOwned()[0].object_.Get();
    ASSERT_NE(ship, nullptr);
    AIBot* shipBot = ship->GetComponent<AIBot>();
    EXPECT_EQ(shipBot->partner_.GetId(), logic->GetId());
    EXPECT_EQ(shipBot->GetHealth(), health);
    shipBot->TakeDamage(10);
    logic->GetComponent<AIBot>()->TakeDamage(5);
    EXPECT_EQ(health->health_, 85);

    // The logic half goes but the ship stays (its connector was taken off
    // first): the ship's damage reaches nothing.
    Component* connector = logic->RemoveComponent("Connector");
    Kill(logic);
    ASSERT_NE(factory_.Find(ship->GetId()), nullptr);
    shipBot->TakeDamage(10);
    delete connector;
}

TEST_F(SharedHealthTest, AMissingPartIsReportedAndTheBotKeepsItsHealth) {
    REQUIRE_ASSERTIONS();
    AssertRecorder recorder;
    folder_.Write("Components/Connectors/C.kvd", "[NumberOfObjects] 0\n");
    GameObject* lone = Make("Objects/Logic.kvd");
    EXPECT_TRUE(recorder.Saw("owns no object"));
    EXPECT_EQ(lone->GetComponent<AIBot>()->GetHealth(), lone->GetComponent<Health>());
    folder_.Write("Objects/Logic2.kvd",
                  "Transform T.kvd\nAIBot A.kvd\nHealth H.kvd\n"
                  "StateMachine S.kvd\n");
    // Without a Connector it is a bot of one object, as every ordinary bot
    // is: nothing to report.
    recorder.Clear();
    GameObject* plain = Make("Objects/Logic2.kvd");
    EXPECT_EQ(recorder.Count(), 0u);
    EXPECT_EQ(plain->GetComponent<AIBot>()->GetHealth(), plain->GetComponent<Health>());
    EXPECT_EQ(Make("Objects/Lone.kvd")->GetComponent<AIBot>()->partner_.GetId(), 0u);
}

}  // namespace
}  // namespace Vantorin
