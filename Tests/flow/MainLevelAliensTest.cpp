#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "AssertRecorder.h"
#include "FakeClock.h"
#include "FrontScreenFixture.h"
#include "OfflineNetwork.h"
#include "combat/AlienMind.h"
#include "combat/AlienResource.h"
#include "combat/AlienShip.h"
#include "combat/Health.h"
#include "combat/Player.h"
#include "combat/PlayerHud.h"
#include "combat/Rocket.h"
#include "combat/Turret.h"
#include "core/Connector.h"
#include "core/Core.h"
#include "core/Factory.h"
#include "core/Random.h"
#include "core/Transform.h"
#include "flow/GameLogic.h"
#include "flow/MainLevel1.h"
#include "physics/Body.h"
#include "sound/Sound.h"
#include "world/BaseResource.h"
#include "world/Planet.h"
#include "world/Region.h"
#include "world/Resource.h"
#include "world/ResourceKind.h"

namespace Vantorin {
namespace {

// What the aliens did in a run of the main level.
struct AlienDeeds {
    int mined = 0;       // mined loads a factory took in
    int bought = 0;      // ships the mind paid for (not those an expansion brings)
    int attackHits = 0;  // hits that took hit points off a player's building
    int abducted = 0;    // the player's buildings carried off and taken in by a factory
    int shotDown = 0;    // ships a turret's rocket brought down, each leaving a cart in the HUD
    // Frames in which the mind's delivered total moved otherwise than by the
    // loads taken in (less a ship's price when one was paid).
    int unaccounted = 0;
    bool operator==(const AlienDeeds& other) const {
        return mined == other.mined && bought == other.bought && attackHits == other.attackHits &&
               abducted == other.abducted && shotDown == other.shotDown &&
               unaccounted == other.unaccounted;
    }
    bool All() const {
        return mined > 0 && bought > 0 && attackHits > 0 && abducted > 0 && shotDown > 0;
    }
};

std::ostream& operator<<(std::ostream& out, const AlienDeeds& deeds) {
    return out << "mined " << deeds.mined << ", bought " << deeds.bought << ", attack hits "
               << deeds.attackHits << ", abducted " << deeds.abducted << ", shot down "
               << deeds.shotDown << ", unaccounted " << deeds.unaccounted;
}

// Reads what the aliens did from the game's own state after every frame: the
// mind's lists and delivered total, the loads in the ships' holds, the hit
// points of the player's buildings, the turrets' rockets and the first
// player's HUD.
class AlienWatch {
public:
    void Look(GameLogic& logic, const Factory& factory) {
        const AlienMind& mind = logic.GetAlienMind();
        const uint32_t home = mind.GetHomePlanetObject().GetId();
        if (home != 0 && home != home_) {
            home_ = home;
            ++expansions_;
        }
        LookAtShips(mind, factory, HudCarts(logic));
        const int taken = LookAtLoads();
        // A frame's deliveries, less the price of a ship when it paid for one.
        const int change = mind.GetDelivered() - delivered_;
        if (change != taken && change != taken - AlienMind::kShipPrice) ++deeds_.unaccounted;
        delivered_ = mind.GetDelivered();
        LookAtBuildings(logic);
    }
    const AlienDeeds& Deeds() const { return deeds_; }

private:
    struct Load {
        Handle<GameObject> object;
        Handle<GameObject> ship;
        bool building = false;
        int value = 0;
    };

    void LookAtShips(const AlienMind& mind, const Factory& factory, size_t carts) {
        std::map<uint32_t, uint32_t> present;
        for (const AlienShip* ship : mind.GetShips()) {
            const GameObject* body = ship->GetShipBody();
            present[ship->GetOwner()->GetId()] = body != nullptr ? body->GetId() : 0;
            if (ships_.count(ship->GetOwner()->GetId()) == 0) ++joined_;
            const Connector* hold = ship->GetShipBodyConnector();
            if (hold == nullptr || hold->GetOwned().empty()) continue;
            const Handle<GameObject>& cargo = hold->GetOwned().front().object_;
            const GameObject* object = cargo.Get();
            if (object == nullptr || loads_.count(cargo.GetId()) != 0) continue;
            const AlienResource* load = object->GetComponent<AlienResource>();
            loads_[cargo.GetId()] = {cargo, ship->GetOwner()->GetHandle(),
                                     object->GetArchetypeFile() != kMinedFile,
                                     load != nullptr ? static_cast<int>(load->value_) : 0};
        }
        // Every ship joins the mind once; each expansion brings one.
        deeds_.bought = joined_ - expansions_;
        for (const auto& [ship, body] : ships_)
            if (present.count(ship) == 0 && ShotByTurret(factory, body) && carts > carts_)
                ++deeds_.shotDown;
        ships_ = std::move(present);
        carts_ = carts;
    }

    // A rocket a turret launched at the ship's body has just gone off.
    static bool ShotByTurret(const Factory& factory, uint32_t body) {
        for (const Factory::ObjectPair& pair : factory.GetObjects()) {
            const Rocket* rocket = pair.second->GetComponent<Rocket>();
            if (rocket != nullptr && rocket->IsExploding() && rocket->GetTarget().GetId() == body &&
                ComponentOf<Turret>(rocket->shooter_.Get()) != nullptr)
                return true;
        }
        return false;
    }

