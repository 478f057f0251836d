#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "AlienShipScene.h"
#include "combat/AlienFactory.h"
#include "combat/AlienMine.h"
#include "combat/AlienResource.h"
#include "combat/AlienShipStates/AlienShipMiningState.h"
#include "combat/Health.h"
#include "combat/PlayerHud.h"
#include "core/Timer.h"
#include "rendering/Model.h"
#include "rendering/Sprite.h"
#include "world/BaseResource.h"
#include "world/Planet.h"
#include "world/Resource.h"

namespace Vantorin {
namespace {

// One planet of radius 70 with an alien mine and an alien factory on its rim
// (a quarter turn apart), an idle ship circling it, and a player whose HUD
// takes the carts of ships shot down.
class AlienShipVisitTest : public AlienShipScene {
protected:
    void SetUp() override {
        planet_ = PlanetAt(Vector3(0, 0, 0));
        farPlanet_ = PlanetAt(Vector3(400, 0, 0));
        logic_.GetWorld().ComputeRegionDistances();
        mine_ = Place("Objects/AlienMine.kvd", 0.0f)->GetComponent<AlienMine>();
        alienFactory_ = Place("Objects/AlienFactory.kvd", kHalfPi)->GetComponent<AlienFactory>();
        hud_ = Make("Objects/EconomyPlayer.kvd")->GetComponent<PlayerHud>();
        ship_ = ShipAt(Vector3(0, -72, 0));
        mining_ = static_cast<AlienShipStates::AlienShipMiningState*>(Movement(ship_)->GetState(4));
    }
    GameObject* Place(const char* file, float angle, Region* on = nullptr) {
        Planet* planet = (on != nullptr ? on : planet_)->GetPlanet();
        GameObject* object = Make(file);
        Resource* resource = ResourceOf(object);
        resource->PlaceOnPlanet(planet, angle, 0.0f);
        planet->GetResources().PushBack(resource);
        return object;
    }
    // Runs frames until `done` holds; false when it did not within `seconds`.
    bool RunUntil(const std::function<bool()>& done, float seconds = 60.0f) {
        for (int frame = 0; frame < static_cast<int>(seconds * 60.0f); ++frame) {
            if (done()) return true;
            Run(1);
        }
        return done();
    }
    // A house first in the planet's list, and on the ship's way before the mine.
    GameObject* PlaceHouseFirst() {
        GameObject* house = Make("Objects/Housing.kvd");
        Resource* resource = ResourceOf(house);
        resource->PlaceOnPlanet(planet_->GetPlanet(), -1.0f, 0.0f);
        planet_->GetPlanet()->GetResources().PushFront(resource);
        return house;
    }
    bool Mining() const { return Movement(ship_)->GetCurrentState() == 4; }
    int Phase() const { return mining_->GetPhase(); }
    void Kill() {
        ship_->GetOwner()->Destroy();
        Run(1);
    }

