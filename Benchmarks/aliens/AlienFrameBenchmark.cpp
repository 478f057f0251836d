#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "GameScene.h"
#include "Goals.h"
#include "combat/AIBot.h"
#include "combat/AlienMind.h"
#include "combat/AlienShip.h"
#include "combat/Health.h"
#include "core/Core.h"
#include "core/Factory.h"
#include "core/GameObject.h"
#include "core/Math.h"
#include "core/Random.h"
#include "core/System.h"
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

// Notes the thread's processor time when its turn in the frame comes.
class Stamp : public System {
public:
    const char* GetName() const override { return "Stamp"; }
    void HandleMessage(Message*) override {}
    void Update() override { at_ = Bench::ThreadSeconds(); }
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
// by the houses, roaming and homeward ones anywhere. The objects are made
// with the systems the game has (graphics, sound), so each gets every
// component it has in the game. Whole frames of input, physics, game logic
// (every object, both machines of every ship), events and the factory, as
// the program runs them. The mind is not started, so no ship is bought
// meanwhile and the count stays.
class AlienScene : Bench::GameScene {
public:
    explicit AlienScene(int ships) {
        Core::ResetFrameTiming();
        core_.SetStepMode(true);
        for (System* system : {static_cast<System*>(&input_), static_cast<System*>(&beforePhysics_),
                               static_cast<System*>(&physics_),
                               static_cast<System*>(&afterPhysics_), static_cast<System*>(&logic_),
                               static_cast<System*>(&events_), static_cast<System*>(&factory_)})
            core_.AddSystem(system);
        RandomSeed(35);

        const float ring = kPlanetSpacing * kPlanets / kTwoPi;
        for (int i = 0; i < kPlanets; ++i) {
            const float angle = kTwoPi * float(i) / kPlanets;
            const Vector3 at(ring * std::cos(angle), ring * std::sin(angle), 0.0f);
            GameObject* planet = Make("Objects/RegularPlanet.kvd", at);
            regions_.push_back(planet->GetComponent<Region>());
            centres_.push_back(at);
            const bool alien = i % 2 == 0;
            Place(alien ? "Objects/AlienMine.kvd" : "Objects/Housing.kvd", i, 0.0f);
            Place(alien ? "Objects/AlienFactory.kvd" : "Objects/Industry.kvd", i, kPi);
        }
        logic_.GetWorld().ComputeRegionDistances();

        for (int i = 0; i < ships; ++i) {
            const auto mode = static_cast<AlienShip::Mode>(i % 5);
            const bool byHouses =
                mode == AlienShip::Mode::Attack || mode == AlienShip::Mode::Abduct;
            const int planet =
                (2 * (i / 5) + (byHouses ? 1 : 0) + (mode >= AlienShip::Mode::Roam ? i : 0)) %
                kPlanets;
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
    }

    FrameCost Frame() {
        core_.StepFrame();
        core_.RunFrame();
        return {afterPhysics_.at_ - beforePhysics_.at_, Bench::ThreadSeconds() - afterPhysics_.at_};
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

    Core core_;
    Stamp beforePhysics_, afterPhysics_;
    std::vector<Region*> regions_;
    std::vector<Vector3> centres_;
    int ships_ = 0;
};

// The median frame of `frames` whole frames of a scene of `ships` ships
// after it settled, as physics and the rest.
struct SceneRun {
    FrameCost median;
    int ships = 0;
    int objects = 0;
};
SceneRun RunScene(int ships, int frames) {
    AlienScene scene(ships);
    for (int i = 0; i < kSettleFrames; ++i) scene.Frame();
    std::vector<double> physics, rest;
    for (int i = 0; i < frames; ++i) {
        const FrameCost cost = scene.Frame();
        physics.push_back(cost.physics);
        rest.push_back(cost.rest);
    }
    return {{Bench::Median(physics), Bench::Median(rest)}, scene.Ships(), scene.Objects()};
}

// Frames timed in each scene, after kSettleFrames.
constexpr int kTimedFrames = 300;

// One iteration: the same ring without ships, then with n ships, each for
// kTimedFrames frames. Each figure is the median frame's processor time (so
// other work on the machine does not count); the ship's share is the frame
// less the frame of the ring without ships, over the ships. Per ship it
// should stay flat from 64 ships to 1,024 (`vs_64` among the goals, formed
// from the medians over the repetitions, within 1.5): a walk over every
// ship for each ship shows at once. The same for physics alone (`physics_*`)
// and for the rest (`logic_*`: game logic, events, factory), so ships
// crowding the same planets (32 to a planet at 1,024) tell apart from the
// ships' own work.
void BM_AlienFrame(benchmark::State& state) {
    SceneRun empty, full;
    for (auto _ : state) {
        empty = RunScene(0, kTimedFrames);
        full = RunScene(int(state.range(0)), kTimedFrames);
        // The time shown is the median frame's.
        state.SetIterationTime(full.median.physics + full.median.rest);
    }
    if (full.ships != state.range(0)) {
        state.SkipWithError("A ship's file could not be read.");
        return;
    }
    const double ships = double(full.ships);
    state.counters["ships"] = ships;
    state.counters["objects"] = double(full.objects);
    state.counters["frames"] = double(kTimedFrames);
    state.counters["frame_ms"] = (full.median.physics + full.median.rest) * 1e3;
    state.counters["empty_frame_ms"] = (empty.median.physics + empty.median.rest) * 1e3;
    state.counters["ns_per_ship"] =
        (full.median.physics + full.median.rest - empty.median.physics - empty.median.rest) /
        ships * 1e9;
    state.counters["physics_ns_per_ship"] =
        (full.median.physics - empty.median.physics) / ships * 1e9;
    state.counters["logic_ns_per_ship"] = (full.median.rest - empty.median.rest) / ships * 1e9;
}
BENCHMARK(BM_AlienFrame)
    ->Arg(64)
    ->Arg(256)
    ->Arg(1024)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();

// Each repetition builds its scenes afresh: run interleaved, the 64 and
// the 1,024 ships meet the same states of the machine.
const bool kInterleaved = Bench::InterleaveRepetitions();

const bool kGoals = Bench::AddGoals({
    {"vs_64", "time per ship at 1,024 ships over that at 64", 1.5,
     [](const Bench::Figures& f) {
         return Bench::Ratio(f, "BM_AlienFrame/1024", "BM_AlienFrame/64", "ns_per_ship");
     },
     "BM_AlienFrame/1024"},
});

}  // namespace
}  // namespace Vantorin