    static size_t HudCarts(GameLogic& logic) {
        const Player* player = logic.GetCombat().GetFirstPlayer();
        const PlayerHud* hud =
            player != nullptr ? player->GetOwner()->GetComponent<PlayerHud>() : nullptr;
        size_t carts = 0;
        if (hud == nullptr) return carts;
        for (const Handle<GameObject>& item : hud->GetItems()) {
            const GameObject* object = item.Get();
            if (object == nullptr) continue;
            const std::string& file = object->GetArchetypeFile();
            carts += file == AlienShip::kTurretCartFile || file == AlienShip::kBoosterCartFile;
        }
        return carts;
    }

    // A load that went while its ship lives was taken in by a factory (a
    // ship that goes takes its load with it). The worth of those taken in.
    int LookAtLoads() {
        int taken = 0;
        for (auto it = loads_.begin(); it != loads_.end();) {
            if (it->second.object.IsValid()) {
                ++it;
                continue;
            }
            if (it->second.ship.IsValid()) {
                ++(it->second.building ? deeds_.abducted : deeds_.mined);
                taken += it->second.value;
            }
            it = loads_.erase(it);
        }
        return taken;
    }

    void LookAtBuildings(GameLogic& logic) {
        for (const Region* region : logic.GetWorld().GetRegions()) {
            const Planet* planet = region->GetPlanet();
            if (planet == nullptr) continue;
            for (const Resource& resource : planet->GetResources()) {
                const int kind = resource.GetKind();
                const Health* health = ComponentOf<Health>(resource.GetOwner());
                if (health == nullptr ||
                    (kind != ResourceKind::Industry && kind != ResourceKind::Housing &&
                     kind != ResourceKind::Turret))
                    continue;
                const auto [it, fresh] =
                    hitPoints_.emplace(resource.GetOwner()->GetId(), health->health_);
                if (!fresh && health->health_ < it->second) ++deeds_.attackHits;
                it->second = health->health_;
            }
        }
    }

    static constexpr const char* kMinedFile = "Objects/AlienResource.kvd";

    AlienDeeds deeds_;
    uint32_t home_ = 0;
    int expansions_ = 0;
    int joined_ = 0;
    int delivered_ = 0;
    size_t carts_ = 0;
    std::map<uint32_t, uint32_t> ships_;  // logic object -> ship body
    std::map<uint32_t, Load> loads_;
    std::map<uint32_t, int> hitPoints_;
};

struct AlienRun {
    AlienDeeds deeds;
    float seconds = 0.0f;  // of the level's own time
    bool calm = true;
    std::vector<AssertInfo> reports;
};

// The main level over the shipped data files with the systems the running
// game has, in its order, as a new player meets it: every sound loaded, the
// level's camera registered with the front screens' hidden window and
// graphics (graphics is no system here: nothing is drawn), the clock and the
// frames moved 1/60 s at a time, seeded. The player does three things,
// each once the game has come to it:
// - once the aliens have bought a ship, a rocket hits their first ship (as a
//   turret launches one), which alerts them;
// - whenever the starter planet has no house and no industry left, a house
//   is put down there;
// - once a ship has shot at a building and one has carried a building off,
//   a turret is put down on the starter planet.
// The run ends once every deed was seen, or at `mostSeconds` of level time.
class AlienRunWorld : public FrontScreenFixture {
public:
    AlienRunWorld() {
        offline_ = std::make_unique<OfflineNetwork>();
        sound_ = std::make_unique<Sound>(1.0f, 1.0f, AudioOutput::None);
        sound_->LoadAll();
    }
    ~AlienRunWorld() override {
        factory_.DestroyAll();
        sound_.reset();
        offline_.reset();
    }
    AlienRunWorld(const AlienRunWorld&) = delete;
    AlienRunWorld& operator=(const AlienRunWorld&) = delete;

    AlienRun Play(unsigned seed, float mostSeconds) {
        AssertRecorder recorder;
        RandomSeed(seed);
        Core::ResetFrameTiming();
        Core core;
        core.SetStepMode(true);
        for (System* system :
             {static_cast<System*>(input_.get()), static_cast<System*>(physics_.get()),
              static_cast<System*>(logic_.get()), static_cast<System*>(events_.get()),
              static_cast<System*>(&factory_), static_cast<System*>(&offline_->GetNetwork())})
            core.AddSystem(system);
        MainLevel1& level = logic_->GetMainLevel1();
        logic_->PushState(&level);
        AlienWatch watch;
        bool alerted = false, defended = false;
        while (level.levelTime_ < mostSeconds && !watch.Deeds().All()) {
            clock_.Advance(Core::GetDefaultFrameTime());
            core.StepFrame();
            core.RunFrame();
            watch.Look(*logic_, factory_);
            const AlienDeeds& deeds = watch.Deeds();
            if (!alerted && deeds.bought > 0) alerted = HitFirstShip();
            if (!defended) Rebuild();
            if (!defended && deeds.attackHits > 0 && deeds.abducted > 0) defended = PutTurret();
        }
        AlienRun run{watch.Deeds(), level.levelTime_, logic_->GetAlienMind().IsCalm(), {}};
        logic_->PopState();
        core.SetFrameTimeMultiplier(1.0f);
        core.RemoveAllSystems();
        run.reports = recorder.Reports();
        return run;
    }

private:
    Planet* Starter() const {
        return ComponentOf<Planet>(logic_->GetEconomy().levelObjects_[0].Get());
    }

