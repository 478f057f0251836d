#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "core/DataManager.h"
#include "core/Factory.h"
#include "core/GameObject.h"
#include "core/Math.h"
#include "core/Transform.h"
#include "physics/Body.h"
#include "physics/Cube.h"
#include "physics/PhysicsWorld.h"
#include "physics/Plane.h"
#include "physics/Sphere.h"

namespace Vantorin {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
// Room per body: the scene grows with the body count, so the density stays
// the same from 64 to 4096 bodies.
constexpr float kSpacing = 150.0f;
// Steps before the scene is laid out again (fast bodies would leave it).
constexpr int kStepsPerLayout = 600;

// n bodies, half spheres and half cubes of sizes 2 to 20, seeded; one in ten
// moves fast (up to 1000 units per second), the rest slowly.
class BenchScene {
public:
    BenchScene(int count, bool withPlane) : count_(count) {
        data_.CreateFile(emptyObject_);
        std::mt19937 random(12345);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (int i = 0; i < count; ++i) {
            GameObject* object = factory_.CreateObject(emptyObject_, false).Get();
            object->AddComponent(new Transform());
            Body* body = new Body();
            const float size = 2.0f + unit(random) * 18.0f;
            if (i % 2 == 0)
                body->SetShape(new Sphere(size * 0.5f), ShapeSphere);
            else
                body->SetShape(new Cube(size, size, size), ShapeCube);
            body->attenuate_ = false;
            object->AddComponent(body);
            object->Initialize();
            bodies_.push_back(body);
            const bool fast = unit(random) < 0.1f;
            const float speed = fast ? 500.0f + unit(random) * 500.0f : unit(random) * 50.0f;
            const float angle = unit(random) * kTwoPi;
            velocities_.emplace_back(std::cos(angle) * speed, std::sin(angle) * speed, 0.0f);
            starts_.emplace_back(unit(random), unit(random), 0.0f);
        }
        if (withPlane) {
            GameObject* object = factory_.CreateObject(emptyObject_, false).Get();
            object->AddComponent(new Transform());
            Body* body = new Body();
            body->SetShape(new Plane(Vector3(0, 1, 0), 0.0f), ShapePlane);
            body->isRigid_ = true;
            object->AddComponent(body);
            object->Initialize();
        }
        Layout();
    }
    ~BenchScene() { factory_.DestroyAll(); }

    void Layout() {
        const float side = std::sqrt(static_cast<float>(count_)) * kSpacing;
        for (size_t i = 0; i < bodies_.size(); ++i) {
            bodies_[i]->SetPosition(Vector3(starts_[i].x * side, starts_[i].y * side, 0.0f));
            bodies_[i]->velocity_ = velocities_[i];
        }
        steps_ = 0;
    }

    void Run(benchmark::State& state) {
        size_t pairs = 0;
        for (auto _ : state) {
            if (++steps_ == kStepsPerLayout) {
                state.PauseTiming();
                Layout();
                state.ResumeTiming();
            }
            world_.Step(kFrame);
            pairs += world_.GetLastPairCount();
        }
        state.counters["pairs"] =
            benchmark::Counter(static_cast<double>(pairs), benchmark::Counter::kAvgIterations);
    }

    DataManager data_;
    Factory factory_;
    PhysicsWorld world_;

private:
    const std::string emptyObject_ = "Objects/BenchEmpty.kvd";
    int count_;
    int steps_ = 0;
    std::vector<Body*> bodies_;
    std::vector<Vector3> velocities_;
    std::vector<Vector3> starts_;
};

void BM_PhysicsStep(benchmark::State& state) {
    BenchScene scene(static_cast<int>(state.range(0)), false);
    scene.Run(state);
}

void BM_PhysicsStepWithPlane(benchmark::State& state) {
    BenchScene scene(static_cast<int>(state.range(0)), true);
    scene.Run(state);
}

// The same step with every pair of boxes tested: the yardstick.
void BM_PhysicsStepBruteForce(benchmark::State& state) {
    BenchScene scene(static_cast<int>(state.range(0)), false);
    scene.world_.SetBruteForce(true);
    scene.Run(state);
}

void BM_PhysicsStepWithPlaneBruteForce(benchmark::State& state) {
    BenchScene scene(static_cast<int>(state.range(0)), true);
    scene.world_.SetBruteForce(true);
    scene.Run(state);
}

BENCHMARK(BM_PhysicsStep)->Arg(64)->Arg(256)->Arg(1024)->Arg(4096)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsStepBruteForce)
    ->Arg(64)
    ->Arg(256)
    ->Arg(1024)
    ->Arg(4096)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsStepWithPlane)
    ->Arg(64)
    ->Arg(256)
    ->Arg(1024)
    ->Arg(4096)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsStepWithPlaneBruteForce)
    ->Arg(64)
    ->Arg(256)
    ->Arg(1024)
    ->Arg(4096)
    ->Unit(benchmark::kMicrosecond);

// A body turned to its heading about z alone, as a bullet, a rocket or a
// cart is at every frame: the turns about y and x are by zero.
void BM_SetHeading(benchmark::State& state) {
    BenchScene scene(1, false);
    Body* body = scene.factory_.GetObjects().begin()->second->GetComponent<Body>();
    float heading = 0.0f;
    for (auto _ : state) {
        heading += 0.01f;
        body->SetAxisRotation(Vector3(0.0f, 0.0f, 1.0f), heading);
        benchmark::DoNotOptimize(body->GetTransform()->rotation_);
    }
}
BENCHMARK(BM_SetHeading);

}  // namespace
}  // namespace Vantorin
