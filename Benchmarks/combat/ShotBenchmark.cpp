#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "FrameTiming.h"
#include "Goals.h"
#include "combat/Rocket.h"
#include "combat/VectorBullet.h"
#include "core/Core.h"
#include "core/DataManager.h"
#include "core/Events.h"
#include "core/Factory.h"
#include "core/GameObject.h"
#include "core/Math.h"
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
// The frames each iteration times: a fresh layout's whole flight, from the
// launch until the scene would be laid out again (the shots would leave it).
// Every run times these same frames, whatever the number of iterations.
constexpr int kFramesPerLayout = 300;
// One bot for this many shots.
constexpr int kShotsPerBot = 10;
// A pistol bullet's speed (its shipped file's force per frame).
constexpr float kBulletSpeed = 400.0f;

enum class Shots { Rockets, Bullets };

// What a shot's body is, as in the shipped shot files: rockets are solid
// spheres of radius 6 slowed by friction, bullets passable spheres of radius
// 4 that keep their speed.
struct ShotBody {
    float radius;
    float friction;
    bool passable;
};
ShotBody BodyOf(Shots shots) {
    return shots == Shots::Rockets ? ShotBody{6.0f, 1.0f, false} : ShotBody{4.0f, 0.0f, true};
}

// n shots at moving bots (one for every kShotsPerBot shots), run as whole
// frames of the program: physics, game logic (every object's update), events
// (each shot's timer is one) and the factory. Rockets home at their bot;
// vector bullets fly straight at where it was and explode on it. Bare, the
// same bodies fly without their shot components: the yardstick.
class ShotScene {
public:
    ShotScene(int count, Shots shots, bool armed) : count_(count), shots_(shots), armed_(armed) {
        Core::ResetFrameTiming();
        data_.CreateFile(kEmpty);
        data_.CreateFile(VectorBullet::kExplosionFile);
        logic_ = std::make_unique<GameLogic>();
        core_.SetStepMode(true);
        for (System* system : {static_cast<System*>(&physics_), static_cast<System*>(logic_.get()),
                               static_cast<System*>(&events_), static_cast<System*>(&factory_)})
            core_.AddSystem(system);
        shooter_ = factory_.CreateObject(kEmpty).Get()->GetId();
        std::mt19937 random(2026);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        const int bots = std::max(1, count / kShotsPerBot);
        for (int i = 0; i < count + bots; ++i) {
            starts_.emplace_back(unit(random), unit(random), 0.0f);
            const float angle = unit(random) * kTwoPi;
            headings_.emplace_back(std::cos(angle), std::sin(angle), 0.0f);
        }
        // Rockets are launched again at each layout; bullets that exploded
        // cannot be, so they are made anew.
        if (shots_ == Shots::Rockets) MakeShots();
        for (int i = 0; i < bots; ++i) botBodies_.push_back(MakeBody(ShotBody{12.0f, 0.0f, false}));
    }
    ~ShotScene() {
        factory_.DestroyAll();
        core_.RemoveAllSystems();
    }

    // Each iteration lays the scene out (untimed) and times its frames 0 to
    // kFramesPerLayout - 1 in this thread's processor time. `frame_us` is the
    // mean frame of those windows.
    void Run(benchmark::State& state) {
        double seconds = 0.0;
        int windows = 0;
        for (auto _ : state) {
            Layout();
            const double start = Bench::ThreadSeconds();
            for (int frame = 0; frame < kFramesPerLayout; ++frame) {
                core_.StepFrame();
                core_.RunFrame();
            }
            const double took = Bench::ThreadSeconds() - start;
            state.SetIterationTime(took);
            seconds += took;
            ++windows;
        }
        state.counters["bodies"] = static_cast<double>(shotBodies_.size() + botBodies_.size());
        state.counters["frames"] = static_cast<double>(kFramesPerLayout);
        state.counters["windows"] = static_cast<double>(windows);
        state.counters["frame_us"] = seconds / windows / kFramesPerLayout * 1e6;
        // Bullets that met a bot within the last window.
        if (!bullets_.empty())
            state.counters["exploded"] = static_cast<double>(
                std::count_if(bullets_.begin(), bullets_.end(),
                              [](const VectorBullet* bullet) { return bullet->IsExploding(); }));
    }

private:
    static constexpr const char* kEmpty = "Objects/BenchEmpty.kvd";

    Body* MakeBody(const ShotBody& shape, Component* shot = nullptr,
                   const char* shotType = nullptr) {
        GameObject* object = factory_.CreateObject(kEmpty, false).Get();
        object->AddComponent(new Transform());
        Body* body = new Body();
        body->SetShape(new Sphere(shape.radius), ShapeSphere);
        body->friction_ = shape.friction;
        body->isPassable_ = shape.passable;
        body->attenuate_ = false;
        object->AddComponent(body);
        if (shot != nullptr) object->AddComponent(shotType, shot);
        object->Initialize();
        return body;
    }

