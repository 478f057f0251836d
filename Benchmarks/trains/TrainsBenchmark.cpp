#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "OfflineNetwork.h"
#include "TestPaths.h"
#include "core/Core.h"
#include "core/DataManager.h"
#include "core/Events.h"
#include "core/Factory.h"
#include "core/GameObject.h"
#include "core/Random.h"
#include "core/System.h"
#include "core/Transform.h"
#include "flow/GameLogic.h"
#include "physics/Body.h"
#include "physics/PhysicsWorld.h"
#include "physics/Shape.h"
#include "rendering/Model.h"
#include "rendering/Sparkle.h"
#include "rendering/Sprite.h"
#include "sound/Audio.h"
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
// seven passenger carts) spread over the planets, without a renderer.
class TrainWorld {
public:
    explicit TrainWorld(int carts) : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(TestPaths::kSourceFolder);
        factory_.AddCreator<Model>();
        factory_.AddCreator<Sprite>();
        factory_.AddCreator<Sparkle>();
        factory_.AddCreator<Audio>();
        logic_ = std::make_unique<GameLogic>();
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
                resource->Place(6.2831853f * float(k) / kBuildingsPerPlanet, *planet);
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
        logic_.reset();
        offline_.Stop();
        std::filesystem::current_path(previous_);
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

    // The carts a further step moves (all of them, unless something stops
    // the trains).
    int CountMoving() {
        std::vector<Vector3> before;
        for (Cart* cart : carts_)
            before.push_back(cart->GetBody() != nullptr ? cart->GetBody()->position_ : Vector3());
        Step();
        int moving = 0;
        for (size_t i = 0; i < carts_.size(); ++i)
            if (const Body* body = carts_[i]->GetBody())
                moving += body->position_.x != before[i].x || body->position_.y != before[i].y;
        return moving;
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
    static Vector3 PositionOf(GameObject* object) {
        return object->GetComponent<Transform>()->position_;
    }

    std::filesystem::path previous_;
    DataManager cache_;
    Factory factory_;
    PhysicsWorld physics_;
    Events events_;
    Core core_;
    FrameWork frameWork_;
    OfflineNetwork offline_;
    std::unique_ptr<GameLogic> logic_;
    std::vector<GameObject*> planets_;
};

// Every cart of every train moved one frame along its route, past the
// buildings, and placed. Per cart, the cost should not grow with the number
// of carts (4,096 within 1.5 times of 64) and stay within 5 times of only
// writing the poses (BM_BareCartPositions).
void BM_TrainsUpdate(benchmark::State& state) {
    TrainWorld world(static_cast<int>(state.range(0)));
    // Into the routes' steady state first.
    for (int k = 0; k < 120; ++k) world.Step();
    for (auto _ : state) world.Step();
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(world.carts_.size()));
    state.counters["moving"] = static_cast<double>(world.CountMoving());
    state.counters["ns_per_cart"] =
        benchmark::Counter(static_cast<double>(state.iterations() * world.carts_.size()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TrainsUpdate)->Arg(64)->Arg(512)->Arg(4096)->Unit(benchmark::kMicrosecond);

// The same poses written to the same bodies, with no motion: the floor.
void BM_BareCartPositions(benchmark::State& state) {
    TrainWorld world(static_cast<int>(state.range(0)));
    for (int k = 0; k < 120; ++k) world.Step();
    struct Pose {
        Body* body;
        Vector3 position;
        float heading;
    };
    std::vector<Pose> poses;
    for (Cart* cart : world.carts_)
        if (Body* body = cart->GetBody()) poses.push_back({body, body->position_, body->angles_.z});
    const auto writePoses = [&poses] {
        for (const Pose& pose : poses) {
            pose.body->SetPosition(pose.position);
            pose.body->SetAxisRotation(Vector3(0.0f, 0.0f, 1.0f), pose.heading);
        }
    };
    for (auto _ : state) world.RunFrame(writePoses);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(poses.size()));
    state.counters["ns_per_cart"] =
        benchmark::Counter(static_cast<double>(state.iterations() * poses.size()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BareCartPositions)->Arg(64)->Arg(512)->Arg(4096)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Vantorin