    Region* planet_ = nullptr;
    Region* farPlanet_ = nullptr;
    AlienMine* mine_ = nullptr;
    AlienFactory* alienFactory_ = nullptr;
    PlayerHud* hud_ = nullptr;
    AlienShip* ship_ = nullptr;
    AlienShipStates::AlienShipMiningState* mining_ = nullptr;
};

// Mining, then delivering: the mine is busy only during its visit, the
// beam shows only then, the cargo hangs below the ship body between the two
// visits and the factory takes its value.
TEST_F(AlienShipVisitTest, AnIdleShipMinesAndDeliversToTheFactory) {
    const Sprite* beam = ComponentOf<Sprite>(mining_->GetBeam().Get());
    ASSERT_NE(beam, nullptr);
    EXPECT_EQ(beam->color_.w, 0.0f);
    ASSERT_TRUE(RunUntil([&] { return Mining(); }));
    EXPECT_EQ(ship_->task_, AlienShip::Task::Mine);
    EXPECT_TRUE(mine_->IsBusy());
    EXPECT_EQ(beam->color_.w, 1.0f);
    EXPECT_EQ(Phase(), AlienShipStates::AlienShipMiningState::Waiting);
    // The beam waits the ship's wait time.
    RunSeconds(ship_->waitTime_ - 0.1f);
    EXPECT_EQ(Phase(), AlienShipStates::AlienShipMiningState::Waiting);
    RunSeconds(0.2f);
    EXPECT_EQ(Phase(), AlienShipStates::AlienShipMiningState::Lowering);
    ASSERT_TRUE(RunUntil([&] { return !Mining(); }));
    EXPECT_TRUE(ship_->HasCargo());
    EXPECT_FALSE(mine_->IsBusy());
    EXPECT_EQ(ship_->task_, AlienShip::Task::None);
    EXPECT_EQ(beam->color_.w, 0.0f);
    const Handle<GameObject> cargo = ship_->shipBodyConnector_->GetOwned().front().object_;
    EXPECT_EQ(cargo->GetArchetypeFile(), AlienShipStates::AlienShipMiningState::kResourceFile);

    const int before = mind_.GetDelivered();
    ASSERT_TRUE(RunUntil([&] { return ship_->task_ == AlienShip::Task::Deliver; }));
    EXPECT_TRUE(alienFactory_->IsBusy());
    ASSERT_TRUE(RunUntil([&] { return !cargo.IsValid(); }));
    EXPECT_EQ(mind_.GetDelivered(), before + 5);
    ASSERT_TRUE(RunUntil([&] { return !Mining(); }));
    EXPECT_FALSE(alienFactory_->IsBusy());
    EXPECT_FALSE(ship_->HasCargo());
}

// A ship shot down at each stage of a visit: its building is free, no
// delayed call of it fires, nothing is left on its beam, and its cart is
// in the HUD.
TEST_F(AlienShipVisitTest, AShipKilledDuringAVisitFreesItsBuilding) {
    using State = AlienShipStates::AlienShipMiningState;
    struct Case {
        const char* stage;
        std::function<bool()> reached;
    };
    const Case cases[] = {
        {"waiting for the beam", [&] { return Mining() && Phase() == State::Waiting; }},
        {"lifting", [&] { return Mining() && Phase() == State::Lifting; }},
        {"delivering", [&] { return Mining() && Phase() == State::Delivering; }},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(RunUntil(c.reached, 120.0f)) << c.stage;
        const Handle<Event> beamStart = mining_->GetBeamStart();
        const Handle<GameObject> cargo = mining_->GetCargo();
        const Handle<GameObject> beam = mining_->GetBeam();
        const size_t carts = hud_->GetItems().size();
        Kill();
        EXPECT_FALSE(mine_->IsBusy()) << c.stage;
        EXPECT_FALSE(alienFactory_->IsBusy()) << c.stage;
        EXPECT_FALSE(beamStart.IsValid()) << c.stage;
        EXPECT_FALSE(beam.IsValid()) << c.stage;
        if (c.stage != cases[0].stage) {
            EXPECT_FALSE(cargo.IsValid()) << c.stage;
        }
        EXPECT_EQ(hud_->GetItems().size(), carts + 1) << c.stage;
        RunSeconds(3.0f);
        // Another ship for the next stage.
        ship_ = ShipAt(Vector3(0, -72, 0));
        mining_ = static_cast<State*>(Movement(ship_)->GetState(4));
    }
}

// A roaming ship crossing to the other planet touches a mine or a factory
// standing on its way there and is taken on while it still crosses, its
// visit to come once it circles that planet; shot down before, it leaves
// the building free for the next ship. (The near mine is held busy for the
// mine's case, so that the ship comes empty.)
TEST_F(AlienShipVisitTest, AShipShotDownBeforeItsVisitFreesItsBuilding) {
    using Task = AlienShip::Task;
    struct Case {
        const char* file;
        Task task;
    };
    const Case cases[] = {{"Objects/AlienMine.kvd", Task::Mine},
                          {"Objects/AlienFactory.kvd", Task::Deliver}};
    Kill();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto* building = static_cast<AlienBuilding*>(ResourceOf(Place(c.file, kPi, farPlanet_)));
        const auto roam = [&] {
            ship_ = ShipAt(Vector3(0, 72, 0));
            ship_->mode_ = AlienShip::Mode::Roam;
        };
        const auto takenThere = [&] {
            return ship_->taskTarget_.GetId() == building->GetOwner()->GetId();
        };
        mine_->SetBusy(c.task == Task::Mine);
        roam();
        ASSERT_TRUE(RunUntil([&] { return ship_->task_ == c.task && takenThere(); }, 120.0f));
        ASSERT_EQ(Movement(ship_)->GetCurrentState(), 3);
        EXPECT_TRUE(building->IsBusy());
        Kill();
        EXPECT_FALSE(building->IsBusy());
        // The next ship the same way visits it.
        roam();
        ASSERT_TRUE(RunUntil([&] { return Mining() && takenThere(); }, 120.0f));
        Kill();
        building->GetOwner()->Destroy();
        mine_->SetBusy(false);
        Run(1);
    }
}

// The beam is an object of its own, which the editor may delete: a visit
// whose beam went goes on without it, reading nothing of it.
TEST_F(AlienShipVisitTest, AVisitWhoseBeamWentEndsWithoutIt) {
    using State = AlienShipStates::AlienShipMiningState;
    ASSERT_TRUE(RunUntil([&] { return Mining() && Phase() == State::Lowering; }));
    mining_->GetBeam()->Destroy();
    ASSERT_TRUE(RunUntil([&] { return !Mining(); }));
    EXPECT_TRUE(ship_->HasCargo());
    EXPECT_FALSE(mine_->IsBusy());
    // The next visit, without a beam too.
    ASSERT_TRUE(RunUntil([&] { return ship_->task_ == AlienShip::Task::Deliver; }));
    ASSERT_TRUE(RunUntil([&] { return !Mining() && !ship_->HasCargo(); }));
}

// While the game is paused every frame takes no time: at each stage of a
// visit the ship, its beam and its cargo stand still through such frames,
// and nothing is made or drawn (the cargo spun a step a frame, and a beam
// that had reached its end lifted the cargo in the pause).
TEST_F(AlienShipVisitTest, AVisitStandsStillInFramesOf0s) {
    using State = AlienShipStates::AlienShipMiningState;
    struct Case {
        const char* stage;
        int phase;
    };
    for (const Case& c : {Case{"lowering", State::Lowering}, Case{"lifting", State::Lifting},
                          Case{"delivering", State::Delivering}}) {
        ASSERT_TRUE(RunUntil([&] { return Mining() && Phase() == c.phase; }, 120.0f)) << c.stage;
        const auto still = [this] {
            std::vector<float> values{static_cast<float>(Phase()),
                                      static_cast<float>(factory_.GetLastId()), ship_->modeTimer_,
                                      ship_->spinAngle_};
            // The ship body is left out: its Connector catches up the one
            // frame it trails the logic object by, whatever the frame time.
            std::vector<Vector3> places{mining_->GetBeamEnd(), LogicOf(ship_)->position_};
            if (const Transform* cargo = ComponentOf<Transform>(mining_->GetCargo().Get())) {
                places.push_back(cargo->position_);
                const Quaternion& turn = cargo->rotation_;
                values.insert(values.end(), {turn.x, turn.y, turn.z, turn.w});
            }
            for (const Vector3& place : places)
                values.insert(values.end(), {place.x, place.y, place.z});
            return values;
        };
        const std::vector<float> before = still();
        // The shared sequence from a known point: a draw in the pause moves it.
        RandomSeed(7);
        for (int frame = 0; frame < 60; ++frame) core_.RunFrame();
        const int next = Random();
        RandomSeed(7);
        EXPECT_EQ(next, Random()) << c.stage;
        // Physics puts a body back on its plane, a rounding off it.
        const std::vector<float> after = still();
        ASSERT_EQ(after.size(), before.size()) << c.stage;
        for (size_t k = 0; k < after.size(); ++k)
            EXPECT_NEAR(after[k], before[k], 1e-4f) << c.stage << " " << k;
    }
}

// An abducting ship closes in on the planet's first building, takes its
// Health, replaces it by a small unselectable copy carrying an alien
// resource, and delivers that copy's value.
TEST_F(AlienShipVisitTest, AnAbductorCarriesAHouseOffAndDeliversIt) {
    GameObject* house = PlaceHouseFirst();
    Resource* resource = ResourceOf(house);
    const Handle<GameObject> original = house->GetHandle();
    ship_->mode_ = AlienShip::Mode::Abduct;
    ASSERT_TRUE(RunUntil([&] { return ship_->task_ == AlienShip::Task::CarryOff; }));
    Run(1);
    EXPECT_EQ(house->GetComponent<Health>(), nullptr);
    ASSERT_TRUE(RunUntil([&] { return !original.IsValid(); }));
    for (const Resource& listed : planet_->GetPlanet()->GetResources())
        EXPECT_NE(&listed, resource);
    const Handle<GameObject> copy = mining_->GetCargo();
    GameObject* carried = copy.Get();
    ASSERT_NE(carried, nullptr);
    EXPECT_EQ(carried->GetArchetypeFile(), "Objects/Housing.kvd");
    EXPECT_EQ(carried->GetComponent<Model>()->size_, Vector3(8, 8, 8));
    EXPECT_FALSE(ResourceOf(carried)->IsSelectable());
    ASSERT_NE(carried->GetComponent<AlienResource>(), nullptr);
    const int value = carried->GetComponent<AlienResource>()->value_;
    const int before = mind_.GetDelivered();
    // Its target gone, the ship is sent home; without a home it turns idle
    // and goes on circling, to the factory.
    ASSERT_TRUE(RunUntil([&] { return !copy.IsValid(); }, 120.0f));
    EXPECT_EQ(mind_.GetDelivered(), before + value);
    EXPECT_EQ(ship_->mode_, AlienShip::Mode::Idle);
}

// Two abductors after one house: once the first has taken it, the second
// comes as close, finds it taken and lifts nothing, so the one copy carried
// off is all that is left of the house.
TEST_F(AlienShipVisitTest, ASecondAbductorFindsTheHouseTakenAndLiftsNothing) {
    AlienShip* second = ShipAt(Vector3(0, -72, 0));
    GameObject* house = PlaceHouseFirst();
    const Handle<GameObject> original = house->GetHandle();
    ship_->mode_ = AlienShip::Mode::Abduct;
    second->mode_ = AlienShip::Mode::Abduct;
    const auto taking = [](const AlienShip* ship) {
        return ship->task_ == AlienShip::Task::CarryOff;
    };
    ASSERT_TRUE(RunUntil([&] { return taking(ship_) || taking(second); }));
    ASSERT_FALSE(taking(ship_) && taking(second));
    AlienShip* other = taking(ship_) ? second : ship_;
    const Vector3 at = house->GetComponent<Transform>()->position_;
    // The other keeps the house in reach until the lift.
    bool tookIt = false;
    for (int frame = 0; frame < 600 && original.IsValid(); ++frame) {
        other->GetOwner()->GetComponent<Body>()->SetPosition(at);
        Run(1);
        tookIt = tookIt || taking(other);
    }
    ASSERT_FALSE(original.IsValid());
    EXPECT_FALSE(tookIt);
    Run(2);
    int houses = 0;
    for (const Factory::ObjectPair& pair : factory_.GetObjects())
        if (pair.second->GetArchetypeFile() == "Objects/Housing.kvd") ++houses;
    EXPECT_EQ(houses, 1);
}

// An abductor shot down after it took the house's Health and before its
// beam lifts the house: the house has its Health back, with its hit points,
// and is worn down and destroyed by hits like any building.
TEST_F(AlienShipVisitTest, AHouseWhoseAbductorFallsBeforeTheLiftCanStillBeDestroyed) {
    using State = AlienShipStates::AlienShipMiningState;
    struct Case {
        const char* stage;
        std::function<bool()> reached;
    };
    const Case cases[] = {
        {"taken", [&] { return ship_->task_ == AlienShip::Task::CarryOff; }},
        {"waiting for the beam", [&] { return Mining() && Phase() == State::Waiting; }},
        {"lowering the beam", [&] { return Mining() && Phase() == State::Lowering; }},
    };
    for (const Case& c : cases) {
        GameObject* house = PlaceHouseFirst();
        const Handle<GameObject> handle = house->GetHandle();
        const int hitPoints = house->GetComponent<Health>()->health_;
        ship_->mode_ = AlienShip::Mode::Abduct;
        ASSERT_TRUE(RunUntil(c.reached)) << c.stage;
        EXPECT_EQ(house->GetComponent<Health>(), nullptr) << c.stage;
        Kill();
        ASSERT_TRUE(handle.IsValid()) << c.stage;
        Health* health = house->GetComponent<Health>();
        ASSERT_NE(health, nullptr) << c.stage;
        EXPECT_EQ(health->health_, hitPoints) << c.stage;
        health->TakeDamage(hitPoints - 1);
        Run(1);
        EXPECT_EQ(health->health_, 1) << c.stage;
        ASSERT_TRUE(RunUntil([&] { return !health->IsInvulnerable(); }, 5.0f)) << c.stage;
        health->TakeDamage(1);
        EXPECT_TRUE(RunUntil([&] { return !handle.IsValid(); }, 1.0f)) << c.stage;
        // Another ship for the next stage.
        ship_ = ShipAt(Vector3(0, -72, 0));
        mining_ = static_cast<State*>(Movement(ship_)->GetState(4));
    }
}

// Two planets whose rims are ten units apart, a house on the first facing
// the second, and an abducting ship below the first. At this gap the ship
// closes in on the house in the frame in which it touches the second
// planet's region, so it takes the house's Health and leaves its movement
// for the central state in the same frame: its visit begins a few frames
// later, and until then a mine can still take it on.
class AlienShipAbductionTest : public AlienShipScene {
protected:
    void SetUp() override {
        Region* near = PlanetAt(Vector3(0, 0, 0));
        PlanetAt(Vector3(150.25f, 0, 0));
        logic_.GetWorld().ComputeRegionDistances();
        house_ = Make("Objects/Housing.kvd")->GetHandle();
        Resource* resource = ResourceOf(house_.Get());
        resource->PlaceOnPlanet(near->GetPlanet(), 0.0f, 0.0f);
        near->GetPlanet()->GetResources().PushFront(resource);
        ship_ = ShipAt(Vector3(0, -72, 0));
        ship_->mode_ = AlienShip::Mode::Abduct;
    }
    bool RunUntil(const std::function<bool()>& done, float seconds = 60.0f) {
        for (int frame = 0; frame < static_cast<int>(seconds * 60.0f); ++frame) {
            if (done()) return true;
            Run(1);
        }
        return done();
    }
    bool Mining() const { return Movement(ship_)->GetCurrentState() == 4; }

