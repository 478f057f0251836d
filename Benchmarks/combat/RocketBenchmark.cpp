/*
 * Measures the cost of whole frames in which rockets chase moving bots, next to the same bodies
 * flying without Rocket components. The scene's constructor makes the objects once from a fixed
 * random seed, and Layout places, aims and launches them. Run then steps one frame per benchmark
 * iteration and calls Layout again at intervals, with the clock paused. The difference between the
 * two benchmarks at the same count is what the rockets add.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "combat/Rocket.h"
#include "core/Core.h"
#include "core/DataManager.h"
#include "core/Events.h"
#include "core/Factory.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "flow/GameLogic.h"
#include "input/Input.h"
#include "physics/Body.h"
#include "physics/PhysicsWorld.h"
#include "physics/Sphere.h"

namespace Vantorin {
namespace {

// Room per body: the scene grows with the count, so the density stays the same.
constexpr float kSpacing = 150.0f;
// Frames before the scene is laid out again (the rockets would leave it).
constexpr int kFramesPerLayout = 300;
// One bot for this many rockets.
constexpr int kRocketsPerBot = 10;

// n rockets homing at moving bots (one for every kRocketsPerBot rockets),
// run as whole frames of the program: physics, game logic (every object's
// update), events (each rocket's fuse is one) and the factory. Bare, the
// same bodies fly without their Rocket components: the yardstick.
class RocketScene {
public:
    RocketScene(int count, bool rockets) : count_(count), withRockets_(rockets) {
        Core::ResetFrameTiming();
        // The objects below are created from this name, so it must be in the data before the first
        // CreateObject.
        data_.CreateFile(kEmpty);
        logic_ = std::make_unique<GameLogic>();
        core_.SetStepMode(true);
        for (System* system : {static_cast<System*>(&physics_), static_cast<System*>(logic_.get()),
                               static_cast<System*>(&events_), static_cast<System*>(&factory_)})
            core_.AddSystem(system);
        // A fixed seed, and nothing drawn depends on `rockets`, so the scene with rockets and the
        // bare one get the same starts and headings.
        std::mt19937 random(2026);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        // At least one bot, because Layout takes a remainder by their number. 1000 rockets get 100
        // bots, 1100 bodies in all.
        const int bots = std::max(1, count / kRocketsPerBot);
        // Rockets come first and bots after them; Layout relies on this order to match starts_ and
        // headings_ to bodies.
        for (int i = 0; i < count + bots; ++i) {
            const bool bot = i >= count;
            GameObject* object = factory_.CreateObject(kEmpty, false).Get();
            object->AddComponent(new Transform());
            Body* body = new Body();
            body->SetShape(new Sphere(bot ? 12.0f : 6.0f), ShapeSphere);
            body->friction_ = bot ? 0.0f : 1.0f;
            body->attenuate_ = false;
            object->AddComponent(body);
            if (!bot && withRockets_) {
                auto* rocket = new Rocket();
                rocket->forcePerFrame_ = 500.0f;
                rocket->lifetime_ = 1.0e6f;
                rocket->explodeTime_ = 0.2f;
                rocket->explodeRadius_ = 40.0f;
                object->AddComponent(rocket);
                rockets_.push_back(rocket);
            }
            // Comes after the components have been added, so that the object is initialised with
            // its full set.
            object->Initialize();
            (bot ? botBodies_ : rocketBodies_).push_back(body);
            // Positions in a unit square, which Layout scales to the size of the scene.
            starts_.emplace_back(unit(random), unit(random), 0.0f);
            const float angle = unit(random) * 6.2831855f;
            headings_.emplace_back(std::cos(angle), std::sin(angle), 0.0f);
        }
        Layout();
    }
    // The objects are destroyed while the systems are still registered and alive.
    ~RocketScene() {
        factory_.DestroyAll();
        core_.RemoveAllSystems();
    }

    void Layout() {
        // The area grows with the count: 1000 rockets get a side of about 4743 and 4000 one of
        // about 9487, so 150 x 150 per rocket in both.
        const float side = std::sqrt(static_cast<float>(count_)) * kSpacing;
        const size_t bots = botBodies_.size();
        for (size_t i = 0; i < rocketBodies_.size() + bots; ++i) {
            Body* body =
                i < rocketBodies_.size() ? rocketBodies_[i] : botBodies_[i - rocketBodies_.size()];
            body->SetPosition(Vector3(starts_[i].x * side, starts_[i].y * side, 0.0f));
            // Rockets start at rest, which also clears the speed left from the previous layout;
            // bots set off at speed 60 along their fixed headings.
            body->velocity_ = i < rocketBodies_.size() ? Vector3() : headings_[i] * 60.0f;
        }
        // A second loop, because aiming needs the bots' new positions. Rocket i takes bot i %
        // bots: with 100 bots, rockets 0, 100, 200 and so on share bot 0, ten to a bot. Without
        // Rocket components rockets_ is empty and nothing is launched.
        for (size_t i = 0; i < rockets_.size(); ++i) {
            const Body* bot = botBodies_[i % bots];
            const Vector3 origin = rocketBodies_[i]->position_;
            rockets_[i]->LaunchAt(origin, Vector3NormalizeOrZero(bot->position_ - origin),
                                  bot->GetOwner()->GetHandle(), Handle<GameObject>());
        }
        frames_ = 0;
    }

    void Run(benchmark::State& state) {
        for (auto _ : state) {
            // The constructor's layout serves 299 frames; the 300th iteration lays out anew and
            // runs the first frame of the next 300.
            if (++frames_ == kFramesPerLayout) {
                state.PauseTiming();
                Layout();
                state.ResumeTiming();
            }
            core_.StepFrame();
            core_.RunFrame();
        }
        state.counters["bodies"] = static_cast<double>(rocketBodies_.size() + botBodies_.size());
    }

private:
    static constexpr const char* kEmpty = "Objects/BenchEmpty.kvd";

    DataManager data_;
    Core core_;
    Events events_;
    Factory factory_;
    PhysicsWorld physics_;
    Input input_;
    // Made in the constructor's body, after the data file exists, and not along with the other
    // members.
    std::unique_ptr<GameLogic> logic_;
    int count_;
    bool withRockets_;
    int frames_ = 0;
    // Entry i belongs to the same object as rocketBodies_[i]; these pointers do not own anything.
    std::vector<Rocket*> rockets_;
    std::vector<Body*> rocketBodies_;
    std::vector<Body*> botBodies_;
    std::vector<Vector3> starts_;
    std::vector<Vector3> headings_;
};

void BM_Rockets(benchmark::State& state) {
    // Building the scene stays outside the timed loop in Run.
    RocketScene scene(static_cast<int>(state.range(0)), true);
    scene.Run(state);
}

// The yardstick: the same bodies and motion of the bots, without rockets.
void BM_RocketBodiesBare(benchmark::State& state) {
    RocketScene scene(static_cast<int>(state.range(0)), false);
    scene.Run(state);
}

// With equal density, a frame cost that is linear in the bodies makes the 4000 run take about four
// times the 1000 run.
BENCHMARK(BM_Rockets)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RocketBodiesBare)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Vantorin
