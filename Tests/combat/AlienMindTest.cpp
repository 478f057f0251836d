#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CombatScene.h"
#include "combat/AlienFactory.h"
#include "combat/AlienMind.h"
#include "combat/AlienMine.h"
#include "combat/AlienShip.h"
#include "core/DataManager.h"
#include "core/Matrix.h"
#include "core/Random.h"
#include "core/Transform.h"
#include "flow/GameLogic.h"
#include "physics/Body.h"
#include "physics/Shape.h"
#include "world/BaseResource.h"
#include "world/Planet.h"
#include "world/Region.h"

namespace Vantorin {
namespace {

// Planets with regions in a row, the game logic's mind, real events and
// timers, seeded.
class AlienMindTest : public CombatScene {
protected:
    AlienMindTest() {
        RandomSeed(7);
        announcer_ = Make("Objects/AnnouncerList.kvd");
    }

    AlienMind& Mind() { return logic_.GetAlienMind(); }

    std::vector<GameObject*> MakePlanets(int count) {
        std::vector<GameObject*> planets;
        for (int i = 0; i < count; ++i)
            planets.push_back(
                Make("Objects/RegularPlanet.kvd", Vector3(1500.0f * static_cast<float>(i), 0, 0)));
        return planets;
    }
    // Puts an industry on the planet, so it holds a resource.
    void Occupy(GameObject* planetObject) {
        Planet* planet = planetObject->GetComponent<Planet>();
        Resource* industry = ResourceOf(Make("Objects/Industry.kvd"));
        industry->PlaceOnPlanet(planet, 0.0f, 0.0f);
        planet->GetResources().PushBack(industry);
    }
    // A logic object carrying only the ship's component, in the mind's list.
    AlienShip* MakeShip(AlienShip::Mode mode) {
        GameObject* object = factory_.CreateObject("Objects/TestCube.kvd", false).Get();
        auto* ship = new AlienShip;
        object->AddComponent(ship);
        object->Initialize();
        ship->mode_ = mode;
        return ship;
    }
    static void Destroy(Component* component) { component->GetOwner()->Destroy(); }

