#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "core/ComponentCreator.h"
#include "core/Connector.h"
#include "core/DataManager.h"
#include "core/Events.h"
#include "core/Factory.h"
#include "core/GameObject.h"
#include "core/Stream.h"
#include "core/TempFolder.h"
#include "core/Transform.h"

namespace Vantorin {
namespace {

// A component with a handful of values of every kind, like a bullet's.
class Payload : public Component {
public:
    static constexpr const char* kTypeName = "Payload";
    void Serialize(Stream& stream) override {
        stream.Write("[Damage]").Write(damage_).Write("\n");
        stream.Write("[Speed]").Write(speed_).Write("\n");
        stream.Write("[Direction]").Write(direction_).Write("\n");
        stream.Write("[Sound]").Write(sound_).Write("\n");
    }
    void Deserialize(Stream& stream) override {
        stream.Read(damage_).Read(speed_).Read(direction_).Read(sound_);
    }
    void Initialize() override {}
    void HandleMessage(Message*) override {}

    int damage_ = 0;
    float speed_ = 0.0f;
    Vector3 direction_;
    std::string sound_;
};

// A working folder with a three-component object file, the cache and the factory.
class World {
public:
    World() : folder_(true) {
        folder_.Write("Objects/Bullet.kvd",
                      "Transform Bullet.kvd\nPayload Bullet.kvd\nConnector Bullet.kvd\n");
        folder_.Write("Components/Transforms/Bullet.kvd",
                      "[Position] 0 , 0 , 0 \n[Rotation] 0 , 0 , 0 \n");
        folder_.Write("Components/Payloads/Bullet.kvd",
                      "[Damage] 12 \n[Speed] 250.5 \n[Direction] 1 , 0 , 0 \n[Sound] Shot \n");
        folder_.Write("Components/Connectors/Bullet.kvd", "[NumberOfObjects] 0 \n");
        factory_.AddCreator<Transform>();
        factory_.AddCreator<Payload>();
        factory_.AddCreator<Connector>();
    }
    void CreateAndDestroy() {
        GameObject* object = factory_.CreateObject("Objects/Bullet.kvd").Get();
        benchmark::DoNotOptimize(object);
        object->Destroy();
        factory_.Update();
    }

    // First, so the folder goes only after the factory has deleted its objects.
    TempFolder folder_;
    DataManager cache_;
    Factory factory_;
};

// The path of objects created often (bullets, explosions): no file access,
// no parsing.
void BM_CreateObjectCached(benchmark::State& state) {
    World world;
    world.CreateAndDestroy();
    for (auto _ : state) world.CreateAndDestroy();
}
BENCHMARK(BM_CreateObjectCached);

void BM_CreateObjectFromDisk(benchmark::State& state) {
    World world;
    for (auto _ : state) {
        state.PauseTiming();
        world.cache_.ReloadDataFiles();
        state.ResumeTiming();
        world.CreateAndDestroy();
    }
}
BENCHMARK(BM_CreateObjectFromDisk);

// One frame of the events system over n enabled events with cheap conditions,
// one in ten of them firing.
void BM_EventsUpdate(benchmark::State& state) {
    Events events;
    const int count = static_cast<int>(state.range(0));
    int fired = 0;
    auto values = std::make_unique<bool[]>(count);
    for (int i = 0; i < count; ++i) {
        values[i] = i % 10 == 0;
        bool* value = &values[i];
        events.Create([value] { return *value; }, [&fired] { ++fired; }, false, false, false);
    }
    for (auto _ : state) events.Update();
    benchmark::DoNotOptimize(fired);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_EventsUpdate)->Arg(1000)->Arg(10000);

}  // namespace
}  // namespace Vantorin
