#include <functional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "FrameTiming.h"
#include "GameScene.h"
#include "Goals.h"
#include "core/Core.h"
#include "core/Factory.h"
#include "core/GameObject.h"
#include "core/Math.h"
#include "core/Random.h"
#include "core/System.h"
#include "core/Transform.h"
#include "physics/Body.h"
#include "physics/Shape.h"
#include "rendering/Model.h"
#include "world/BaseResource.h"
#include "world/Cart.h"
#include "world/Planet.h"
#include "world/Resource.h"
#include "world/Train.h"

namespace Vantorin {
namespace {

constexpr int kPlanetColumns = 8;
constexpr int kPlanetRows = 4;
constexpr int kBuildingsPerPlanet = 16;
constexpr int kCartsPerTrain = 8;
constexpr float kPlanetRadius = 150.0f;
constexpr float kPlanetGap = 700.0f;

// A system that runs the frame's work handed to it, so that the work sees
// the frame time of a core's frame, as game logic's steps do.
class FrameWork : public System {
public:
    const char* GetName() const override { return "FrameWork"; }
    void HandleMessage(Message*) override {}
    void Update() override {
        if (work) work();
    }
    std::function<void()> work;
};

// The shipped trains and houses on 32 planets in a grid joined to their
// neighbours, 16 houses each, and trains of eight carts (a locomotive and
// seven passenger carts) spread over the planets, made with the systems the
// game has (graphics, sound), so each object gets every component it has in
// the game; nothing is drawn.
class TrainWorld : Bench::GameScene {
public:
    explicit TrainWorld(int carts) {
        RandomSeed(7);
        // Stepped frames of the default frame time.
        core_.SetStepMode(true);
        core_.AddSystem(&frameWork_);

        for (int row = 0; row < kPlanetRows; ++row)
            for (int column = 0; column < kPlanetColumns; ++column)
                planets_.push_back(
                    MakePlanet(Vector3(column * kPlanetGap, row * kPlanetGap, 0.0f)));
        for (int row = 0; row < kPlanetRows; ++row)
            for (int column = 0; column < kPlanetColumns; ++column) {
                Planet* planet = PlanetAt(row, column);
                if (column + 1 < kPlanetColumns) planet->CreatePath(PlanetAt(row, column + 1));
                if (row + 1 < kPlanetRows) planet->CreatePath(PlanetAt(row + 1, column));
            }
        for (GameObject* planet : planets_)
            for (int k = 0; k < kBuildingsPerPlanet; ++k) {
                GameObject* house = Make("Objects/Housing.kvd", Vector3(0, -5000, 0));
                Resource* resource = ResourceOf(house);
                resource->PickUp();
                resource->Place(kTwoPi * float(k) / kBuildingsPerPlanet, *planet);
                if (resource->IsHeld()) resource->Release();
            }
        for (int t = 0; t < carts / kCartsPerTrain; ++t) {
            GameObject* from = planets_[static_cast<size_t>(t) % planets_.size()];
            const auto& paths = from->GetComponent<Planet>()->GetPaths();
            GameObject* to = from;
            for (const PathwaysPair& entry : paths)
                if (entry.second.pathway != nullptr && entry.first != PlanetIdOf(from)) {
                    to = entry.second.reversed ? entry.second.pathway->GetPlanetA().Get()
                                               : entry.second.pathway->GetPlanetB().Get();
                    break;
                }
            GameObject* object = Make("Objects/Train.kvd", PositionOf(from));
            Train* train = object->GetComponent<Train>();
            train->Current() = from->GetHandle();
            train->Next() = from->GetHandle();
            train->AddDestination(to->GetHandle());
            // Spread round the planet, so trains leave at different times.
            train->Place().progress = -3.0f + 0.37f * float(t % 16);
            carts_.push_back(train);
            for (int c = 1; c < kCartsPerTrain; ++c) {
                GameObject* cart = Make("Objects/PassengerCart.kvd", Vector3(0, -5000, 0));
                train->AddCart(cart->GetId());
                carts_.push_back(Cart::Of(cart));
            }
        }
    }
    ~TrainWorld() {
        core_.RemoveAllSystems();
        carts_.clear();
        factory_.DestroyAll();
    }

    // One frame of every cart, as game logic steps them.
    void Step() {
        RunFrame([this] {
            for (Cart* cart : carts_) cart->Update();
        });
    }
    // A frame of the core (stepped: the default frame time) running `work`.
    void RunFrame(const std::function<void()>& work) {
        frameWork_.work = work;
        core_.StepFrame();
        core_.RunFrame();
    }

    // Where every cart's body is now.
    std::vector<Vector3> Positions() const {
        std::vector<Vector3> positions;
        for (Cart* cart : carts_)
            positions.push_back(cart->GetBody() != nullptr ? cart->GetBody()->position_
                                                           : Vector3());
        return positions;
    }

