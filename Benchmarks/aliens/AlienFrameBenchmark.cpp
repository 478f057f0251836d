#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "OfflineNetwork.h"
#include "TestPaths.h"
#include "combat/AIBot.h"
#include "combat/AlienMind.h"
#include "combat/AlienShip.h"
#include "combat/Health.h"
#include "core/Core.h"
#include "core/DataManager.h"
#include "core/Events.h"
#include "core/Factory.h"
#include "core/GameObject.h"
#include "core/Random.h"
#include "core/System.h"
#include "flow/GameLogic.h"
#include "input/Input.h"
#include "network/NetworkIdComponent.h"
#include "physics/Body.h"
#include "physics/PhysicsWorld.h"
#include "rendering/Backdrop.h"
#include "rendering/Camera.h"
#include "rendering/Light.h"
#include "rendering/Model.h"
#include "rendering/Sparkle.h"
#include "rendering/Sprite.h"
#include "rendering/Text.h"
#include "world/BaseResource.h"
#include "world/Planet.h"
#include "world/Region.h"
#include "world/Resource.h"

namespace Vantorin {
namespace {

constexpr int kPlanets = 32;
// Room between the centres of two planets next to each other on the ring.
constexpr float kPlanetSpacing = 400.0f;
// Just above a shipped planet's rim (radius 70).
constexpr float kAboveRim = 72.0f;
// Frames run before the timed ones, so every ship has left its first state.
constexpr int kSettleFrames = 60;

// The processor time this thread has used, in seconds (see the main level's
// benchmark: the frame's cost without the waits of a shared machine).
double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Notes the thread's processor time when its turn in the frame comes.
class Stamp : public System {
public:
    const char* GetName() const override { return "Stamp"; }
    void HandleMessage(Message*) override {}
    void Update() override { at_ = ThreadSeconds(); }
    double at_ = 0.0;
};

// A frame's processor time: physics, and the rest (game logic with both
// machines of every ship, events and the factory).
struct FrameCost {
    double physics = 0.0;
    double rest = 0.0;
};

// A seeded ring of shipped planets, every other one with an alien mine and
// factory, the others with a house and an industry (what attackers and
// abductors go for), and `ships` shipped alien ships (every third one fast)
// in every mode in turn: idle ships by the mines, attackers and abductors
// by the houses, roaming and homeward ones anywhere. Whole frames of input,
// physics, game logic (every object, both machines of every ship), events
// and the factory, as the program runs them. The mind is not started, so no
// ship is bought meanwhile and the count stays.
class AlienScene {
public:
    explicit AlienScene(int ships) : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(TestPaths::kSourceFolder);
        Core::ResetFrameTiming();
        factory_.AddCreator<Model>();
        factory_.AddCreator<Camera>();
        factory_.AddCreator<Light>();
        factory_.AddCreator<Sparkle>();
        factory_.AddCreator<Backdrop>();
        factory_.AddCreator<Sprite>();
        factory_.AddCreator<Text>();
        factory_.AddCreator<NetworkIdComponent>();
        core_.SetStepMode(true);
        for (System* system : {static_cast<System*>(&input_), static_cast<System*>(&beforePhysics_),
                               static_cast<System*>(&physics_),
                               static_cast<System*>(&afterPhysics_), static_cast<System*>(&logic_),
                               static_cast<System*>(&events_), static_cast<System*>(&factory_)})
            core_.AddSystem(system);
        RandomSeed(35);

        const float ring = kPlanetSpacing * kPlanets / 6.2831855f;
        for (int i = 0; i < kPlanets; ++i) {
            const float angle = 6.2831855f * float(i) / kPlanets;
            const Vector3 at(ring * std::cos(angle), ring * std::sin(angle), 0.0f);
            GameObject* planet = Make("Objects/RegularPlanet.kvd", at);
            regions_.push_back(planet->GetComponent<Region>());
            centres_.push_back(at);
            const bool alien = i % 2 == 0;
            Place(alien ? "Objects/AlienMine.kvd" : "Objects/Housing.kvd", i, 0.0f);
            Place(alien ? "Objects/AlienFactory.kvd" : "Objects/Industry.kvd", i, 3.1415927f);
        }
        logic_.GetWorld().ComputeRegionDistances();

        for (int i = 0; i < ships; ++i) {
            const int mode = i % 5;
            const bool byHouses = mode == AlienShip::Attack || mode == AlienShip::Abduct;
            const int planet =
                (2 * (i / 5) + (byHouses ? 1 : 0) + (mode >= AlienShip::Roam ? i : 0)) % kPlanets;
            const float around = float(Random() % 628) * 0.01f;
            const Vector3 at = centres_[size_t(planet)] +
                               Vector3(std::cos(around), std::sin(around), 0.0f) * kAboveRim;
            GameObject* object =
                Make(i % 3 == 0 ? AlienMind::kFastShipFile : AlienMind::kShipFile, at);
            if (object == nullptr) continue;
            auto* ship = object->GetComponent<AlienShip>();
            ship->mode_ = mode;
            if (ship->bot_ != nullptr) ship->bot_->SetRegion(regions_[size_t(planet)]);
            ++ships_;
        }
    }
    ~AlienScene() {
        factory_.DestroyAll();
        core_.RemoveAllSystems();
        std::filesystem::current_path(previous_);
    }