    GameObject* announcer_ = nullptr;
};

TEST_F(AlienMindTest, StartsInactiveAndCalmWithTheFirstThresholds) {
    const AlienMind mind;
    EXPECT_FALSE(mind.IsActive());
    EXPECT_TRUE(mind.IsCalm());
    EXPECT_TRUE(mind.running_);
    EXPECT_EQ(mind.GetShipsSpawned(), 0);
    EXPECT_EQ(mind.GetShipThreshold(), 3);
    EXPECT_EQ(mind.GetBuildingThreshold(), 6);
    EXPECT_EQ(AlienMind::Current(), &Mind());
    EXPECT_TRUE(logic_.GetAlienMind().running_);
    logic_.GetAlienMind().running_ = false;
    EXPECT_FALSE(Mind().running_);
}

// One region: no expansion, and however often it is asked, one retry waits,
// which comes 15 s later and, still alone, waits again.
TEST_F(AlienMindTest, WithOneRegionOneRetryWaits) {
    MakePlanets(1);
    for (int i = 0; i < 5; ++i) Mind().ExpandNetwork(true);
    EXPECT_FALSE(Mind().IsActive());
    EXPECT_TRUE(Mind().GetMines().empty());
    const Handle<Event> retry = Mind().GetRetry();
    ASSERT_TRUE(retry.IsValid());
    RunSeconds(14.9f);
    EXPECT_EQ(Mind().GetRetry().GetId(), retry.GetId());
    RunSeconds(0.2f);
    EXPECT_TRUE(Mind().GetRetry().IsValid());
    EXPECT_NE(Mind().GetRetry().GetId(), retry.GetId());
    EXPECT_FALSE(Mind().IsActive());
}

TEST_F(AlienMindTest, ARetryExpandsOnceASecondRegionCame) {
    MakePlanets(1);
    Mind().ExpandNetwork(true);
    Make("Objects/RegularPlanet.kvd", Vector3(0, 1500.0f, 0));
    RunSeconds(15.1f);
    EXPECT_TRUE(Mind().IsActive());
    EXPECT_EQ(Mind().GetMines().size(), 1u);
    EXPECT_EQ(Mind().GetFactories().size(), 1u);
    EXPECT_FALSE(Mind().GetRetry().IsValid());
}

// The home is a planet without resources whenever there is one, for any seed.
TEST_F(AlienMindTest, HomeIsAPlanetWithoutResources) {
    for (unsigned seed : {1u, 2u, 3u, 11u, 12345u}) {
        factory_.DestroyAll();
        logic_.ClearLevelRegistries();
        announcer_ = Make("Objects/AnnouncerList.kvd");
        std::vector<GameObject*> planets = MakePlanets(5);
        Occupy(planets[0]);
        Occupy(planets[2]);
        Occupy(planets[3]);
        RandomSeed(seed);
        Mind().ExpandNetwork(true);
        Planet* home = Mind().GetHomePlanet();
        ASSERT_NE(home, nullptr) << seed;
        EXPECT_TRUE(home->GetOwner() == planets[1] || home->GetOwner() == planets[4]) << seed;
        // The mine and the factory stand there.
        EXPECT_EQ(home->GetResources().Size(), 2) << seed;
    }
}

// Ships at a home out of every route's reach would never move, so never
// mine: two planets within reach of each other and three far from
// everything, all free: the home is one of the two, for any seed. Where no
// region reaches another (planets far apart), any may be the home.
TEST_F(AlienMindTest, HomeIsAPlanetSomeRouteLeaves) {
    for (unsigned seed : {1u, 2u, 3u, 11u, 12345u}) {
        factory_.DestroyAll();
        logic_.ClearLevelRegistries();
        announcer_ = Make("Objects/AnnouncerList.kvd");
        std::vector<GameObject*> near;
        for (const Vector3& at : {Vector3(0, 0, 0), Vector3(400.0f, 0, 0)})
            near.push_back(Make("Objects/RegularPlanet.kvd", at));
        for (const Vector3& at :
             {Vector3(4000.0f, 0, 0), Vector3(0, 4000.0f, 0), Vector3(-4000.0f, 0, 0)})
            Make("Objects/RegularPlanet.kvd", at);
        logic_.GetWorld().ComputeRegionDistances();
        RandomSeed(seed);
        Mind().ExpandNetwork(true);
        const Planet* home = Mind().GetHomePlanet();
        ASSERT_NE(home, nullptr) << seed;
        EXPECT_TRUE(home->GetOwner() == near[0] || home->GetOwner() == near[1]) << seed;
    }
}

TEST_F(AlienMindTest, AnExpansionSpawnsStartsAndIsAnnounced) {
    MakePlanets(3);
    Mind().ExpandNetwork(true);
    EXPECT_TRUE(Mind().IsActive());
    ASSERT_EQ(Mind().GetMines().size(), 1u);
    ASSERT_EQ(Mind().GetFactories().size(), 1u);
    EXPECT_EQ(Mind().GetMines()[0]->GetPlanet(), Mind().GetHomePlanet());
    EXPECT_EQ(Mind().GetFactories()[0]->GetPlanet(), Mind().GetHomePlanet());
    // The ship counts; the reset after the spawns takes it back.
    EXPECT_EQ(Mind().GetShipsSpawned(), 0);
    EXPECT_EQ(Mind().GetEvents().size(), 2u);
    RunSeconds(2.9f);
    EXPECT_EQ(LastAnnouncement().find("have\nexpanded"), std::string::npos);
    RunSeconds(0.2f);
    EXPECT_NE(LastAnnouncement().find("have\nexpanded their network!"), std::string::npos);
}

// Every planet's rim taken by industries: the mine and the factory find no
// room at the home. They stand on its rim all the same, upright, and not
// where they were made (the origin, far from every planet).
TEST_F(AlienMindTest, BuildingsWithoutRoomStillStandOnTheHomesRim) {
    const std::vector<GameObject*> planets = MakePlanets(2);
    for (GameObject* planetObject : planets) {
        Planet* planet = planetObject->GetComponent<Planet>();
        for (int tries = 0; tries < 200; ++tries) {
            Resource* industry = ResourceOf(Make("Objects/Industry.kvd"));
            const int result = industry->PlaceOnPlanet(planet, 0.0f, 0.0f);
            if (result == Resource::NoRoom) {
                industry->GetOwner()->Destroy();
                break;
            }
            if (result == Resource::Placed) planet->GetResources().PushBack(industry);
        }
    }
    Run(1);
    Mind().ExpandNetwork(true);
    const Planet* home = Mind().GetHomePlanet();
    ASSERT_NE(home, nullptr);
    ASSERT_EQ(Mind().GetMines().size(), 1u);
    ASSERT_EQ(Mind().GetFactories().size(), 1u);
    const Vector3 centre = PositionOf(home->GetOwner());
    const float planetRadius = ShapeRadius(home->GetOwner()->GetComponent<Body>());
    for (const AlienBuilding* building :
         {static_cast<const AlienBuilding*>(Mind().GetMines()[0]),
          static_cast<const AlienBuilding*>(Mind().GetFactories()[0])}) {
        const Vector3 at = PositionOf(building->GetOwner());
        const float rim = 0.96f * (ShapeRadius(building->GetBody()) + planetRadius);
        EXPECT_NEAR((at - centre).Length(), rim, 0.01f);
        // Upright: its up axis points away from the planet's centre.
        const Vector3 up = Vector3TransformNormal(
            Vector3(0, 1, 0), MatrixRotationQuaternion(building->GetTransform()->rotation_));
        EXPECT_GT(Dot(up, Vector3NormalizeOrZero(at - centre)), 0.99f);
    }
}

// Deliveries buy one ship a frame: 15 one, 31 two over two frames.
TEST_F(AlienMindTest, DeliveriesBuyOneShipAFrame) {
    MakePlanets(2);
    Mind().ExpandNetwork(true);
    struct Case {
        int delivered;
        int afterOne, afterTwo, shipsAfterTwo;
    };
    for (const Case& c : {Case{14, 14, 14, 0}, Case{15, 0, 0, 1}, Case{31, 16, 1, 2}}) {
        Mind().Reset();
        Mind().AddDelivered(c.delivered - Mind().GetDelivered());
        Mind().Update();
        EXPECT_EQ(Mind().GetDelivered(), c.afterOne) << c.delivered;
        Mind().Update();
        EXPECT_EQ(Mind().GetDelivered(), c.afterTwo) << c.delivered;
        EXPECT_EQ(Mind().GetShipsSpawned(), c.shipsAfterTwo) << c.delivered;
    }
}

// Every 3rd, 5th, 7th ship adds a building; the 16th is the last.
TEST_F(AlienMindTest, ShipsAddBuildingsUntilTheSixteenth) {
    MakePlanets(2);
    Mind().ExpandNetwork(true);
    const auto buildings = [this] {
        return static_cast<int>(Mind().GetMines().size() + Mind().GetFactories().size());
    };
    struct Step {
        int ships, buildings;
    };
    // Buildings reaching 6 expand too (+2 each time).
    const Step steps[] = {{2, 2}, {3, 3}, {4, 3}, {5, 4}, {7, 5}, {9, 8}};
    for (const Step& step : steps) {
        while (Mind().GetShipsSpawned() < step.ships) Mind().SpawnShip();
        Run(2);
        EXPECT_EQ(buildings(), step.buildings) << step.ships;
    }
    while (Mind().GetShipsSpawned() < 16) Mind().SpawnShip();
    Run(1);
    const int before = buildings();
    Mind().SpawnShip();
    Mind().SpawnMine();
    Mind().SpawnFactory();
    Run(1);
    EXPECT_EQ(Mind().GetShipsSpawned(), 16);
    EXPECT_EQ(buildings(), before);
}

// With 16 ships spawned the last factory goes: the next update expands
// (spawning nothing) and resets; the one after that finds no factory again
// and expands with a mine, a factory and a ship. 15 delivered units before
// a factory stands buy nothing and count nothing.
TEST_F(AlienMindTest, TheLastFactoryLostResets) {
    MakePlanets(3);
    Mind().ExpandNetwork(true);
    while (Mind().GetShipsSpawned() < 16) Mind().SpawnShip();
    Run(1);
    for (AlienFactory* factory : Mind().GetFactories()) Destroy(factory);
    Run(1);
    ASSERT_TRUE(Mind().GetFactories().empty());
    const size_t mines = Mind().GetMines().size();
    Mind().AddDelivered(15);
    Mind().Update();
    EXPECT_EQ(Mind().GetShipsSpawned(), 0);
    EXPECT_EQ(Mind().GetShipThreshold(), 3);
    EXPECT_EQ(Mind().GetBuildingThreshold(), 6);
    EXPECT_TRUE(Mind().GetFactories().empty());
    EXPECT_EQ(Mind().GetMines().size(), mines);
    EXPECT_EQ(Mind().GetDelivered(), 0);
    Mind().Update();
    EXPECT_EQ(Mind().GetFactories().size(), 1u);
    EXPECT_EQ(Mind().GetMines().size(), mines + 1);
    EXPECT_EQ(Mind().GetShipsSpawned(), 0);
}

TEST_F(AlienMindTest, NoFactoryNoShip) {
    MakePlanets(2);
    Mind().SpawnShip();
    EXPECT_EQ(Mind().GetShipsSpawned(), 0);
}

TEST_F(AlienMindTest, OnlyTheFirstAlertSendsRoamersOut) {
    AlienShip* roamer = MakeShip(AlienShip::Mode::Roam);
    AlienShip* idle = MakeShip(AlienShip::Mode::Idle);
    ASSERT_EQ(Mind().GetShips().size(), 2u);
    Mind().Alert();
    EXPECT_FALSE(Mind().IsCalm());
    EXPECT_TRUE(roamer->mode_ == AlienShip::Mode::Attack ||
                roamer->mode_ == AlienShip::Mode::Abduct);
    EXPECT_EQ(idle->mode_, AlienShip::Mode::Idle);
    roamer->mode_ = AlienShip::Mode::Roam;
    Mind().Alert();
    EXPECT_EQ(roamer->mode_, AlienShip::Mode::Roam);
    Destroy(roamer);
    Run(1);
    EXPECT_EQ(Mind().GetShips().size(), 1u);
}

// A level that ends takes the mind back to a new mind's state: a new run
// neither expands at once nor keeps the old counters or calls.
TEST_F(AlienMindTest, TheLevelsEndMakesTheMindNew) {
    MakePlanets(3);
    Mind().ExpandNetwork(true);
    Mind().Alert();
    Mind().AddDelivered(7);
    Mind().SpawnShip();
    factory_.DestroyAll();
    events_.Clear();
    logic_.ClearLevelRegistries();
    EXPECT_FALSE(Mind().IsActive());
    EXPECT_TRUE(Mind().IsCalm());
    EXPECT_EQ(Mind().GetDelivered(), 0);
    EXPECT_EQ(Mind().GetShipsSpawned(), 0);
    EXPECT_TRUE(Mind().GetEvents().empty());
    EXPECT_EQ(Mind().GetHomePlanet(), nullptr);
    EXPECT_TRUE(Mind().GetMines().empty());
    MakePlanets(3);
    Mind().Update();
    EXPECT_TRUE(Mind().GetMines().empty());
}

// A factory or mine file that makes no such building (an object of a place
// alone, or an industry), or buildings without hit points, which go at
// once: what was made goes, the failure is told once, naming the file, and
// the aliens build and expand no more rather than make the lost building
// (and a ship) again every other frame.
TEST_F(AlienMindTest, ABuildingFileMakingNoBuildingStopsTheExpansion) {
    struct Case {
        const char* file;
        std::vector<std::string> strings;
        std::vector<int> ints;
        std::vector<float> floats;
        const char* reported;
    };
    const char* const health = "Components/Healths/AlienBuilding.kvd";
    const std::vector<std::string> place = {"Transform", "Industry.kvd"};
    const std::vector<std::string> industry = {"Transform",    "Industry.kvd", "BaseResource",
                                               "Industry.kvd", "Industry",     "Industry.kvd"};
    const Case cases[] = {{AlienMind::kFactoryFile, place, {}, {}, AlienMind::kFactoryFile},
                          {AlienMind::kMineFile, place, {}, {}, AlienMind::kMineFile},
                          {AlienMind::kMineFile, industry, {}, {}, AlienMind::kMineFile},
                          {health, {}, {0}, {0.5f}, AlienMind::kMineFile}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + std::to_string(c.strings.size()));
        factory_.DestroyAll();
        events_.Clear();
        logic_.ClearLevelRegistries();
        cache_.ReloadDataFiles();
        quiet_.Clear();
        DataFile* file = cache_.CreateFile(c.file);
        file->strings_ = c.strings;
        file->ints_ = c.ints;
        file->floats_ = c.floats;
        announcer_ = Make("Objects/AnnouncerList.kvd");
        MakePlanets(3);
        const size_t before = factory_.GetObjects().size();
        Mind().ExpandNetwork(true);
        for (int frame = 0; frame < 300; ++frame) {
            Mind().Update();
            Run(1);
        }
        // At most the other building and a ship were made.
        EXPECT_LE(factory_.GetObjects().size(), before + 2);
        EXPECT_EQ(quiet_.Logged(c.reported), 1);
    }
}

// The home planet's object went: no home, no region, nothing read.
TEST_F(AlienMindTest, AGoneHomeIsNoHome) {
    std::vector<GameObject*> planets = MakePlanets(2);
    Mind().ExpandNetwork(true);
    ASSERT_NE(Mind().GetHomeRegion(), nullptr);
    for (GameObject* planet : planets) planet->Destroy();
    Run(1);
    EXPECT_EQ(Mind().GetHomePlanet(), nullptr);
    EXPECT_EQ(Mind().GetHomeRegion(), nullptr);
}

}  // namespace
}  // namespace Vantorin