    // A rocket launched at the mind's first ship from 85 units off, as a
    // turret launches one (its hit alerts the mind).
    bool HitFirstShip() {
        const std::vector<AlienShip*>& ships = logic_->GetAlienMind().GetShips();
        GameObject* body = ships.empty() ? nullptr : ships.front()->GetShipBody();
        if (body == nullptr) return false;
        const Vector3 target = body->GetComponent<Transform>()->position_;
        const Vector3 from = target + Vector3(60.0f, 60.0f, 0.0f);
        GameObject* object = factory_.CreateObject(Rocket::kObjectFile).Get();
        Rocket* rocket = ComponentOf<Rocket>(object);
        if (rocket == nullptr) return false;
        object->GetComponent<Body>()->SetPosition(from);
        const Player* player = logic_->GetCombat().GetFirstPlayer();
        rocket->LaunchAt(
            from, target - from, body->GetHandle(),
            player != nullptr ? player->GetOwner()->GetHandle() : Handle<GameObject>());
        return true;
    }

    // Picks the object's resource up and puts it down on the starter planet
    // at the angle, as the player's clicks do; nothing while a resource that
    // found no room is still held.
    bool PutDown(const char* file, float angle) {
        Planet* starter = Starter();
        if (logic_->GetEconomy().GetResourcesOnMouse() > 0) return false;
        Resource* resource = ResourceOf(factory_.CreateObject(file).Get());
        if (starter == nullptr || resource == nullptr || !resource->PickUp()) return false;
        resource->Place(angle, *starter->GetOwner());
        return resource->IsPlaced();
    }

    // A house once the starter planet has neither house nor industry left
    // (from the start buildings on).
    void Rebuild() {
        const Planet* starter = Starter();
        if (starter == nullptr || !logic_->GetAlienMind().IsActive()) return;
        for (const Resource& resource : starter->GetResources())
            if (resource.GetKind() == ResourceKind::Housing ||
                resource.GetKind() == ResourceKind::Industry)
                return;
        PutDown("Objects/Housing.kvd", 2.0f);
    }

    bool PutTurret() { return PutDown("Objects/Turret.kvd", 0.0f); }

    // A world is no test of its own: the tests below build theirs.
    void TestBody() override {}

    FakeClock clock_;
    std::unique_ptr<OfflineNetwork> offline_;
    std::unique_ptr<Sound> sound_;
};

constexpr unsigned kAliensSeed = 15;
// Level seconds a run may take; the seeded run needs about five minutes
// (most seeds need five to ten).
constexpr float kMostSeconds = 900.0f;

std::string Listed(const std::vector<AssertInfo>& reports) {
    std::string text;
    for (const AssertInfo& info : reports) text += info.text + "\n";
    return text;
}

// Game minutes of the main level: the aliens mine (the mind's delivered total
// grows by each load a factory takes in), buy ships, are alerted by a rocket,
// shoot at the player's buildings, carry one off and take it in, and fall to
// the turret the player puts down, each leaving a cart in the HUD, with no
// report on the way.
TEST(MainLevelAliensTest, TheAliensMineBuyAttackAbductAndFallToATurretWithNoReport) {
    AlienRun run;
    {
        AlienRunWorld world;
        run = world.Play(kAliensSeed, kMostSeconds);
    }
    EXPECT_TRUE(run.deeds.All()) << run.deeds << " by " << run.seconds << " s";
    EXPECT_EQ(run.deeds.unaccounted, 0) << run.deeds;
    EXPECT_FALSE(run.calm);
    EXPECT_TRUE(run.reports.empty()) << Listed(run.reports);
}

// Two runs of the seed: the same deeds at the same moment. Final
// configuration only: two runs under the sanitizers take a minute on a
// loaded machine, and the run above gives the same deeds in both.
TEST(MainLevelAliensTest, TwoRunsOfASeedAgree) {
    if (VANTORIN_DEVELOPMENT) GTEST_SKIP() << "two runs are left to the final configuration";
    std::vector<AlienRun> runs;
    for (int i = 0; i < 2; ++i) {
        AlienRunWorld world;
        runs.push_back(world.Play(kAliensSeed, kMostSeconds));
    }
    EXPECT_EQ(runs[0].deeds, runs[1].deeds) << runs[0].deeds << " / " << runs[1].deeds;
    EXPECT_EQ(runs[0].seconds, runs[1].seconds);
}

}  // namespace
}  // namespace Vantorin