    void MakeShots() {
        for (int i = 0; i < count_; ++i) {
            Component* shot = nullptr;
            const char* type = nullptr;
            if (armed_ && shots_ == Shots::Rockets) {
                auto* rocket = new Rocket();
                rocket->forcePerFrame_ = 500.0f;
                rocket->lifetime_ = 1.0e6f;
                rocket->explodeTime_ = 0.2f;
                rocket->explodeRadius_ = 40.0f;
                rockets_.push_back(rocket);
                shot = rocket;
                type = Rocket::kTypeName;
            } else if (armed_) {
                auto* bullet = new VectorBullet();
                bullet->forcePerFrame_ = kBulletSpeed;
                bullet->lifetime_ = 1.0e6f;
                bullet->explodeTime_ = 1.0e6f;
                bullets_.push_back(bullet);
                shot = bullet;
                type = VectorBullet::kTypeName;
            }
            shotBodies_.push_back(MakeBody(BodyOf(shots_), shot, type));
        }
    }

    void Layout() {
        if (shots_ == Shots::Bullets) {
            for (Body* body : shotBodies_) factory_.Destroy(body->GetOwner());
            factory_.Update();
            shotBodies_.clear();
            bullets_.clear();
            MakeShots();
        }
        const float side = std::sqrt(static_cast<float>(count_)) * kSpacing;
        const size_t shots = shotBodies_.size();
        for (size_t i = 0; i < shots + botBodies_.size(); ++i) {
            Body* body = i < shots ? shotBodies_[i] : botBodies_[i - shots];
            body->SetPosition(Vector3(starts_[i].x * side, starts_[i].y * side, 0.0f));
            body->velocity_ = i < shots ? Vector3() : headings_[i] * 60.0f;
        }
        for (size_t i = 0; i < shots; ++i) {
            const Body* bot = botBodies_[i % botBodies_.size()];
            const Vector3 origin = shotBodies_[i]->position_;
            const Vector3 aim = Vector3NormalizeOrZero(bot->position_ - origin);
            if (!rockets_.empty())
                rockets_[i]->LaunchAt(origin, aim, bot->GetOwner()->GetHandle(),
                                      Handle<GameObject>());
            else if (!bullets_.empty())
                bullets_[i]->Launch(kBulletSpeed, aim, shooter_);
            else if (shots_ == Shots::Bullets)
                shotBodies_[i]->velocity_ = aim * kBulletSpeed;
        }
    }

    DataManager data_;
    Core core_;
    Events events_;
    Factory factory_;
    PhysicsWorld physics_;
    Input input_;
    std::unique_ptr<GameLogic> logic_;
    int count_;
    Shots shots_;
    bool armed_;
    uint32_t shooter_ = 0;
    std::vector<Rocket*> rockets_;
    std::vector<VectorBullet*> bullets_;
    std::vector<Body*> shotBodies_;
    std::vector<Body*> botBodies_;
    std::vector<Vector3> starts_;
    std::vector<Vector3> headings_;
};

void BM_Rockets(benchmark::State& state) {
    ShotScene scene(static_cast<int>(state.range(0)), Shots::Rockets, true);
    scene.Run(state);
}

// The rockets' yardstick: the same bodies and motion of the bots, without rockets.
void BM_RocketBodiesBare(benchmark::State& state) {
    ShotScene scene(static_cast<int>(state.range(0)), Shots::Rockets, false);
    scene.Run(state);
}

void BM_VectorBullets(benchmark::State& state) {
    ShotScene scene(static_cast<int>(state.range(0)), Shots::Bullets, true);
    scene.Run(state);
}

// The bullets' yardstick: the same bodies, made and laid out alike, without
// their VectorBullet.
void BM_BareBodies(benchmark::State& state) {
    ShotScene scene(static_cast<int>(state.range(0)), Shots::Bullets, false);
    scene.Run(state);
}

BENCHMARK(BM_Rockets)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_RocketBodiesBare)
    ->Arg(1000)
    ->Arg(4000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK(BM_VectorBullets)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_BareBodies)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->UseManualTime();

// Shots cost at most twice the frame of their bodies alone.
Bench::Goal OverBare(const char* shots, const char* bare, int count) {
    const std::string n = "/" + std::to_string(count);
    return {std::string(shots + 3) + n + " over bare",
            std::string("frame of ") + shots + n + " over " + bare + n, 2.0,
            [over = shots + n, under = bare + n](const Bench::Figures& f) {
                return Bench::Ratio(f, over, under, "frame_us");
            },
            shots + n};
}
const bool kGoals = Bench::AddGoals({
    OverBare("BM_VectorBullets", "BM_BareBodies", 1000),
    OverBare("BM_VectorBullets", "BM_BareBodies", 4000),
    OverBare("BM_Rockets", "BM_RocketBodiesBare", 1000),
    OverBare("BM_Rockets", "BM_RocketBodiesBare", 4000),
});

}  // namespace
}  // namespace Vantorin