    Handle<GameObject> house_;
    AlienShip* ship_ = nullptr;
};

// A mine that comes free beside the ship between the abduction and the
// visit takes the ship on: the ship mines instead, and the house, which
// stays where it stood, has its Health back, with its hit points, for good.
TEST_F(AlienShipAbductionTest, AMineTakingOnAnAbductorBeforeItsVisitGivesTheHouseItsHealthBack) {
    const int hitPoints = house_->GetComponent<Health>()->health_;
    ASSERT_TRUE(RunUntil([&] { return ship_->task_ == AlienShip::Task::CarryOff; }));
    ASSERT_FALSE(Mining()) << "the abduction and the crossing fall in different frames";
    ASSERT_EQ(house_->GetComponent<Health>(), nullptr);

    AlienMine* mine =
        Make("Objects/AlienMine.kvd", LogicOf(ship_)->position_)->GetComponent<AlienMine>();
    Run(1);
    ASSERT_EQ(ship_->task_, AlienShip::Task::Mine);
    EXPECT_EQ(ship_->taskTarget_.GetId(), mine->GetOwner()->GetId());
    ASSERT_TRUE(house_.IsValid());
    Health* health = house_->GetComponent<Health>();
    ASSERT_NE(health, nullptr);
    EXPECT_EQ(health->health_, hitPoints);

    // The visit is at the mine; the house is not carried off.
    ASSERT_TRUE(RunUntil([&] { return Mining(); }));
    ASSERT_TRUE(RunUntil([&] { return !Mining(); }));
    EXPECT_TRUE(ship_->HasCargo());
    EXPECT_FALSE(mine->IsBusy());
    ASSERT_TRUE(house_.IsValid());
    EXPECT_EQ(house_->GetComponent<Health>(), health);

    // Nor does the ship take the Health along when it goes.
    ship_->GetOwner()->Destroy();
    Run(1);
    ASSERT_TRUE(house_.IsValid());
    EXPECT_EQ(house_->GetComponent<Health>(), health);
}

}  // namespace
}  // namespace Vantorin