    FrameCost Frame() {
        core_.StepFrame();
        core_.RunFrame();
        return {afterPhysics_.at_ - beforePhysics_.at_, ThreadSeconds() - afterPhysics_.at_};
    }
    int Ships() const { return ships_; }
    int Objects() const { return int(factory_.GetObjects().size()); }

private:
    GameObject* Make(const std::string& file, const Vector3& at) {
        GameObject* object = factory_.CreateObject(file).Get();
        PlaceObject(object, at);
        return object;
    }
    // A building on planet `index` at an angle; the houses and industries
    // outlast the whole run, so attackers keep shooting.
    void Place(const char* file, int index, float angle) {
        GameObject* object = Make(file, Vector3(0, 0, -500));
        Resource* resource = ResourceOf(object);
        Planet* planet = regions_[size_t(index)]->GetPlanet();
        if (resource == nullptr || planet == nullptr) return;
        resource->PlaceOnPlanet(planet, angle, 0.0f);
        planet->GetResources().PushBack(resource);
        if (Health* health = object->GetComponent<Health>()) health->health_ = 1000000;
    }

    std::filesystem::path previous_;
    DataManager cache_;
    Core core_;
    Stamp beforePhysics_, afterPhysics_;
    Events events_;
    Factory factory_;
    PhysicsWorld physics_;
    Input input_;
    OfflineNetwork network_;
    GameLogic logic_;
    std::vector<Region*> regions_;
    std::vector<Vector3> centres_;
    int ships_ = 0;
};

// The run with no ship's median frame costs, and the costs per ship at 64
// ships: the later runs of the same program compare with them.
FrameCost emptyFrame{-1.0, -1.0};
FrameCost perShipAt64{-1.0, -1.0};
double wholePerShipAt64 = -1.0;

double Median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// One whole frame per iteration. `ns_per_ship` is the median frame's
// processor time less the same run's frame without ships, over the ships:
// it should stay flat from 64 ships to 1,024 (`vs_64`, the time per ship
// over that at 64, within 1.5): a walk over every ship for each ship shows
// at once. The same for physics alone (`physics_*`) and for the rest
// (`logic_*`: game logic, events, factory), so ships crowding the same
// planets (32 to a planet at 1,024) tell apart from the ships' own work.
void BM_AlienFrame(benchmark::State& state) {
    AlienScene scene(int(state.range(0)));
    if (scene.Ships() != state.range(0)) {
        state.SkipWithError("A ship's file could not be read.");
        return;
    }
    for (int i = 0; i < kSettleFrames; ++i) scene.Frame();
    std::vector<double> totals, physics, rest;
    for (auto _ : state) {
        const FrameCost cost = scene.Frame();
        totals.push_back(cost.physics + cost.rest);
        physics.push_back(cost.physics);
        rest.push_back(cost.rest);
    }
    const double median = Median(totals);
    const FrameCost parts{Median(physics), Median(rest)};
    state.counters["ships"] = double(scene.Ships());
    state.counters["objects"] = double(scene.Objects());
    state.counters["frame_ms"] = median * 1e3;
    if (scene.Ships() == 0) {
        emptyFrame = parts;
        return;
    }
    if (emptyFrame.physics < 0.0) return;
    const double ships = double(scene.Ships());
    const double perShip = (median - emptyFrame.physics - emptyFrame.rest) / ships;
    const FrameCost perShipParts{(parts.physics - emptyFrame.physics) / ships,
                                 (parts.rest - emptyFrame.rest) / ships};
    state.counters["ns_per_ship"] = perShip * 1e9;
    state.counters["physics_ns_per_ship"] = perShipParts.physics * 1e9;
    state.counters["logic_ns_per_ship"] = perShipParts.rest * 1e9;
    if (scene.Ships() == 64) {
        perShipAt64 = perShipParts;
        wholePerShipAt64 = perShip;
    }
    if (wholePerShipAt64 <= 0.0 || perShipAt64.physics <= 0.0 || perShipAt64.rest <= 0.0) return;
    state.counters["vs_64"] = perShip / wholePerShipAt64;
    state.counters["physics_vs_64"] = perShipParts.physics / perShipAt64.physics;
    state.counters["logic_vs_64"] = perShipParts.rest / perShipAt64.rest;
}
BENCHMARK(BM_AlienFrame)
    ->Arg(0)
    ->Arg(64)
    ->Arg(256)
    ->Arg(1024)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(300);

}  // namespace
}  // namespace Vantorin