    std::vector<Cart*> carts_;

private:
    GameObject* Make(const std::string& file, const Vector3& at) {
        GameObject* object = factory_.CreateObject(file, false).Get();
        if (Transform* transform = object->GetComponent<Transform>()) transform->position_ = at;
        object->Initialize();
        return object;
    }
    GameObject* MakePlanet(const Vector3& at) {
        GameObject* planet = Make("Objects/RegularPlanet.kvd", at);
        planet->GetComponent<Body>()->GetShape()->SetSize(0, kPlanetRadius);
        planet->GetComponent<Model>()->size_.x = kPlanetRadius;
        return planet;
    }
    Planet* PlanetAt(int row, int column) {
        return planets_[static_cast<size_t>(row * kPlanetColumns + column)]->GetComponent<Planet>();
    }
    static int PlanetIdOf(GameObject* planet) { return planet->GetComponent<Planet>()->GetId(); }

    Core core_;
    FrameWork frameWork_;
    std::vector<GameObject*> planets_;
};

// Frames into the routes' steady state before the timed ones.
constexpr int kSettleFrames = 120;
// The frames timed at every size: the same stretch of the same routes, so
// that each size times moving trains alike (about ten seconds of game time).
constexpr int kTimedFrames = 600;

// Times kTimedFrames frames of `frame` after kSettleFrames of `settle`, each
// in this thread's processor time; `ns_per_cart` is the median frame over
// the carts. `moving` is the share of carts that moved in the mean timed
// frame (1 when every cart moved in every frame).
void TimeFrames(benchmark::State& state, TrainWorld& world, const std::function<void()>& frame,
                size_t carts) {
    for (int k = 0; k < kSettleFrames; ++k) world.Step();
    std::vector<double> frames;
    double moved = 0.0;
    for (auto _ : state) {
        const std::vector<Vector3> before = world.Positions();
        const double start = Bench::ThreadSeconds();
        world.RunFrame(frame);
        const double took = Bench::ThreadSeconds() - start;
        state.SetIterationTime(took);
        frames.push_back(took);
        const std::vector<Vector3> after = world.Positions();
        for (size_t i = 0; i < after.size(); ++i)
            moved += after[i].x != before[i].x || after[i].y != before[i].y;
    }
    state.counters["carts"] = static_cast<double>(carts);
    state.counters["frames"] = static_cast<double>(frames.size());
    state.counters["ns_per_cart"] = Bench::Median(frames) * 1e9 / static_cast<double>(carts);
    state.counters["moving"] = moved / static_cast<double>(frames.size() * world.carts_.size());
}

// Every cart of every train moved one frame along its route, past the
// buildings, and placed. Per cart, the cost should not grow with the number
// of carts (4,096 within 1.5 times of 64) and stay within 5 times of only
// writing the poses (BM_BareCartPositions).
void BM_TrainsUpdate(benchmark::State& state) {
    TrainWorld world(static_cast<int>(state.range(0)));
    TimeFrames(
        state, world,
        [&world] {
            for (Cart* cart : world.carts_) cart->Update();
        },
        world.carts_.size());
}
BENCHMARK(BM_TrainsUpdate)
    ->Arg(64)
    ->Arg(512)
    ->Arg(4096)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(kTimedFrames)
    ->UseManualTime();

// The same poses written to the same bodies, with no motion: the floor.
void BM_BareCartPositions(benchmark::State& state) {
    TrainWorld world(static_cast<int>(state.range(0)));
    struct Pose {
        Body* body;
        Vector3 position;
        float heading;
    };
    std::vector<Pose> poses;
    for (int k = 0; k < kSettleFrames; ++k) world.Step();
    for (Cart* cart : world.carts_)
        if (Body* body = cart->GetBody()) poses.push_back({body, body->position_, body->angles_.z});
    TimeFrames(
        state, world,
        [&poses] {
            for (const Pose& pose : poses) {
                pose.body->SetPosition(pose.position);
                pose.body->SetAxisRotation(Vector3(0.0f, 0.0f, 1.0f), pose.heading);
            }
        },
        poses.size());
}
BENCHMARK(BM_BareCartPositions)
    ->Arg(64)
    ->Arg(512)
    ->Arg(4096)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(kTimedFrames)
    ->UseManualTime();

const bool kGoals = Bench::AddGoals({
    {"per cart 4096 over 64", "time per cart at 4,096 carts over that at 64", 1.5,
     [](const Bench::Figures& f) {
         return Bench::Ratio(f, "BM_TrainsUpdate/4096", "BM_TrainsUpdate/64", "ns_per_cart");
     },
     "BM_TrainsUpdate/4096"},
    {"4096 over bare", "time per cart at 4,096 over only writing the poses", 5.0,
     [](const Bench::Figures& f) {
         return Bench::Ratio(f, "BM_TrainsUpdate/4096", "BM_BareCartPositions/4096", "ns_per_cart");
     },
     "BM_TrainsUpdate/4096"},
});

}  // namespace
}  // namespace Vantorin
